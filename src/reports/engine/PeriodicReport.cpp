/*
 * Builds the periodic fiscal report of a medium from its stored daily reports. BuildPeriodicReport
 * first answers the cases that build nothing: no reports, or earlier media holding data of the
 * period unless the user chose this medium only. It then passes the medium's files to
 * AssemblePeriodicReport. That function writes the header and adds each report through
 * AddLoadedReport, which keeps state across files and repeats the header after a change of
 * currency. It ends with WriteSummary, which fills the header's slot lines.
 */
#include "reports/engine/PeriodicReport.h"

#include "reports/engine/DailyReport.h"
#include "reports/engine/LoadedReport.h"
#include "reports/engine/PeriodAssembly.h"
#include "reports/engine/ReportFormat.h"
#include "shared/WorkPool.h"
#include "shared/Clock.h"
#include "shared/TDiskLabel_class.h"

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int MonthsInYear = 12;

const QString NoReportsText = u"Brak raportów fiskalnych na tym nośniku."_s;
const QString EarlierMediaQuestion = u"Dane raportu znajdują się na więcej niż jeden nośnik. Czy wygenerować "
                                     u"raport tylko z beżącego nośnika?"_s;

// Numbers months one after another across years so they compare as integers: December 2023 gives
// 2023*12+12 = 24288, and January 2024 gives 24289.
int MonthKey(int year, int month)
{
    return year * MonthsInYear + month;
}

// The lowest earlier medium whose label says it holds data of the request, or 0.
int EarlierMediumWithData(const TPeriodicRequest &r)
{
    if (!r.Labels)
        return 0;
    const TReportPeriod &p = r.Period;
    // Media are tried from 1 upwards, so the first overlap found is the lowest; a medium without a
    // label is skipped.
    for (int n = 1; n < r.MediumNumber; ++n) {
        const int ix = r.Labels->ixOfDisk(n);
        if (ix < 0)
            continue;
        const TDiskLabel &l = r.Labels->Items(ix);
        bool overlaps = false;
        switch (p.Type) {
        // The month overlaps when it lies between the label's first and last months, both
        // inclusive.
        case TPeriodicType::Month: {
            const TReportMonth m = ReadMonthText(p.Month);
            const int key = MonthKey(m.Year, m.Month);
            overlaps = MonthKey(l.ReportFromDate.year(), l.ReportFromDate.month()) <= key
                && key <= MonthKey(l.ReportToDate.year(), l.ReportToDate.month());
            break;
        }
        // Closed ranges of dates or report numbers overlap when each starts no later than the
        // other ends.
        case TPeriodicType::Dates:
            overlaps = p.FirstDate() <= l.ReportToDate && p.LastDate() >= l.ReportFromDate;
            break;
        case TPeriodicType::Reports:
            overlaps = p.FirstReport() <= l.ReportTo && p.LastReport() >= l.ReportFrom;
            break;
        }
        if (overlaps)
            return n;
    }
    return 0;
}

// The entries the caller holds, or none (the file listing then scans the medium itself).
const QStringList *EntriesOf(const TPeriodicRequest &r)
{
    // An empty list counts as none, so the listing then scans the folder.
    return r.ReportEntries.isEmpty() ? nullptr : &r.ReportEntries;
}

const TDiskLabel *LabelOf(const TPeriodicRequest &r, int medium)
{
    const int ix = r.Labels ? r.Labels->ixOfDisk(medium) : -1;
    return ix >= 0 ? &r.Labels->Items(ix) : nullptr;
}

} // namespace

QString PeriodicCaption(const TPeriodicRequest &r)
{
    const TReportPeriod &p = r.Period;
    QString what;
    switch (p.Type) {
    case TPeriodicType::Month:
        what = p.Month;
        break;
    case TPeriodicType::Dates:
        what = DateText(p.FirstDate()) + u" - "_s + DateText(p.LastDate());
        break;
    case TPeriodicType::Reports:
        what = ReportNumberText(p.FirstReport()) + u" - "_s + ReportNumberText(p.LastReport());
        break;
    }
    // For device "ABC 12345678" and medium "001", this gives "ABC 12345678 [001]: " followed by
    // the period text.
    return r.DeviceText + u" ["_s + r.MediumText + u"]: "_s + what;
}

QStringList ReportTitle(const QString &path)
{
    TReportText text;
    text.Load(path);
    QStringList title = TitleLines(text);
    if (title.isEmpty())
        title << MarkBlock.toString();
    else
        title.first() += MarkBlock;
    return title;
}

QStringList PeriodicHeader(const QStringList &title, const QDate &today, TPeriodicType type, bool isShort,
                           const QString &month)
{
    QStringList h = title;
    h << DateText(today) << DashLine();
    const QString fiscal = u"       R A P O R T   F I S K A L N Y"_s;
    const QString periodic = u"              O K R E S O W Y"_s;
    const auto monthLine = [&month]() -> QString { return u"Miesiąć: "_s + PrintedMonth(month); };
    const QString notFiscal = CenterText(u"# NIEFISKALNY #"_s);
    // Both layouts give a dates slot only for a dates period and a numbers slot always;
    // WriteSummary later replaces these placeholder lines with the actual ranges.
    if (!isShort) {
        h << fiscal;
        if (type == TPeriodicType::Month)
            h << u"   O K R E S O W Y   M I E S I Ę C Z N Y"_s << QString() << monthLine();
        else
            h << periodic << QString();
        if (type == TPeriodicType::Dates)
            h << SlotDates.toString();
        h << SlotNumbers.toString();
    } else {
        h << notFiscal << QString();
        if (type == TPeriodicType::Month) {
            h << CenterText(u"SKRÓCONY RAPORT OKRESOWY MIESIĘCZNY"_s) << CenterText(monthLine());
        } else {
            h << CenterText(u"SKRÓCONY RAPORT OKRESOWY"_s);
            if (type == TPeriodicType::Dates)
                h << SlotDates.toString();
        }
        h << SlotNumbers.toString() << QString();
    }
    h << DashLine() + MarkBlock;
    return h;
}

