#pragma once

#include <bitset>
#include <functional>
#include <optional>
#include <vector>

#include <QtGlobal>

// The vector part of the search prefilter: a few bytes of a pattern tested against 16 or 32
// positions of stored bytes at once (32 on processors with AVX2, asked once at run time).

// A set of byte values such a test takes: a letter in both cases by its lower-case form (the case
// bit set first), or one or two values as they are.
struct TByteTest
{
    char Mask, A, B;
    bool Single;    // A alone decides (B is A)

    // Empty for a set the vectors cannot test (none, or more than two values).
    static std::optional<TByteTest> Of(const std::bitset<256> &set);
};

// A test and the place in the pattern of the byte it takes.
struct TPlacedTest
{
    TByteTest Test;
    qsizetype At;
};

inline constexpr size_t MostPlacedTests = 4;

// Hands candidate(at) every position of data[p..end) whose bytes pass all the tests (at most
// MostPlacedTests), many positions at a time while the farthest byte tested stands before end;
// p is left where the vectors end, and the caller tests the rest one by one (all of them where
// the processor has no vector instructions, or without tests).
void ScanPlacedTests(const char *data, qsizetype &p, qsizetype end, const std::vector<TPlacedTest> &tests,
                     const std::function<void(qsizetype)> &candidate);
