// Speed of the report engine over one full medium (2,200 daily files of 150-400 KB), generated
// once into a cache folder (PELVARO_BENCH_MEDIUM, default /tmp/pelvaro-bench-reports). The same
// files are timed with grep, the yardstick the reports are held to, and the engine's time is
// split into reading, line splitting, decoding and parsing.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include <sys/resource.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include "reports/engine/DailyReport.h"
#include "reports/engine/MediaCatalogue.h"
#include "reports/engine/PeriodicReport.h"
#include "reports/engine/PeriodicReportMedia.h"
#include "reports/engine/ReportExport.h"
#include "reports/engine/ReportText.h"
#include "reports/engine/SearchRun.h"
#include "sample-archive/SampleArchive.h"
#include "shared/ArchiveScan.h"
#include "shared/Clock.h"
#include "shared/TDiskLabel_class.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// grep and the name search both look for this fragment, so the yardstick and the engine search the
// same text.
constexpr auto SearchFragment = "kawa";
// This file is written only after generation has finished. A generation that was interrupted
// leaves no mark, so the next run deletes the folder and generates it again.
constexpr auto CompleteMark = "complete";

// Entries come from ScanMedium, and Files holds the path of each entry in the same order. Bytes is
// their total size, which every benchmark reports as its throughput.
struct TMedium
{
    QString Folder;
    QStringList Entries;
    QStringList Files;
    QDate First, Last;
    qint64 Bytes = 0;
};

// Both globals are filled by PrepareMedium before any benchmark runs.
TMedium gMedium;
TDiskLabelList gLabels;

QString CacheRoot()
{
    const QByteArray env = qgetenv("PELVARO_BENCH_MEDIUM");
    return env.isEmpty() ? u"/tmp/pelvaro-bench-reports"_s : QString::fromLocal8Bit(env);
}

void PrepareMedium()
{
    const QString root = CacheRoot();
    if (!QFile::exists(root + u'/' + QLatin1StringView(CompleteMark))) {
        std::fprintf(stderr, "Generating the benchmark medium in %s ...\n", qPrintable(root));
        // Removes anything left from an unfinished generation before starting again.
        QDir(root).removeRecursively();
        // The callback prints progress on every 200th file and always returns true.
        GenerateSampleArchive(FullMediumOptions(root), [](int done, int total) {
            if (done % 200 == 0)
                std::fprintf(stderr, "  %d / %d\n", done, total);
            return true;
        });
        QFile mark(root + u'/' + QLatin1StringView(CompleteMark));
        mark.open(QIODevice::WriteOnly);
    }
    // Takes the first folder whose name matches the three-character, eight-character and
    // three-character pattern.
    const QStringList media = QDir(root).entryList({u"???_????????.???"_s}, QDir::Dirs);
    if (media.isEmpty())
        qFatal("no medium folder in %s", qPrintable(root));
    gMedium.Folder = root + u'/' + media.first() + u'/';
    // The report range that ScanMedium fills in is not used afterwards.
    int minReport = 10000, maxReport = 0;
    gMedium.First = QDate(9999, 12, 31);
    gMedium.Last = QDate(2000, 1, 1);
    ScanMedium(gMedium.Folder, gMedium.Entries, &minReport, &maxReport, &gMedium.First, &gMedium.Last);
    for (const QString &entry : std::as_const(gMedium.Entries)) {
        // Each file's size is added as it is listed, so Bytes matches exactly the files the engine
        // benchmarks read.
        gMedium.Files << ScanEntryPath(entry);
        gMedium.Bytes += QFileInfo(gMedium.Files.last()).size();
    }
    // Only the labels are kept; the cash register text is discarded.
    QString cashRegister;
    LoadDiskLabels(gMedium.Folder, cashRegister, gLabels);
}

// Runs a shell command and reads its whole output, so grep writes into a pipe as it would
// for a user (grep stops early when its output is /dev/null).
void RunCommand(const QString &command)
{
    FILE *pipe = popen(qPrintable(command), "r");
    char buffer[4096];
    // Drains the pipe to EOF, so grep and tail run to completion before pclose.
    while (std::fread(buffer, 1, sizeof buffer, pipe) > 0) {
    }
    pclose(pipe);
}