TPeriodicResult BuildPeriodicReport(const TPeriodicRequest &r, const TProgressFn &progress)
{
    TPeriodicResult result;
    // Returns before the caption is built, so a NoReports result has an empty Caption.
    if (r.NoReportsOnMedium) {
        result.Status = TPeriodicStatus::NoReports;
        result.Message = NoReportsText;
        return result;
    }
    result.Caption = PeriodicCaption(r);

    result.EarlierMedium = EarlierMediumWithData(r);
    // With CurrentMediumOnly set, the earlier medium is still recorded in the result, but only
    // this medium is read.
    if (result.EarlierMedium > 0 && !r.CurrentMediumOnly) {
        result.Status = TPeriodicStatus::AskEarlierMedia;
        result.Message = EarlierMediaQuestion;
        return result;
    }

    TPeriodicResult built = AssemblePeriodicReport(r, {TPeriodicMedium{LabelOf(r, r.MediumNumber),
                                                                    ReportFilesInPeriod(r.MediumFolder, r.Period, EntriesOf(r))}},
                                                   progress);
    // AssemblePeriodicReport fills neither field, so both are copied from the checks above.
    built.Caption = result.Caption;
    built.EarlierMedium = result.EarlierMedium;
    return built;
}

TPeriodicResult AssemblePeriodicReport(const TPeriodicRequest &r, const QList<TPeriodicMedium> &media,
                                       const TProgressFn &progress)
{
    TPeriodicResult result;
    int total = 0;
    QString lastFile;
    for (const TPeriodicMedium &m : media) {
        total += static_cast<int>(m.Files.size());
        // The title is taken from the last file of the last medium that has any files.
        if (!m.Files.isEmpty())
            lastFile = m.Files.last();
    }
    // With no files, the result is a single no-sales line with status Built and no summary.
    if (total == 0) {
        result.Lines << NoSalesText.toString();
        return result;
    }
    const IClock &clock = r.Clock ? *r.Clock : SystemClock();
    // Read once, so a header repeated after a change of currency shows the same date as the first.
    const QDate today = clock.Today();
    const QStringList title = ReportTitle(lastFile);
    const auto header = [&](QStringList &lines) {
        lines += PeriodicHeader(title, today, r.Period.Type, r.Short, r.Period.Month);
    };

    QStringList &lines = result.Lines;
    header(lines);
    TPeriodState state;
    state.BeginPeriod();
    state.Sums.Disk = r.MediumNumber;
    state.SlotSearchFrom = title.size();

    TAssemblyOptions options;
    options.Short = r.Short;
    // Only a monthly report refuses a second currency; a date or report range closes a sub-period
    // instead.
    options.RefuseCurrencyChange = r.Period.Type == TPeriodicType::Month;
    options.KeepDisk = true;
    options.Title = r.DeviceText;
    options.Clock = &clock;
    options.AppendHeader = header;
    options.TitleLineCount = title.size();

    // The files are read on several threads; each is added here, in report order.
    QList<std::pair<const TDiskLabel *, QString>> files;
    for (const TPeriodicMedium &m : media) {
        for (const QString &path : m.Files)
            files.append({m.Label, path});
    }
    bool refused = false;
    // Checked before each file: stops once a currency was refused, or when progress declines, and
    // leaves the interruption line in the report.
    const std::function<bool(int)> proceed = [&](int i) {
        if (refused)
            return false;
        if (progress && !progress(i, total)) {
            lines << InterruptedText.toString();
            result.Interrupted = true;
            return false;
        }
        return true;
    };
    const std::function<TLoadedReport(int)> load = [&files, &r](int i) {
        return LoadDailyReport(files.at(i).second, !r.Short);
    };
    const std::function<void(int, TLoadedReport &)> add = [&](int i, TLoadedReport &loaded) {
        // Set before each add, so the label printed and the RAM count of any summary written
        // within the report belong to that file's medium.
        state.Label = files.at(i).first;
        refused = AddLoadedReport(loaded, state, lines, options) == TAddResult::CurrencyRefused;
    };
    // A full report copies some twenty lines of each daily report: room for them at once, so the
    // list is not moved to fresh memory again and again as it grows.
    constexpr qsizetype LinesPerCopy = 24;
    if (!r.Short)
        lines.reserve(lines.size() + total * LinesPerCopy);
    RunInOrder<TLoadedReport>(total, proceed, load, add);
    // On refusal the lines built so far are dropped, and the message alone replaces them.
    if (refused) {
        result.Status = TPeriodicStatus::MixedCurrencies;
        result.Message = MixedCurrenciesText.toString();
        result.Lines = QStringList{result.Message};
        return result;
    }
    if (lines.size() > 1) {
        const TDiskLabel *last = LabelOf(r, r.MediumNumber);
        // An interrupted run also reaches this point and still gets a summary.
        state.Sums.AllRAM = last ? last->RAMClearCount : 0;
        // The time the summary is written, as the printer prints it under its own report.
        WriteSummary(lines, r.Short, state.Previous, state.Sums, r.DeviceText, clock.Now().time(),
                     state.SlotSearchFrom);
    }
    return result;
}
