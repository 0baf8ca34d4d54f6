#include "reports/cli/CliPeriod.h"

#include <tuple>

#include "reports/cli/CliSupport.h"
#include "reports/engine/MediaCatalogue.h"

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr auto MonthOption = u"month";
constexpr auto FromOption = u"from";
constexpr auto ToOption = u"to";
constexpr auto ReportsOption = u"reports";
constexpr qsizetype MonthOptionChars = 7;   // "2024-03"

QString Opt(const char16_t *name)
{
    return QString::fromUtf16(name);
}

} // namespace

QString ParseMonthOption(const QString &typed)
{
    const QString text = typed.trimmed();
    QDate first =
        QDate::fromString(text.left(MonthOptionChars).replace(u'/', u'-').replace(u'\\', u'-'), u"yyyy-MM"_s);
    if (!first.isValid())
        first = QDate::fromString(text, u"MM-yyyy"_s);
    if (!first.isValid())
        throw TCliUsageError(u"Opcja --month przyjmuje miesiąc RRRR-MM, a nie „%1”."_s.arg(typed));
    return MonthText(first.year(), first.month());
}

void AddPeriodOptions(TCliParser &parser, bool byReports)
{
    parser.Add(Opt(MonthOption), u"Miesiąc raportu, RRRR-MM."_s, u"miesiąc"_s);
    parser.Add(Opt(FromOption), u"Pierwszy dzień okresu, DD-MM-RRRR."_s, u"data"_s);
    parser.Add(Opt(ToOption), u"Ostatni dzień okresu, DD-MM-RRRR."_s, u"data"_s);
    if (byReports)
        parser.Add(Opt(ReportsOption), u"Zakres numerów raportów dobowych, np. 12-57."_s, u"od-do"_s);
}

std::optional<TReportPeriod> ReadPeriod(const TCliParser &parser, bool byReportsOption)
{
    const bool byMonth = parser.IsSet(Opt(MonthOption));
    const bool byDates = parser.IsSet(Opt(FromOption)) || parser.IsSet(Opt(ToOption));
    const bool byReports = byReportsOption && parser.IsSet(Opt(ReportsOption));
    if (int(byMonth) + int(byDates) + int(byReports) > 1)
        throw TCliUsageError(u"Podaj tylko jeden rodzaj okresu: --month, --from i --to albo --reports."_s);
    if (byDates && !(parser.IsSet(Opt(FromOption)) && parser.IsSet(Opt(ToOption))))
        throw TCliUsageError(u"Raport wg dat wymaga obu opcji --from i --to."_s);
    TReportPeriod period;
    if (byMonth) {
        period.Type = TPeriodicType::Month;
        period.Month = ParseMonthOption(parser.Value(Opt(MonthOption)));
    } else if (byDates) {
        period.Type = TPeriodicType::Dates;
        period.From = parser.DateValue(Opt(FromOption));
        period.To = parser.DateValue(Opt(ToOption));
    } else if (byReports) {
        period.Type = TPeriodicType::Reports;
        std::tie(period.ReportFrom, period.ReportTo) = parser.RangeValue(Opt(ReportsOption));
    } else {
        return std::nullopt;
    }
    return period;
}
