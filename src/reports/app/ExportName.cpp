/*
 * Builds the period part of an export file name, and the whole proposed name, from a report
 * period. Dates are written year first so that the names sort in time order.
 */
#include "reports/app/ExportName.h"

#include "reports/engine/ReportPeriod.h"

using namespace Qt::Literals::StringLiterals;

namespace {

const QString FileDateFormat = u"yyyy-MM-dd"_s;
const QString FileMonthFormat = u"yyyy-MM"_s;

} // namespace

QString ExportPeriodText(const TReportPeriod &period)
{
    switch (period.Type) {
    case TPeriodicType::Month: {
        const TReportMonth m = ReadMonthText(period.Month);
        return m.FirstDay().toString(FileMonthFormat);
    }
    case TPeriodicType::Dates: {
        const QString first = period.FirstDate().toString(FileDateFormat);
        // A range of one day gives a single date, "2024-03-05", instead of
        // "2024-03-05_2024-03-05".
        return period.FirstDate() == period.LastDate() ? first
                                                       : first + u'_' + period.LastDate().toString(FileDateFormat);
    }
    case TPeriodicType::Reports:
        return u"raporty_"_s + ReportNumberText(period.FirstReport()) + u'-' + ReportNumberText(period.LastReport());
    }
    // This is reached only for a Type outside the three cases above, and it leaves the period part
    // empty.
    return {};
}

QString ExportFileName(const QString &device, const QString &medium, const TReportPeriod &period,
                       const QString &extension)
{
    // The copy keeps the caller's device text unchanged; only its spaces become underscores.
    return QString(device).replace(u' ', u'_') + u'_' + medium + u'_' + ExportPeriodText(period) + u'.' + extension;
}
