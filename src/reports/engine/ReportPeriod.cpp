/*
 * Converts between month list text, printed months and report numbers, builds the three kinds of
 * report period, and picks a medium folder's report files for a period. Month periods become the
 * month's date range, date periods use their ordered dates, and report-number periods filter scan
 * entries by number.
 */
#include "reports/engine/ReportPeriod.h"

#include "shared/AppError.h"
#include "shared/ArchiveScan.h"

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr qsizetype MonthYearChars = 4;
constexpr qsizetype MonthFrom = 5;     // 0-based index of the month digits
constexpr qsizetype MonthChars = 2;
constexpr int MonthsInYear = 12;
constexpr int YearDigits = 4;
constexpr int MonthDigits = 2;
constexpr int ReportNumberDigits = 4;
// Placed between the year and the month: year 2024 and month 3 give "2024\03".
constexpr QChar MonthSeparator = u'\\';

} // namespace

QString MonthText(int year, int month)
{
    return u"%1%2%3"_s.arg(year, YearDigits, 10, QLatin1Char('0'))
        .arg(MonthSeparator)
        .arg(month, MonthDigits, 10, QLatin1Char('0'));
}

TReportMonth ReadMonthText(const QString &text)
{
    TReportMonth m;
    bool okYear = false, okMonth = false;
    m.Year = text.left(MonthYearChars).toInt(&okYear);
    m.Month = text.mid(MonthFrom, MonthChars).toInt(&okMonth);
    // The FirstDay check also rejects years that QDate cannot hold, such as year 0.
    if (!okYear || !okMonth || m.Month < 1 || m.Month > MonthsInYear || !m.FirstDay().isValid())
        throw TAppError(u"Nieprawidłowy miesiąc raportu „%1”."_s.arg(text));
    return m;
}

QString PrintedMonth(const QString &monthText)
{
    const TReportMonth m = ReadMonthText(monthText);
    // Example: "2024\03" prints as "03-2024".
    return u"%1-%2"_s.arg(m.Month, MonthDigits, 10, QLatin1Char('0')).arg(m.Year, YearDigits, 10, QLatin1Char('0'));
}

QString ReportNumberText(int report)
{
    // Zero-padded to four digits, so 45 gives "0045"; numbers with more digits are not cut.
    return u"%1"_s.arg(report, ReportNumberDigits, 10, QLatin1Char('0'));
}

TReportPeriod PeriodOfMonth(const QString &monthText)
{
    TReportPeriod p;
    p.Type = TPeriodicType::Month;
    p.Month = monthText;
    return p;
}

TReportPeriod PeriodOfDates(const QDate &from, const QDate &to)
{
    TReportPeriod p;
    p.Type = TPeriodicType::Dates;
    p.From = from;
    p.To = to;
    return p;
}

TReportPeriod PeriodOfReports(int from, int to)
{
    TReportPeriod p;
    p.Type = TPeriodicType::Reports;
    p.ReportFrom = from;
    p.ReportTo = to;
    return p;
}

QStringList ReportFilesInPeriod(const QString &folder, const TReportPeriod &p, const QStringList *entries)
{
    QStringList files;
    switch (p.Type) {
    case TPeriodicType::Month: {
        const TReportMonth m = ReadMonthText(p.Month);
        FindReportFiles(folder, files, m.FirstDay(), m.LastDay());
        break;
    }
    case TPeriodicType::Dates:
        FindReportFiles(folder, files, p.FirstDate(), p.LastDate());
        break;
    case TPeriodicType::Reports: {
        QStringList scanned;
        // Without the caller's entries the folder is scanned here, and entries then points at this
        // local list for the loop.
        if (!entries) {
            ScanMedium(folder, scanned, nullptr, nullptr, nullptr, nullptr);
            entries = &scanned;
        }
        for (const QString &e : *entries) {
            // An entry whose number does not parse gives 0, so it falls outside any range that
            // does not include 0.
            const int n = ScanEntryNumber(e).toInt();
            if (n >= p.FirstReport() && n <= p.LastReport())
                files << ScanEntryPath(e);
        }
        break;
    }
    }
    return files;
}
