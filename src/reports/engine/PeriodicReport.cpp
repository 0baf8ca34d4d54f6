#include "reports/engine/PeriodicReport.h"

#include "reports/engine/DailyReport.h"
#include "reports/engine/LoadedReport.h"
#include "reports/engine/PeriodAssembly.h"
#include "reports/engine/ReportFormat.h"
#include "reports/engine/WorkPool.h"
#include "shared/AppError.h"
#include "shared/ArchiveScan.h"
#include "shared/Clock.h"
#include "shared/TDiskLabel_class.h"

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr qsizetype MonthYearChars = 4;
constexpr qsizetype MonthFrom = 5;     // 0-based index of the month digits
constexpr qsizetype MonthChars = 2;
constexpr int MonthsInYear = 12;

const QString NoReportsText = u"Brak raportów fiskalnych na tym nośniku."_s;
const QString EarlierMediaQuestion = u"Dane raportu znajdują się na więcej niż jeden nośnik. Czy wygenerować "
                                     u"raport tylko z beżącego nośnika?"_s;

struct TMonth
{
    int Year = 0;
    int Month = 0;
    QString Mm, Yyyy;
};

TMonth ParseMonth(const QString &text)
{
    TMonth m;
    m.Yyyy = text.left(MonthYearChars);
    m.Mm = text.mid(MonthFrom, MonthChars);
    bool okYear = false, okMonth = false;
    m.Year = m.Yyyy.toInt(&okYear);
    m.Month = m.Mm.toInt(&okMonth);
    if (!okYear || !okMonth || m.Month < 1 || m.Month > MonthsInYear || !QDate(m.Year, m.Month, 1).isValid())
        throw TAppError(u"Nieprawidłowy miesiąc raportu „%1”."_s.arg(text));
    return m;
}

int MonthKey(int year, int month)
{
    return year * MonthsInYear + month;
}

int EntryNumber(const QStringList &entries, int index)
{
    return ScanEntryNumber(entries.at(index)).toInt();
}

// The lowest earlier medium whose label says it holds data of the request, or 0.
int EarlierMediumWithData(const TPeriodicRequest &r)
{
    if (!r.Labels)
        return 0;
    for (int n = 1; n < r.MediumNumber; ++n) {
        const int ix = r.Labels->ixOfDisk(n);
        if (ix < 0)
            continue;
        const TDiskLabel &l = r.Labels->Items(ix);
        bool overlaps = false;
        switch (r.Type) {
        case TPeriodicType::Month: {
            const TMonth m = ParseMonth(r.Month);
            const int key = MonthKey(m.Year, m.Month);
            overlaps = MonthKey(l.ReportFromDate.year(), l.ReportFromDate.month()) <= key
                && key <= MonthKey(l.ReportToDate.year(), l.ReportToDate.month());
            break;
        }
        case TPeriodicType::Dates:
            overlaps = std::min(r.From, r.To) <= l.ReportToDate && std::max(r.From, r.To) >= l.ReportFromDate;
            break;
        case TPeriodicType::Reports: {
            const int a = EntryNumber(r.ReportEntries, r.RepFromIndex);
            const int b = EntryNumber(r.ReportEntries, r.RepToIndex);
            overlaps = std::min(a, b) <= l.ReportTo && std::max(a, b) >= l.ReportFrom;
            break;
        }
        }
        if (overlaps)
            return n;
    }
    return 0;
}

const TDiskLabel *LabelOf(const TPeriodicRequest &r, int medium)
{
    const int ix = r.Labels ? r.Labels->ixOfDisk(medium) : -1;
    return ix >= 0 ? &r.Labels->Items(ix) : nullptr;
}

QStringList CollectFiles(const TPeriodicRequest &r)
{
    QStringList files;
    switch (r.Type) {
    case TPeriodicType::Month: {
        const TMonth m = ParseMonth(r.Month);
        const QDate first(m.Year, m.Month, 1);
        FindReportFiles(r.MediumFolder, files, first, first.addMonths(1).addDays(-1));
        break;
    }
    case TPeriodicType::Dates:
        FindReportFiles(r.MediumFolder, files, std::min(r.From, r.To), std::max(r.From, r.To));
        break;
    case TPeriodicType::Reports: {
        const int lo = std::min(r.RepFromIndex, r.RepToIndex), hi = std::max(r.RepFromIndex, r.RepToIndex);
        for (int i = std::max(lo, 0); i <= hi && i < r.ReportEntries.size(); ++i)
            files << ScanEntryPath(r.ReportEntries.at(i));
        break;
    }
    }
    return files;
}

} // namespace

