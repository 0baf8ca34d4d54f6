#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include "ReportText.h"

class TDiskLabelList;

// What the search routines write, kept by the screen over all files of one search.
struct TSearchOutput
{
    QStringList Result;             // the result text
    QStringList Receipts;           // receipt-list entries "Numer/RRRR|path", sorted, each once
    bool ReceiptListShown = false;  // receipt-list mode: entries instead of result lines
    QStringList Title;              // the title block, shown again above a receipt
    int FilesSearched = 0;          // report files read by the last RunSalesSearch
};

// The file being searched and the media that frame the period.
struct TSearchFile
{
    QString Path;
    int MediumNumber = 0;
    const TDiskLabelList *Labels = nullptr;
};

// period: "w okresie od dd-mm-yyyy do dd-mm-yyyy". An empty symbol or rate means none; with
// byPrinterName the name is already in the printer name form.
void SearchByName(const TReportText &lines, const QString &symbol, const QString &rate, const QString &name,
                  const QString &period, bool byPrinterName, bool wholeName, const TSearchFile &file,
                  TSearchOutput &out);
// period as for SearchByName.
void SearchBySymbol(const TReportText &lines, const QString &symbol, const QString &period,
                    const TSearchFile &file, TSearchOutput &out);
// period: "od dd-mm-yyyy do dd-mm-yyyy".
void SearchByRate(const TReportText &lines, const QString &rate, const QString &period,
                  const TSearchFile &file, TSearchOutput &out);

// The lines describing the media that hold the period d1..d2.
QStringList SalesMediaHeader(int mediumNumber, const TDiskLabelList &labels, const QDate &d1, const QDate &d2);

// "22" -> "22,00", "7,5" -> "7,50", "22,567" -> "22,56"; at most five characters, the last kept.
void NormalizeRateText(QString &text);
