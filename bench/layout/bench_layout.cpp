/*
 * Times the archive-layout helpers against one medium that is built on first use in a temporary
 * directory and shared by every benchmark through Medium(): 2,200 date folders, each holding a
 * one-byte report file and its digest file. ScanMedium and FindReportFiles walk the whole medium
 * and must return exactly one entry per report, or the process aborts. A one-month FindReportFiles
 * walk gives the narrow case. A `find` listing of the same tree is the yardstick, and a `find` of
 * an empty folder shows how much of that yardstick is process start alone.
 */
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "shared/ArchiveLayout.h"
#include "shared/ArchiveScan.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// One report per day starting 1 January 2010, so report 2200 falls on 9 January 2016 and March
// 2012 lies well inside the medium.
constexpr int ReportsOnMedium = 2200;

// One medium holding report 1 to 2200, one a day from 1 January 2010, each with its digest file.
class TMedium
{
public:
    // Any file that cannot be created aborts the process; otherwise the counts checked by the
    // benchmarks would be wrong.
    TMedium()
    {
        fMedium = MediumFolderPath(fDir.path(), u"ABC 12345678", 1);
        QDate day(2010, 1, 1);
        for (int report = 1; report <= ReportsOnMedium; ++report, day = day.addDays(1)) {
            const QString folder = DateFolderPath(fMedium, day);
            QDir().mkpath(folder);
            for (const QString &path : {ReportFilePath(folder, report),
                                        DigestFilePath(ReportFilePath(folder, report))}) {
                QFile file(path);
                if (!file.open(QIODevice::WriteOnly))
                    std::abort();
                file.write("x");
            }
        }
    }

    const QString &Path() const { return fMedium; }
    QString Root() const { return fDir.path(); }

private:
    QTemporaryDir fDir;
    QString fMedium;
};

const TMedium &Medium()
{
    // The static pointer builds the medium on the first call only, so all benchmarks share one
    // tree. QTemporaryDir deletes it when the program exits.
    static const std::unique_ptr<TMedium> medium = std::make_unique<TMedium>();
    return *medium;
}

// The listing goes to the null device, so only the walk and the process start are measured.
// waitForFinished(-1) waits without a timeout, and a failed run or a nonzero exit code aborts.
void RunFind(const QStringList &args)
{
    QProcess find;
    find.setStandardOutputFile(QProcess::nullDevice());
    find.start(u"find"_s, args);
    if (!find.waitForFinished(-1) || find.exitCode() != 0)
        std::abort();
}

void BM_ScanMedium(benchmark::State &state)
{
    const QString medium = Medium().Path();
    for (auto _ : state) {
        QStringList entries;
        // The minimum and maximum start at opposite extremes so that ScanMedium can narrow them.
        int minReport = 10000, maxReport = 0;
        QDate minDate(9999, 12, 31), maxDate(2000, 1, 1);
        ScanMedium(medium, entries, &minReport, &maxReport, &minDate, &maxDate, [] {});
        if (entries.size() != ReportsOnMedium)
            std::abort();
        benchmark::DoNotOptimize(entries);
    }
}
BENCHMARK(BM_ScanMedium)->Unit(benchmark::kMillisecond);

void BM_FindReportFiles(benchmark::State &state)
{
    const QString medium = Medium().Path();
    for (auto _ : state) {
        QStringList files;
        FindReportFiles(medium, files, QDate(2000, 1, 1), QDate(9999, 12, 31), [] {});
        if (files.size() != ReportsOnMedium)
            std::abort();
        benchmark::DoNotOptimize(files);
    }
}
BENCHMARK(BM_FindReportFiles)->Unit(benchmark::kMillisecond);

// One month of the medium: the walk descends only into the folders the range covers.
void BM_FindReportFilesOneMonth(benchmark::State &state)
{
    const QString medium = Medium().Path();
    for (auto _ : state) {
        QStringList files;
        FindReportFiles(medium, files, QDate(2012, 3, 1), QDate(2012, 3, 31));
        benchmark::DoNotOptimize(files);
    }
}
BENCHMARK(BM_FindReportFilesOneMonth)->Unit(benchmark::kMillisecond);

// `find` listing every entry of the medium, the yardstick (its process start included).
void BM_FindListing(benchmark::State &state)
{
    const QString medium = Medium().Path();
    for (auto _ : state)
        RunFind({medium});
}
BENCHMARK(BM_FindListing)->Unit(benchmark::kMillisecond);

// What starting `find` costs by itself, to read the yardstick without it.
void BM_FindProcessStart(benchmark::State &state)
{
    // The empty folder sits beside the medium under the same temporary root, so it is removed
    // together with it.
    const QString empty = Medium().Root() + u"/empty"_s;
    QDir().mkpath(empty);
    for (auto _ : state)
        RunFind({empty});
}
BENCHMARK(BM_FindProcessStart)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