QString PeriodicCaption(const TPeriodicRequest &r)
{
    QString what;
    switch (r.Type) {
    case TPeriodicType::Month:
        what = r.Month;
        break;
    case TPeriodicType::Dates:
        what = DateText(std::min(r.From, r.To)) + u" - "_s + DateText(std::max(r.From, r.To));
        break;
    case TPeriodicType::Reports: {
        const int lo = std::min(r.RepFromIndex, r.RepToIndex), hi = std::max(r.RepFromIndex, r.RepToIndex);
        what = ScanEntryNumber(r.ReportEntries.value(lo)) + u" - "_s + ScanEntryNumber(r.ReportEntries.value(hi));
        break;
    }
    }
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
    const QString monthLine = u"Miesiąć: "_s + month.mid(MonthFrom, MonthChars) + u"-"_s + month.left(MonthYearChars);
    const QString notFiscal = CenterText(u"# NIEFISKALNY #"_s);
    if (!isShort) {
        h << fiscal;
        if (type == TPeriodicType::Month)
            h << u"   O K R E S O W Y   M I E S I Ę C Z N Y"_s << QString() << monthLine;
        else
            h << periodic << QString();
        if (type == TPeriodicType::Dates)
            h << SlotDates.toString();
        h << SlotNumbers.toString();
    } else {
        h << notFiscal << QString();
        if (type == TPeriodicType::Month) {
            h << CenterText(u"SKRÓCONY RAPORT OKRESOWY MIESIĘCZNY"_s) << CenterText(monthLine);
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
    if (r.Month.isEmpty()) {
        result.Status = TPeriodicStatus::NoReports;
        result.Message = NoReportsText;
        return result;
    }
    result.Caption = PeriodicCaption(r);

    result.EarlierMedium = EarlierMediumWithData(r);
    if (result.EarlierMedium > 0 && !r.CurrentMediumOnly) {
        result.Status = TPeriodicStatus::AskEarlierMedia;
        result.Message = EarlierMediaQuestion;
        return result;
    }

    TPeriodicResult built = AssemblePeriodicReport(r, {TPeriodicMedium{LabelOf(r, r.MediumNumber), CollectFiles(r)}},
                                                   progress);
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
        if (!m.Files.isEmpty())
            lastFile = m.Files.last();
    }
    if (total == 0) {
        result.Lines << NoSalesText.toString();
        return result;
    }
    const IClock &clock = r.Clock ? *r.Clock : SystemClock();
    const QDate today = clock.Today();
    const QStringList title = ReportTitle(lastFile);
    const auto header = [&](QStringList &lines) {
        lines += PeriodicHeader(title, today, r.Type, r.Short, r.Month);
    };

    QStringList &lines = result.Lines;
    header(lines);
    TPeriodState state;
    state.BeginPeriod();
    state.Sums.Disk = r.MediumNumber;
    state.SlotSearchFrom = title.size();

    TAssemblyOptions options;
    options.Short = r.Short;
    options.RefuseCurrencyChange = r.Type == TPeriodicType::Month;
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
    const std::function<TLoadedReport(int)> load = [&files](int i) { return LoadDailyReport(files.at(i).second); };
    const std::function<void(int, TLoadedReport &)> add = [&](int i, TLoadedReport &loaded) {
        state.Label = files.at(i).first;
        refused = AddLoadedReport(loaded.Text, loaded.Report, state, lines, options) == TAddResult::CurrencyRefused;
    };
    RunInOrder<TLoadedReport>(total, proceed, load, add);
    if (refused) {
        result.Status = TPeriodicStatus::MixedCurrencies;
        result.Message = MixedCurrenciesText.toString();
        result.Lines = QStringList{result.Message};
        return result;
    }
    if (lines.size() > 1) {
        const TDiskLabel *last = LabelOf(r, r.MediumNumber);
        state.Sums.AllRAM = last ? last->RAMClearCount : 0;
        // The time the summary is written, as the printer prints it under its own report.
        WriteSummary(lines, r.Short, state.Previous, state.Sums, r.DeviceText, clock.Now().time(),
                     state.SlotSearchFrom);
    }
    return result;
}
