#include "archiver/app/ProcessPriority.h"

#include <QtGlobal>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <sys/resource.h>
#endif

namespace {
#ifndef Q_OS_WIN
constexpr int HighPriorityNice = -10;
#endif
}

void RaiseProcessPriority()
{
#ifdef Q_OS_WIN
    SetPriorityClass(GetCurrentProcess(), HIGH_PRIORITY_CLASS);
#else
    // Only a privileged process may lower its nice value; others stay where they are.
    if (getpriority(PRIO_PROCESS, 0) > HighPriorityNice)
        setpriority(PRIO_PROCESS, 0, HighPriorityNice);
#endif
}
