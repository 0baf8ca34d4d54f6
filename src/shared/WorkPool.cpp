/*
 * Sizes RunInOrder's work: how many threads, and how many items go in one run.
 */
#include "shared/WorkPool.h"

#include <QByteArray>

int ReportWorkerCount()
{
    bool ok = false;
    const int given = qEnvironmentVariableIntValue("PELVARO_WORKERS", &ok);
    if (ok && given >= 1)
        return given;
    // An unset, non-numeric or zero value falls back to the core count; hardware_concurrency may
    // report 0, hence the floor of 1.
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

int WorkRunLength(int count, int workers, int longestRun)
{
    // Sixteen runs per thread at least.
    constexpr int RunsPerWorker = 16;
    // 1000 items on 4 threads with longestRun 8: 1000/64 = 15, clamped to 8; 10 items give 0,
    // raised to 1.
    return std::clamp(count / (std::max(workers, 1) * RunsPerWorker), 1, std::max(longestRun, 1));
}
