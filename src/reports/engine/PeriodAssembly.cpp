/*
 * Adds stored daily reports one at a time to the lines of a periodic report, carrying sums, rates
 * and currency from call to call in a TPeriodState. The overloads chain from a path to loaded text
 * to prepared block parts, and each fills in only what the caller did not give. A report in
 * another currency either is refused, or first closes the sub-period with a summary and a repeated
 * header.
 */
#include "reports/engine/PeriodAssembly.h"

#include "reports/engine/DailyReport.h"
#include "reports/engine/ReportFormat.h"
#include "shared/Clock.h"
#include "shared/TDiskLabel_class.h"

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr qsizetype RatesTableFirst = 1;    // lines B+1 .. B+8
constexpr qsizetype RatesTableLast = 8;

// Returns true when the rates table must be printed: the rates differ from the last printed ones,
// or none were printed yet this period. For each letter it marks in Current whether the rate
// changed, was taxed before, or is now exempt.
bool FlagChangeOfRates(TPeriodState &state)
{
    TStawkiPTU &cur = state.Current;
    const TStawkiPTU &prev = state.Previous;
    if (cur.SameRates(prev))
        return false;
    if (prev.Stawka[0] == NoRatesYet) {
        cur.Zmiana.fill(false);
        return true;
    }
    for (int l = 0; l < PtuLetters; ++l) {
        if (IsTaxedRate(cur.Stawka[l]) && IsTaxedRate(prev.Stawka[l]) && cur.Stawka[l] != prev.Stawka[l])
            cur.Zmiana[l] = true;
        if (IsTaxedRate(prev.Stawka[l]))
            cur.Opod[l] = true;
        if (cur.Stawka[l] == RateExempt)
            cur.Zwol[l] = true;
    }
    return true;
}

} // namespace

void TPeriodState::BeginPeriod()
{
    ResetSums(Sums);
    Current = TStawkiPTU{};
    Previous = TStawkiPTU{};
    // Marks the previous rates as absent, so the first report of the period always counts as a
    // change of rates and prints its table.
    Previous.Stawka[0] = NoRatesYet;
    Currency.clear();
}

TAddResult AddReportFile(const QString &path, TPeriodState &state, QStringList &lines,
                         const TAssemblyOptions &options)
{
    return AddLoadedReport(LoadDailyReport(path, !options.Short), state, lines, options);
}

TAddResult AddLoadedReport(const TLoadedReport &loaded, TPeriodState &state, QStringList &lines,
                           const TAssemblyOptions &options)
{
    return AddLoadedReport(loaded.Text, loaded.Report, loaded.Parts, state, lines, options);
}

TAddResult AddLoadedReport(const TReportText &text, const TRaportFiskalny &report, TPeriodState &state,
                           QStringList &lines, const TAssemblyOptions &options)
{
    return AddLoadedReport(text, report, PrepareBlock(text, report, !options.Short), state, lines, options);
}

TAddResult AddLoadedReport(const TReportText &text, const TRaportFiskalny &report, const TBlockParts &parts,
                           TPeriodState &state, QStringList &lines, const TAssemblyOptions &options)
{
    QString &currency = options.CurrencyInSums ? state.Sums.Waluta : state.Currency;
    if (currency.isEmpty())
        currency = report.Waluta;
    // Another currency is refused before anything is written, or the sub-period so far is closed
    // with its own summary and the report starts a new one below a repeated header.
    if (report.Waluta != currency) {
        if (options.RefuseCurrencyChange)
            return TAddResult::CurrencyRefused;
        state.Sums.AllRAM = state.Label ? state.Label->RAMClearCount : 0;
        const IClock &clock = options.Clock ? *options.Clock : SystemClock();
        WriteSummary(lines, options.Short, state.Previous, state.Sums, options.Title, clock.Now().time(),
                     state.SlotSearchFrom);
        lines << QString() << QString();
        // The new header starts at lines.size(), and its slot lines follow its TitleLineCount
        // title lines, so the next summary fills those slots and not the first header's.
        state.SlotSearchFrom = lines.size() + options.TitleLineCount;
        if (options.AppendHeader)
            options.AppendHeader(lines);
        const qint32 disk = state.Sums.Disk;
        state.BeginPeriod();
        if (options.KeepDisk)
            state.Sums.Disk = disk;
        (options.CurrencyInSums ? state.Sums.Waluta : state.Currency) = report.Waluta;
    }

    const qsizetype b = report.ixPocz;
    if (parts.FiguresError)
        std::rethrow_exception(parts.FiguresError);
    AddDailyFigures(parts.Figures, state.Sums, state.Current);
    // On a change, the eight rates-table lines after the block's first line are copied and closed
    // by a marked dash line, and Current becomes the set the next report is compared with.
    if (FlagChangeOfRates(state)) {
        for (qsizetype k = b + RatesTableFirst; k <= b + RatesTableLast; ++k)
            lines.append(text.Line(k));
        lines.append(DashLine() + MarkBlock);
        state.Previous = state.Current;
    }
    if (!options.Short)
        lines += parts.HasCopy ? parts.Copy : CopiedBlockLines(text, b);
    // The label is printed after the report whose number equals the label's last report number.
    if (state.Label && QString::number(state.Label->ReportTo) == report.Numer)
        state.Label->PrintLabel(lines);
    return TAddResult::Added;
}
