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
