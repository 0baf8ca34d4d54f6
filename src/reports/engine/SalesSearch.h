#pragma once

#include <vector>

#include <QByteArray>
#include <QDate>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include "reports/engine/ProjectTypes.h"
#include "reports/engine/ReportText.h"

class TDiskLabelList;

// What the search routines write, kept by the screen over all files of one search.
struct TSearchOutput
{
    QStringList Result;             // the result text
    QStringList Receipts;           // receipt-list entries "Numer/RRRR|path", sorted, each once
    bool ReceiptListShown = false;  // receipt-list mode: entries instead of result lines
    QStringList Title;              // the title block, shown again above a receipt
    qsizetype TitleLines = 0;       // the first lines of Result that the title took
    int FilesSearched = 0;          // report files read by the last RunSalesSearch

    // A caller that prints the result as it grows takes the lines after each file; the routines
    // still see a result that is not empty, so the title is written once.
    qsizetype TakenLines = 0;
    bool TakenReportMark = false;   // a taken line held "Nr rap."
    bool KeepNewReceipts = false;   // also list each new entry in NewReceipts
    QStringList NewReceipts;        // entries added since the caller last emptied it
    // With KeepNewReceipts, RunSalesSearch also gives, for the file it reported last, every
    // receipt printout of each new entry's receipt number as text ready to print
    // (CollectReceiptPrintoutsUtf8): one after another in the order of the new entries, with the
    // size of each. They are made on the thread that searched the file.
    bool CollectNewPrintouts = false;
    QByteArray NewPrintouts;
    std::vector<qsizetype> NewPrintoutSizes;
    // A search over many files appends entries (Known keeps them once) and sorts the list when
    // the last file is done, instead of keeping it sorted entry by entry.
    bool SortReceiptsLater = false;
    QSet<QString> Known;

    bool ResultEmpty() const { return Result.isEmpty() && TakenLines == 0; }
    // Moves the result lines written so far out of Result.
    QStringList TakeResult();
};

// The file being searched and the media that frame the period.
struct TSearchFile
{
    QString Path;
    int MediumNumber = 0;
    const TDiskLabelList *Labels = nullptr;
};

// A copy as a search reads it: Header holds its daily report block (the whole text, or the lines
// LoadTail would hold), Scan the printouts the search walks (every line, or only the printouts
// a byte-level prefilter leaves, which give the same result).
struct TSearchText
{
    const TReportText &Header;
    const TReportText &Scan;
    // With a prefilter: whether each line of Scan may hold a match (the bytes it searched for
    // stand in the line or in the line before, whose name a sale line may take).
    const std::vector<bool> *MayMatch = nullptr;
};

// period: "w okresie od dd-mm-yyyy do dd-mm-yyyy". An empty symbol or rate means none; with
// byPrinterName the name is already in the printer name form.
void SearchByName(const TSearchText &text, const QString &symbol, const QString &rate, const QString &name,
                  const QString &period, bool byPrinterName, bool wholeName, const TSearchFile &file,
                  TSearchOutput &out);
void SearchByName(const TReportText &lines, const QString &symbol, const QString &rate, const QString &name,
                  const QString &period, bool byPrinterName, bool wholeName, const TSearchFile &file,
                  TSearchOutput &out);
// period as for SearchByName.
void SearchBySymbol(const TSearchText &text, const QString &symbol, const QString &period,
                    const TSearchFile &file, TSearchOutput &out);
void SearchBySymbol(const TReportText &lines, const QString &symbol, const QString &period,
                    const TSearchFile &file, TSearchOutput &out);
// period: "od dd-mm-yyyy do dd-mm-yyyy".
void SearchByRate(const TSearchText &text, const QString &rate, const QString &period,
                  const TSearchFile &file, TSearchOutput &out);
void SearchByRate(const TReportText &lines, const QString &rate, const QString &period,
                  const TSearchFile &file, TSearchOutput &out);

// The letters whose rate in the report is the rate text (as typed; normalised here).
QString LettersOfRate(const TRaportFiskalny &report, const QString &rate);

// The receipt number of a receipt-list entry: its text before the first "/".
inline QString ReceiptNumberOfEntry(const QString &entry)
{
    return entry.left(entry.indexOf(u'/'));
}

// Whether one of the lines holds "Nr rap.", the mark of a report with a match.
bool HoldsReportMark(const QStringList &lines);

// The lines describing the media that hold the period d1..d2.
QStringList SalesMediaHeader(int mediumNumber, const TDiskLabelList &labels, const QDate &d1, const QDate &d2);

// "22" -> "22,00", "7,5" -> "7,50", "22,567" -> "22,56"; at most five characters, the last kept.
void NormalizeRateText(QString &text);
