/*
 * Turns the period options into a TReportPeriod. AddPeriodOptions registers the options a
 * TPeriodChoices allows. After parsing, ReadPeriod must be called with the same choices, because
 * it skips the options those choices never added. The file also parses month texts and finds a
 * report's entries by number.
 */
#include "reports/cli/CliPeriod.h"

#include "reports/cli/CliSupport.h"
#include "shared/AppError.h"
#include "shared/ArchiveScan.h"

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
    // Only the first seven characters, with slashes and backslashes made dashes, are tried as
    // yyyy-MM. So "2024/03" and "2024-03-15" both give March 2024. The whole text is then tried as
    // MM-yyyy, so "03-2024" also works.
    QDate first =
        QDate::fromString(text.left(MonthOptionChars).replace(u'/', u'-').replace(u'\\', u'-'), u"yyyy-MM"_s);
    if (!first.isValid())
        first = QDate::fromString(text, u"MM-yyyy"_s);
    if (!first.isValid())
        throw TCliUsageError(u"Opcja --month przyjmuje miesiąc RRRR-MM, a nie „%1”."_s.arg(typed));
    return MonthText(first.year(), first.month());
}

void AddPeriodOptions(TCliParser &parser, TPeriodChoices choices)
{
    // OpenDates offers no --month, and only All offers --reports.
    if (choices != TPeriodChoices::OpenDates)
        parser.Add(Opt(MonthOption), u"Miesiąc raportu, RRRR-MM."_s, u"miesiąc"_s);
    parser.Add(Opt(FromOption), u"Pierwszy dzień okresu, DD-MM-RRRR."_s, u"data"_s);
    parser.Add(Opt(ToOption), u"Ostatni dzień okresu, DD-MM-RRRR."_s, u"data"_s);
    if (choices == TPeriodChoices::All)
        parser.Add(Opt(ReportsOption), u"Zakres numerów raportów dobowych, np. 12-57."_s, u"od-do"_s);
}

std::optional<TReportPeriod> ReadPeriod(const TCliParser &parser, TPeriodChoices choices)
{
    const bool fromGiven = parser.IsSet(Opt(FromOption)), toGiven = parser.IsSet(Opt(ToOption));
    const bool byMonth = choices != TPeriodChoices::OpenDates && parser.IsSet(Opt(MonthOption));
    const bool byDates = fromGiven || toGiven;
    const bool byReports = choices == TPeriodChoices::All && parser.IsSet(Opt(ReportsOption));
    // Counts the kinds given: --month together with --from, for example, makes two and is refused.
    if (int(byMonth) + int(byDates) + int(byReports) > 1)
        throw TCliUsageError(u"Podaj tylko jeden rodzaj okresu: --month, --from i --to albo --reports."_s);
    // Under OpenDates a lone --from or --to is accepted, and the missing end is passed on as a
    // null QDate.
    if (byDates && !(fromGiven && toGiven) && choices != TPeriodChoices::OpenDates)
        throw TCliUsageError(u"Raport wg dat wymaga obu opcji --from i --to."_s);
    if (byMonth)
        return PeriodOfMonth(ParseMonthOption(parser.Value(Opt(MonthOption))));
    if (byDates)
        return PeriodOfDates(fromGiven ? parser.DateValue(Opt(FromOption)) : QDate(),
                             toGiven ? parser.DateValue(Opt(ToOption)) : QDate());
    if (byReports) {
        const auto [from, to] = parser.RangeValue(Opt(ReportsOption));
        return PeriodOfReports(from, to);
    }
    return std::nullopt;
}

int IndexOfReport(const QStringList &entries, int report, bool last)
{
    int found = -1;
    for (int i = 0; i < entries.size(); ++i) {
        // Entry numbers are compared as integers. With last the loop runs on to the final match:
        // report 5 at entries 3 and 4 gives 3, or 4 with last.
        if (ScanEntryNumber(entries.at(i)).toInt() == report) {
            found = i;
            if (!last)
                break;
        }
    }
    if (found < 0)
        throw TAppError(u"Na nośniku nie ma raportu numer %1."_s.arg(report));
    return found;
}
