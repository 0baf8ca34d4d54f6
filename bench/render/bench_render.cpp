// Laying a long report out in block mode: into a PDF file (what printing to a file costs) and
// into kept pages (what the preview holds). Peak memory is the process's, so run one case per
// process (bench/render/run.sh) to read it for that case alone.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <QGuiApplication>
#include <QStringList>
#include <QTemporaryDir>

#include "reports/render/PainterCanvas.h"
#include "reports/render/RenderReportPages.h"
#include "reports/render/ReportDocument.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// Receipts of 8 to 30 lines, 42 columns wide, each starting a print block.
QStringList SampleReport(int lineCount)
{
    QStringList lines;
    lines.reserve(lineCount);
    int receipt = 0;
    while (lines.size() < lineCount) {
        ++receipt;
        const int length = 8 + (receipt * 7) % 23;
        lines << u"            PARAGON FISKALNY          %1\t"_s.arg(receipt % 10000, 4, 10, QChar(u'0'));
        for (int i = 1; i < length && lines.size() < lineCount; ++i)
            lines << u"Towar %1 %2 x %3,00 %4,00 A"_s.arg(i, 3).arg(receipt % 97, 14).arg(i % 9 + 1, 3).arg(i, 4);
    }
    return lines;
}

double PeakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;   // ru_maxrss is in kilobytes on Linux
}

void BM_BlockModeToPdf(benchmark::State &state)
{
    const QStringList lines = SampleReport(int(state.range(0)));
    QTemporaryDir dir;
    int pages = 0;
    for (auto _ : state) {
        TPdfCanvas canvas(dir.filePath(u"report.pdf"_s));
        RenderReportPages(canvas, lines, true);
        pages = canvas.TotalPages();
    }
    state.SetComplexityN(state.range(0));
    state.counters["pages"] = pages;
    state.counters["peak_MB"] = PeakMegabytes();
}
BENCHMARK(BM_BlockModeToPdf)
    ->Arg(12500)->Arg(25000)->Arg(50000)->Arg(100000)
    ->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

void BM_BlockModeToKeptPages(benchmark::State &state)
{
    const QStringList lines = SampleReport(int(state.range(0)));
    int pages = 0;
    for (auto _ : state) {
        TRecordingCanvas canvas;
        RenderReportPages(canvas, lines, true);
        pages = canvas.TotalPages();
    }
    state.SetComplexityN(state.range(0));
    state.counters["pages"] = pages;
    state.counters["peak_MB"] = PeakMegabytes();
}
BENCHMARK(BM_BlockModeToKeptPages)
    ->Arg(12500)->Arg(25000)->Arg(50000)->Arg(100000)
    ->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
