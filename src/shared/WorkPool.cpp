#include "shared/WorkPool.h"

#include <QByteArray>

int ReportWorkerCount()
{
    bool ok = false;
    const int given = qEnvironmentVariableIntValue("PELVARO_WORKERS", &ok);
    if (ok && given >= 1)
        return given;
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

int WorkRunLength(int count, int workers)
{
    // Sixteen runs per thread at least, and eight items at most in one.
    constexpr int RunsPerWorker = 16;
    constexpr int LongestRun = 8;
    return std::clamp(count / (std::max(workers, 1) * RunsPerWorker), 1, LongestRun);
}
