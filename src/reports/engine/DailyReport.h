#pragma once

#include <QDate>
#include <QStringList>
#include <QStringView>

#include "reports/engine/ProjectTypes.h"
#include "reports/engine/ReportText.h"

// The amount whose last character stands in the given column (from 1): digits read from right to
// left, "," skipped, "-" negates, stopping at any other character; 0 past the end of the line.
qint64 ParseAmount(QStringView line, qsizetype column);

// The rate of columns 6..41: "-" RateUnused, "SP.ZW.PTU" RateExempt, else "23,00%" as 2300.
qint64 ParseRate(QStringView line);

// A "dd-mm-yyyy" report date of the file; throws TAppError naming the file when it is none.
QDate ParseReportDate(QStringView text, const QString &fileName);

// The last daily report block of the file (Numer empty when there is none).
// Throws TAppError naming the file when the block is cut short.
TRaportFiskalny ReadDailyReportHeader(const TReportText &lines);

// The same for a file that must hold a daily report block; throws TAppError naming the file
// when it holds none.
TRaportFiskalny RequireDailyReport(const TReportText &lines);

// What one daily report block adds to a period's sums. Read where the copy is read (on a worker),
// added where the report is built, in report order.
struct TDailyFigures
{
    std::array<qint64, PtuLetters> Rates{};
    qint32 Number = 0;
    QDate Date;
    TPTUSums Sales{};                // Netto and PTU by letter, in the rows the block's own rates give
    qint64 ReportSum = 0;
    bool HasCancelled = false;       // the block holds a line of cancelled receipts
    qint32 CancelledCount = 0;
    bool CancelledOverflow = false;  // ... whose value the printer marks "E"
    qint64 CancelledValue = 0;
    qint64 ReceiptCount = 0;
    bool RamCleared = false;
    bool HasCurrency = false;
    QString Currency;
    QString CurrencyNote;
};

// The figures of the block that starts at line start. Throws TAppError naming the file for a
// block cut short or a report date that is not a date.
TDailyFigures ReadDailyFigures(const TReportText &lines, qsizetype start);

// Adds the figures to the period sums and puts the block's rates into rates (the change flags
// stay as they are).
void AddDailyFigures(const TDailyFigures &figures, TReportSums &sums, TStawkiPTU &rates);

// ReadDailyFigures, then AddDailyFigures.
void AddDailyReport(const TReportText &lines, TReportSums &sums, TStawkiPTU &rates, qsizetype start);

// Begins a period; AllRAM keeps its value.
void ResetSums(TReportSums &sums);

// The lines at the top of the file up to the first one longer than 42 characters.
QStringList TitleLines(const TReportText &lines);
