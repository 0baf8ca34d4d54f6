// Speed of the report screens over one full medium (2,200 daily files of 150-400 KB), the same
// cached medium the engine benchmark uses (PELVARO_BENCH_MEDIUM, default /tmp/pelvaro-bench-reports;
// generated when missing). Besides the time, each run reports the longest stretch during which
// the window handled no events (max_gap_ms): how long a repaint or "Przerwij" may wait.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>

#include <sys/resource.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>

#include "reports/app/MediumSelector.h"
#include "reports/app/MonthReport_frame.h"
#include "reports/app/ReportTabs.h"
#include "reports/app/SearchDetail_frame.h"
#include "reports/app/ShowSale_frame.h"
#include "reports/engine/ScreenLimits.h"
#include "sample-archive/SampleArchive.h"
#include "shared/ArchiveScan.h"
#include "shared/TDF_Params_class.h"
#include "shared/ui/Msg.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// The same mark file under the same root as the engine benchmark, so a medium generated by either
// program is reused by the other.
constexpr auto CompleteMark = "complete";
// The watch cannot see gaps much shorter than this interval, because its timer fires no more often
// than this.
constexpr int WatchIntervalMs = 5;

QString CacheRoot()
{
    const QByteArray env = qgetenv("PELVARO_BENCH_MEDIUM");
    return env.isEmpty() ? u"/tmp/pelvaro-bench-reports"_s : QString::fromLocal8Bit(env);
}

// Only makes sure the medium exists. Unlike the engine benchmark it scans nothing, because the
// screens find their files themselves.
void PrepareMedium()
{
    const QString root = CacheRoot();
    if (QFile::exists(root + u'/' + QLatin1StringView(CompleteMark)))
        return;
    std::fprintf(stderr, "Generating the benchmark medium in %s ...\n", qPrintable(root));
    QDir(root).removeRecursively();
    GenerateSampleArchive(FullMediumOptions(root), [](int done, int total) {
        if (done % 200 == 0)
            std::fprintf(stderr, "  %d / %d\n", done, total);
        return true;
    });
    QFile mark(root + u'/' + QLatin1StringView(CompleteMark));
    mark.open(QIODevice::WriteOnly);
}

// The settings of a fresh installation pointing at the cached medium; boxes answered "Yes".
struct TEnvironment
{
    // Writes a settings file whose only value points Reports at the cache root, builds the
    // parameters from that file, and shows a 1200 × 800 panel for the screens to occupy.
    TEnvironment()
    {
        const QString ini = fDir.filePath(u"settings.ini"_s);
        // The temporary QSettings is destroyed at the end of this statement, which writes the
        // value to disk before TDF_Params reads the file.
        QSettings(ini, QSettings::IniFormat).setValue(u"Directories/Reports"_s, QString(CacheRoot() + u'/'));
        TParamsEnvironment env;
        env.Open = [ini] { return std::make_unique<QSettings>(ini, QSettings::IniFormat); };
        fParams = std::make_unique<TDF_Params>(false, env);
        // The layout is created with the panel as its parent, so it is installed on the panel and
        // owned by it.
        new QVBoxLayout(&fPanel);
        fPanel.resize(1200, 800);
        fPanel.show();
    }

    // Each screen is given the shown panel, the parameters and a null third member.
    TScreenContext Context() { return TScreenContext{&fPanel, fParams.get(), nullptr}; }

    QTemporaryDir fDir;
    std::unique_ptr<TDF_Params> fParams;
    QWidget fPanel;
    // Every message box is answered Yes, so no modal dialog can stop a benchmark and wait for a
    // user.
    TMsg::TOverride fBoxes{[](TMsgKind, const QString &, QMessageBox::StandardButtons) { return QMessageBox::Yes; }};
};

