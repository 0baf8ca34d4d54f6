/*
 * Returns the current local time through one clock instance shared by the whole process.
 */
#include "shared/Clock.h"

QDateTime TSystemClock::Now() const
{
    return QDateTime::currentDateTime();
}

const IClock &SystemClock()
{
    static const TSystemClock clock;
    return clock;
}
