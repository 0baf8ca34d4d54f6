#include "reports/app/ExportName.h"

#include <algorithm>

#include "reports/engine/PeriodicReport.h"
#include "reports/engine/PeriodicReportMedia.h"

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int ReportDigits = 4;
const QString FileDateFormat = u"yyyy-MM-dd"_s;

} // namespace

QString ExportPeriodText(const TReportPeriod &period)
{
    switch (period.Type) {
    case TPeriodicType::Month:
        // The month list's "2024\03": year in characters 1-4, month in 6-7.
        return period.Month.left(4) + u'-' + period.Month.mid(5, 2);
    case TPeriodicType::Dates: {
        const QDate from = std::min(period.From, period.To);
        const QDate to = std::max(period.From, period.To);
        const QString first = from.toString(FileDateFormat);
        return from == to ? first : first + u'_' + to.toString(FileDateFormat);
    }
    case TPeriodicType::Reports: {
        const auto number = [](int n) { return u"%1"_s.arg(n, ReportDigits, 10, QChar(u'0')); };
        const int from = std::min(period.ReportFrom, period.ReportTo);
        const int to = std::max(period.ReportFrom, period.ReportTo);
        return u"raporty_"_s + number(from) + u'-' + number(to);
    }
    }
    return {};
}

QString ExportFileName(const QString &device, const QString &medium, const TReportPeriod &period,
                       const QString &extension)
{
    return QString(device).replace(u' ', u'_') + u'_' + medium + u'_' + ExportPeriodText(period) + u'.' + extension;
}
