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

// Adds the block that starts at line start to the period sums and reads the rates of its
// letters into rates (the change flags stay as they are). Throws TAppError naming the file for
// a block cut short or a report date that is not a date.
void AddDailyReport(const TReportText &lines, TReportSums &sums, TStawkiPTU &rates, qsizetype start);

// Begins a period; AllRAM keeps its value.
void ResetSums(TReportSums &sums);

// The lines at the top of the file up to the first one longer than 42 characters.
QStringList TitleLines(const TReportText &lines);