// CPU seconds (user and system) of the finished child processes.
double ChildCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    constexpr double Micro = 1e-6;
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + Micro * static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
}

// grep's own CPU time per run, comparable with the CPU column of the engine's benchmarks.
void RunTimedCommand(benchmark::State &state, const QString &command)
{
    // RUSAGE_CHILDREN counts only children that have been waited for. pclose waits for each run,
    // so every finished grep is included in the difference.
    const double before = ChildCpuSeconds();
    for (auto _ : state)
        RunCommand(command);
    constexpr double Milli = 1e3;
    // Example: 2.0 s of child CPU time over 10 iterations gives 200 ms per run.
    state.counters["grep_cpu_ms"] = (ChildCpuSeconds() - before) * Milli / static_cast<double>(state.iterations());
}

QString GrepCommand(const QString &options)
{
    // Searches only files named with four digits followed by .txt, under the medium folder.
    // Everything passes through tail -1, so grep writes all its output into a pipe.
    return u"cd '"_s + gMedium.Folder + u"' && grep -r "_s + options
        + u" --include='[0-9][0-9][0-9][0-9].txt' . | tail -1"_s;
}

void SetBytes(benchmark::State &state)
{
    // Example: a 500 MB medium over 3 iterations counts as 1.5 GB processed.
    state.SetBytesProcessed(state.iterations() * gMedium.Bytes);
}

void BM_GrepCountLines(benchmark::State &state)
{
    // -c '^' counts every line of every file.
    RunTimedCommand(state, GrepCommand(u"-c '^'"_s));
    SetBytes(state);
}

void BM_GrepFixedIgnoreCase(benchmark::State &state)
{
    // -F takes the fragment literally, -i ignores case, and -c counts the matching lines.
    RunTimedCommand(state, GrepCommand(u"-F -c -i '"_s + QLatin1StringView(SearchFragment) + u"'"_s));
    SetBytes(state);
}

// The period runs from the report number of the first entry to that of the last, so every file of
// the medium is inside it.
TPeriodicRequest AllReports(bool isShort)
{
    TPeriodicRequest r;
    r.MediumFolder = gMedium.Folder;
    r.DeviceText = u"ABC 12345678"_s;
    r.MediumText = u"001"_s;
    r.MediumNumber = 1;
    r.Period = PeriodOfReports(ScanEntryNumber(gMedium.Entries.first()).toInt(),
                               ScanEntryNumber(gMedium.Entries.last()).toInt());
    r.Short = isShort;
    r.ReportEntries = gMedium.Entries;
    r.Labels = &gLabels;
    r.CurrentMediumOnly = true;
    return r;
}

void BM_PeriodicReport(benchmark::State &state)
{
    // Argument 0 selects the short report. With ArgName("full"), the case full:0 is the short
    // report and full:1 is the full one.
    const TPeriodicRequest r = AllReports(state.range(0) == 0);
    qsizetype lines = 0;
    for (auto _ : state)
        lines = BuildPeriodicReport(r).Lines.size();
    state.counters["lines"] = static_cast<double>(lines);
    SetBytes(state);
}

// What "lumeno-cli export --all-printers --reports 1-9999" does: every printer of the folder over
// every medium, the files of the period found, each read into its row, the CSV made. Held to
// 1.5 times BM_PeriodicReport/full:0 (the short report reads the same files).
void BM_ExportAllPrinters(benchmark::State &state)
{
    const TReportPeriod period = PeriodOfReports(1, 9999);
    qsizetype bytes = 0;
    for (auto _ : state) {
        // The catalogue is built inside the loop, so finding every printer and medium under the
        // cache root is part of the timing.
        const TMediaCatalogue media(CacheRoot());
        QList<TExportPrinter> printers;
        for (const QString &device : media.Devices()) {
            TExportPrinter printer{device, {}};
            for (const qsizetype ix : media.MediaOf(device))
                printer.Media.append({media.At(ix).MediumText, ReportFilesInPeriod(media.At(ix).Folder, period)});
            printers << printer;
        }
        // The size of the CSV is reported, so a change in the output is visible next to the time.
        bytes = ExportCsv(BuildReportExport(printers).Rows).size();
    }
    state.counters["csv_bytes"] = static_cast<double>(bytes);
    SetBytes(state);
}