// Measures the longest time between two turns of the event loop while it lives.
class TGapWatch
{
public:
    // The timer fires only when the event loop runs. A long gap between two ticks therefore means
    // the loop was blocked for that long. fLast is taken right after start, so the first gap is
    // measured from construction.
    TGapWatch()
    {
        fTimer.setInterval(WatchIntervalMs);
        QObject::connect(&fTimer, &QTimer::timeout, [this] { Tick(); });
        fTimer.start();
        fLast = Clock::now();
    }

    // Records one last tick before returning, so a blocking call during which no timeout fired
    // still counts. Example: an 800 ms click handler with no event processing gives one gap of
    // about 800 ms.
    double MaxGapMs()
    {
        Tick();
        return fMax;
    }

private:
    using Clock = std::chrono::steady_clock;

    void Tick()
    {
        const auto now = Clock::now();
        fMax = std::max(fMax, std::chrono::duration<double, std::milli>(now - fLast).count());
        fLast = now;
    }

    QTimer fTimer;
    Clock::time_point fLast;
    double fMax = 0;
};

// The screen's construction happens inside the timed loop, and the screen is destroyed again at
// the end of each iteration.
void OpenMonthReportScreen(benchmark::State &state)
{
    TEnvironment env;
    double gap = 0;
    for (auto _ : state) {
        TGapWatch watch;
        TframeMonthReport screen(env.Context());
        gap = std::max(gap, watch.MaxGapMs());
        benchmark::DoNotOptimize(screen.Selector());
    }
    state.counters["max_gap_ms"] = gap;
}

void BuildFullReportOfMedium(benchmark::State &state)
{
    TEnvironment env;
    TframeMonthReport screen(env.Context());
    // Selects the options by their object names. The lookups assume the screen creates widgets
    // with these names.
    screen.findChild<QRadioButton *>(u"RadioButton3"_s)->click();
    screen.findChild<QRadioButton *>(u"rbFull"_s)->click();
    auto *from = screen.findChild<QComboBox *>(u"cbxRepFrom"_s);
    auto *to = screen.findChild<QComboBox *>(u"cbxRepTo"_s);
    // From the first item to the last, so the report spans every file the combo boxes list.
    from->setCurrentIndex(0);
    to->setCurrentIndex(to->count() - 1);
    double gap = 0;
    qsizetype lines = 0;
    for (auto _ : state) {
        TGapWatch watch;
        screen.BitBtn1Click();
        gap = std::max(gap, watch.MaxGapMs());
        // Records the line count of the tab that is active after the click.
        lines = screen.Tabs()->ActiveTab()->Text()->document()->blockCount();
    }
    // Counts the items in the upper combo box, which is the number of files available for the
    // report.
    state.counters["files"] = to->count();
    state.counters["lines"] = static_cast<double>(lines);
    state.counters["max_gap_ms"] = gap;
}

void SearchByNameOverMedium(benchmark::State &state)
{
    TEnvironment env;
    TframeSearchDetail screen(env.Context());
    screen.findChild<QRadioButton *>(u"RadioButton1"_s)->click();
    screen.findChild<QLineEdit *>(u"edName"_s)->setText(u"kawa"_s);
    double gap = 0;
    for (auto _ : state) {
        TGapWatch watch;
        screen.BitBtn1Click();
        gap = std::max(gap, watch.MaxGapMs());
    }
    // Read once after the loop, from the tab that the last search left active.
    state.counters["lines"] = screen.Tabs()->ActiveTab()->Text()->document()->blockCount();
    state.counters["max_gap_ms"] = gap;
}

