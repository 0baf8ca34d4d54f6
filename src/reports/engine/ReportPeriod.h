#pragma once

#include <algorithm>

#include <QDate>
#include <QString>
#include <QStringList>

enum class TPeriodicType { Month = 0, Dates = 1, Reports = 2 };

// A month of the month lists.
struct TReportMonth
{
    int Year = 0;
    int Month = 0;

    QDate FirstDay() const { return QDate(Year, Month, 1); }
    QDate LastDay() const { return FirstDay().addMonths(1).addDays(-1); }
};

// The month list entry of a month: "2024\03" on every platform, as the screen shows it.
QString MonthText(int year, int month);
// The month of a month list entry (year in characters 1-4, month in 6-7); throws TAppError for
// text that names no month.
TReportMonth ReadMonthText(const QString &text);
// "03-2024": the month of a month list entry as the reports print it.
QString PrintedMonth(const QString &monthText);

// "0045": a report number as the report lists and the file names write it.
QString ReportNumberText(int report);

// The period of a report, whatever chose it: a month, a range of dates or a range of report
// numbers (either range in any order). Screens turn their list positions into these values
// where they read them; the engine works with nothing else.
struct TReportPeriod
{
    TPeriodicType Type = TPeriodicType::Month;
    QString Month;                      // type Month: "2024\03"
    QDate From, To;                     // type Dates
    int ReportFrom = 0, ReportTo = 0;   // type Reports

    QDate FirstDate() const { return std::min(From, To); }
    QDate LastDate() const { return std::max(From, To); }
    int FirstReport() const { return std::min(ReportFrom, ReportTo); }
    int LastReport() const { return std::max(ReportFrom, ReportTo); }
};

// The period of a month list entry.
TReportPeriod PeriodOfMonth(const QString &monthText);
// The period between two dates, in either order.
TReportPeriod PeriodOfDates(const QDate &from, const QDate &to);
// The period between two report numbers, in either order.
TReportPeriod PeriodOfReports(int from, int to);

// The report files of one medium folder that fall in the period, in report order: by date folder
// for a month or dates, every copy whose number is in the range for report numbers. entries, when
// given, are the folder's ScanMedium entries the caller holds already (they spare a scan). Throws
// TAppError for a month that is not one.
QStringList ReportFilesInPeriod(const QString &mediumFolder, const TReportPeriod &period,
                                const QStringList *entries = nullptr);
