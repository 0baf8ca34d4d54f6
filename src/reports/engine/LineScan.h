#pragma once

#include <QtGlobal>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define PELVARO_SSE2 1
#endif

// The one scan for the line ends (CR, LF) of a stored copy's bytes, 16 bytes at a time where the
// processor has the instructions; the readers split lines and the search prefilter walks them
// with it.

namespace LineScanDetail {

inline bool IsWanted(char c, bool tabs)
{
    return c == '\r' || c == '\n' || (tabs && c == '\t');
}

#ifdef PELVARO_SSE2
constexpr qsizetype Block = 16;

// Bit k is set when byte k of the 16 at p is CR or LF (or TAB, with tabs).
inline unsigned WantedMask(const char *p, bool tabs)
{
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
    __m128i hit = _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\r')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\n')));
    if (tabs)
        hit = _mm_or_si128(hit, _mm_cmpeq_epi8(v, _mm_set1_epi8('\t')));
    return static_cast<unsigned>(_mm_movemask_epi8(hit));
}
#endif

} // namespace LineScanDetail

// Calls at(q) for the offset q of every CR and LF of data[from..n), in order, and of every TAB
// too when tabs is set.
template <typename At>
void ForEachLineByte(const char *data, qsizetype from, qsizetype n, bool tabs, const At &at)
{
    qsizetype p = from;
#ifdef PELVARO_SSE2
    for (; p + LineScanDetail::Block <= n; p += LineScanDetail::Block) {
        unsigned mask = LineScanDetail::WantedMask(data + p, tabs);
        while (mask != 0) {
            at(p + __builtin_ctz(mask));
            mask &= mask - 1;
        }
    }
#endif
    for (; p < n; ++p) {
        if (LineScanDetail::IsWanted(data[p], tabs))
            at(p);
    }
}

// The offset of the first CR or LF of data[from..n); n when there is none.
inline qsizetype FindLineEnd(const char *data, qsizetype from, qsizetype n)
{
    qsizetype p = from;
#ifdef PELVARO_SSE2
    for (; p + LineScanDetail::Block <= n; p += LineScanDetail::Block) {
        if (const unsigned mask = LineScanDetail::WantedMask(data + p, false))
            return p + __builtin_ctz(mask);
    }
#endif
    while (p < n && !LineScanDetail::IsWanted(data[p], false))
        ++p;
    return p;
}

// The offset just after the last CR or LF of data[0..to): where the line that holds offset to
// starts; 0 when there is none.
inline qsizetype LineStartBefore(const char *data, qsizetype to)
{
    qsizetype p = to;
#ifdef PELVARO_SSE2
    constexpr int HighBit = 31;
    for (; p >= LineScanDetail::Block; p -= LineScanDetail::Block) {
        if (const unsigned mask = LineScanDetail::WantedMask(data + p - LineScanDetail::Block, false))
            return p - LineScanDetail::Block + (HighBit - __builtin_clz(mask)) + 1;
    }
#endif
    while (p > 0 && !LineScanDetail::IsWanted(data[p - 1], false))
        --p;
    return p;
}