void BM_SearchByName(benchmark::State &state)
{
    TSalesSearchRequest r;
    r.MediumFolder = gMedium.Folder;
    r.MediumText = u"001"_s;
    r.Labels = &gLabels;
    r.Mode = TSearchMode::Name;
    r.Name = QString::fromLatin1(SearchFragment);
    // The search covers every date found by the scan, from First to Last.
    r.Period = PeriodOfDates(gMedium.First, gMedium.Last);
    qsizetype lines = 0;
    for (auto _ : state) {
        // A new output object each iteration, so results never pile up across runs.
        TSearchOutput out;
        RunSalesSearch(r, out);
        lines = out.Result.size();
    }
    state.counters["lines"] = static_cast<double>(lines);
    SetBytes(state);
}

// The parts of the time: reading the bytes, finding the lines, decoding every line.
void BM_ReadFiles(benchmark::State &state)
{
    QByteArray buffer;
    for (auto _ : state) {
        for (const QString &path : std::as_const(gMedium.Files)) {
            QFile f(path);
            // Times only opening and reading each file into the buffer, as the baseline for the
            // engine's parts that follow.
            f.open(QIODevice::ReadOnly);
            buffer.resize(f.size());
            f.read(buffer.data(), buffer.size());
            benchmark::DoNotOptimize(buffer.data());
        }
    }
    SetBytes(state);
}

void BM_LoadAndSplitLines(benchmark::State &state)
{
    TReportText text;
    for (auto _ : state) {
        for (const QString &path : std::as_const(gMedium.Files)) {
            text.Load(path);
            benchmark::DoNotOptimize(text.Count());
        }
    }
    SetBytes(state);
}

void BM_LoadAndMarkEveryLine(benchmark::State &state)
{
    TReportText text;
    for (auto _ : state) {
        for (const QString &path : std::as_const(gMedium.Files)) {
            text.Load(path);
            int n = 0;
            for (qsizetype i = 0; i < text.Count(); ++i)
                n += text.Marker(i) == TMarker::Sale;
            benchmark::DoNotOptimize(n);
        }
    }
    SetBytes(state);
}

void BM_LoadAndDecodeEveryLine(benchmark::State &state)
{
    TReportText text;
    for (auto _ : state) {
        for (const QString &path : std::as_const(gMedium.Files)) {
            text.Load(path);
            // Line(i) is called for every index, so every line of every file gets decoded.
            for (qsizetype i = 0; i < text.Count(); ++i)
                benchmark::DoNotOptimize(text.Line(i));
        }
    }
    SetBytes(state);
}

} // namespace

// Real time is used because grep runs in child processes, whose CPU time does not appear in this
// process's CPU column. grep_cpu_ms gives that figure separately.
BENCHMARK(BM_GrepCountLines)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GrepFixedIgnoreCase)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PeriodicReport)->Arg(0)->Arg(1)->ArgName("full")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ExportAllPrinters)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SearchByName)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadFiles)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadAndSplitLines)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadAndMarkEveryLine)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadAndDecodeEveryLine)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Set once, before PrepareMedium and every benchmark, so all engine calls run under the same
    // default locale.
    QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
    benchmark::Initialize(&argc, argv);
    PrepareMedium();
    std::fprintf(stderr, "Medium: %lld files, %.1f MB\n", static_cast<long long>(gMedium.Files.size()),
                 static_cast<double>(gMedium.Bytes) / 1e6);
    // One untimed grep over every file loads the medium into the page cache, so the first
    // benchmark does not pay for disk reads.
    RunCommand(GrepCommand(u"-c '^'"_s));   // into the page cache
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
