/*
 * Computes Adler-32 by summing the bytes in runs short enough that neither 32-bit sum can
 * overflow. Both sums are reduced modulo 65521 after each run.
 */
#include "shared/Checksum.h"

namespace {

constexpr quint32 AdlerBase = 65521;
// The most bytes that can be summed before the second sum may pass 2^32 (zlib's NMAX).
constexpr qsizetype AdlerMaxRun = 5552;
constexpr qsizetype AdlerUnroll = 16;
constexpr int AdlerHalfShift = 16;

} // namespace

quint32 Adler32(const void *data, qsizetype length)
{
    quint32 first = 1;
    quint32 second = 0;
    // A null pointer or a length of zero or less gives 1, the checksum of no bytes.
    if (data == nullptr || length <= 0)
        return first;
    const auto *p = static_cast<const uchar *>(data);
    while (length > 0) {
        qsizetype run = length < AdlerMaxRun ? length : AdlerMaxRun;
        length -= run;
        for (; run >= AdlerUnroll; run -= AdlerUnroll) {
#pragma GCC unroll 16
            for (qsizetype i = 0; i < AdlerUnroll; ++i) {
                first += p[i];
                second += first;
            }
            p += AdlerUnroll;
        }
        for (; run > 0; --run) {
            first += *p++;
            second += first;
        }
        first %= AdlerBase;
        second %= AdlerBase;
    }
    // Example: the single byte 0x61 gives first 0x62 and second 0x62, so the result is 0x00620062.
    return (second << AdlerHalfShift) | first;
}