// The largest browse a tab is given (the range from the first report whose copies stay within
// ScreenTextLimit): the longest stall of the window and the program's peak memory, which must
// stay near 1.5 GB. Run it alone (--benchmark_filter=BrowseLargestAllowedRange): the peak is
// the process's.
void BrowseLargestAllowedRange(benchmark::State &state)
{
    TEnvironment env;
    TframeShowSale screen(env.Context());
    const QStringList entries = screen.Selector()->ReportList();
    qint64 bytes = 0;
    int last = -1;
    // Adds file sizes from the first entry until the next one would exceed ScreenTextLimit.
    // Example: with a limit of 1000 and files of 400, 400 and 400 bytes, the first two fit, giving
    // bytes = 800 and last = 1. If the first file alone exceeds the limit, last stays -1.
    while (last + 1 < entries.size()) {
        const qint64 next = QFileInfo(ScanEntryPath(entries.at(last + 1))).size();
        if (bytes + next > ScreenTextLimit)
            break;
        bytes += next;
        ++last;
    }
    auto *from = screen.findChild<QComboBox *>(u"cbxRepFrom"_s);
    auto *to = screen.findChild<QComboBox *>(u"cbxRepTo"_s);
    from->setCurrentIndex(0);
    // After each programmatic index change, the screen's change handler is called directly with
    // the combo box that changed.
    screen.cbxRepFromChange(from);
    to->setCurrentIndex(last);
    screen.cbxRepFromChange(to);
    screen.findChild<QCheckBox *>(u"chbNewPage"_s)->setChecked(false);
    double gap = 0;
    for (auto _ : state) {
        TGapWatch watch;
        screen.BitBtn1Click();
        // Runs the events queued by the click, so their work falls inside the timed iteration and
        // the gap watch.
        QCoreApplication::processEvents();
        gap = std::max(gap, watch.MaxGapMs());
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["files"] = last + 1;
    state.counters["copy_mb"] = static_cast<double>(bytes) / 1e6;
    state.counters["lines"] = screen.Tabs()->ActiveTab()->Text()->document()->blockCount();
    state.counters["max_gap_ms"] = gap;
    // On Linux ru_maxrss is given in kilobytes, so dividing by 1024 gives megabytes. It is the
    // peak of the whole process, which is why this benchmark should run alone.
    state.counters["peak_rss_mb"] = static_cast<double>(usage.ru_maxrss) / 1024;
}

// Putting a report of the full medium's size into a tab's text control.
void ShowLinesInTab(benchmark::State &state)
{
    TEnvironment env;
    // A page control placed on the panel, without a whole report screen around it.
    TReportPageControl pc(&env.fPanel);
    QStringList lines;
    for (int i = 0; i < state.range(0); ++i)
        lines << u"SPRZEDAŻ OPODATKOWANA A            1234,56"_s;
    for (auto _ : state) {
        TReportTab *tab = pc.AddReportTab(u"x"_s);
        TGapWatch watch;
        // An argument of 0 sets every line in a single call. Any other value appends chunks of
        // that many lines, processing events after each one; 200,000 lines in chunks of 5,000 make
        // 40 appends.
        if (state.range(1) == 0) {
            tab->Text()->SetLines(lines);
        } else {
            for (qsizetype i = 0; i < lines.size(); i += state.range(1)) {
                tab->Text()->appendPlainText(lines.mid(i, state.range(1)).join(u'\n'));
                QCoreApplication::processEvents();
            }
        }
        QCoreApplication::processEvents();
        // Overwritten on every iteration, so the counter shows the gap of the last iteration.
        state.counters["max_gap_ms"] = watch.MaxGapMs();
        // Removes the tab at index 0 at the end of each iteration, before the next one adds a new
        // tab.
        pc.CloseReportTab(0);
    }
}

} // namespace

// Fixed iteration counts keep these long runs to a set number of repetitions.
BENCHMARK(ShowLinesInTab)->Unit(benchmark::kMillisecond)->Args({200000, 0})->Args({200000, 5000})->Iterations(2);
BENCHMARK(OpenMonthReportScreen)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BuildFullReportOfMedium)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(SearchByNameOverMedium)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BrowseLargestAllowedRange)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char **argv)
{
    // The offscreen platform is used only when the caller has not chosen a platform, so the
    // benchmarks run without a display unless one is asked for.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The medium is generated, if missing, before the benchmark flags are parsed.
    PrepareMedium();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
