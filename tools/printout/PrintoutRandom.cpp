/*
 * Steps SplitMix64 and maps its output into inclusive ranges, so one seed always yields the same
 * sequence.
 */
#include "printout/PrintoutRandom.h"

quint64 TPrintoutRandom::Next()
{
    fState += 0x9E3779B97F4A7C15ULL;
    quint64 z = fState;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

qint64 TPrintoutRandom::Range(qint64 low, qint64 high)
{
    if (high <= low)
        return low;
    // Span counts both ends: Range(0, 99) gives 100 values.
    const quint64 span = static_cast<quint64>(high - low) + 1;
    return low + static_cast<qint64>(Next() % span);
}
