#pragma once

#include <QtGlobal>

// SplitMix64: the same numbers on every platform and library, unlike the standard distributions.
class TPrintoutRandom
{
public:
    explicit TPrintoutRandom(quint64 seed) : fState(seed) {}

    quint64 Next();
    // A value from low to high, both included.
    qint64 Range(qint64 low, qint64 high);
    // True in `percent` cases of a hundred.
    bool Chance(int percent) { return Range(0, 99) < percent; }

private:
    quint64 fState;
};
