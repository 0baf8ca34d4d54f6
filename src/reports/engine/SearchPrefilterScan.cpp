#include "reports/engine/SearchPrefilterScan.h"

#include <algorithm>

#include "reports/engine/LineScan.h"

// The 32-byte scan is GCC's: it inlines the wider vectors into the one function compiled for AVX2,
// where clang refuses to pass them through the template that is not (the sanitizer and analysis
// builds then take the 16-byte scan, with the same results).
#if defined(PELVARO_SSE2) && defined(__GNUC__) && !defined(__clang__) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>
#define PELVARO_AVX2 1
#define PELVARO_AVX2_FN __attribute__((target("avx2")))
#endif

namespace {

constexpr int ByteValues = 256;

#ifdef PELVARO_SSE2
// Inlined into each caller, so the wider scan is compiled for the instructions of its caller (and
// no 32-byte vector ever crosses a call: GCC's note on their passing does not apply).
#define PELVARO_INLINE inline __attribute__((always_inline))
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"

// The scan of one vector width: Vector holds the comparands of one test and Test(p) gives 0xFF in
// each byte at p that passes it.
struct TSse2
{
    static constexpr qsizetype Width = 16;
    struct TVector
    {
        __m128i Mask, A, B;
        explicit TVector(const TByteTest &t)
            : Mask(_mm_set1_epi8(t.Mask)), A(_mm_set1_epi8(t.A)), B(_mm_set1_epi8(t.B))
        {
        }
        template <bool Single>
        __m128i Test(const char *p) const
        {
            const __m128i v = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p)), Mask);
            if constexpr (Single)
                return _mm_cmpeq_epi8(v, A);
            else
                return _mm_or_si128(_mm_cmpeq_epi8(v, A), _mm_cmpeq_epi8(v, B));
        }
    };
    static __m128i And(__m128i a, __m128i b) { return _mm_and_si128(a, b); }
    static unsigned Bits(__m128i v) { return static_cast<unsigned>(_mm_movemask_epi8(v)); }
};

// Hands candidate(at) every position of data[p..end) whose bytes pass the N tests, a vector of
// positions at a time while the farthest byte tested stands before end; p is left where the
// vectors end.
template <typename Isa, size_t N, bool Single, typename Candidate>
PELVARO_INLINE void ScanVectors(const char *data, qsizetype &p, qsizetype end, const TPlacedTest *tests,
                                const Candidate &candidate)
{
    using TVector = typename Isa::TVector;
    qsizetype reach = 0;
    for (size_t k = 0; k < N; ++k)
        reach = std::max(reach, tests[k].At);
    const TVector t0(tests[0].Test);
    const qsizetype at0 = tests[0].At;
    const TVector t1(tests[std::min<size_t>(1, N - 1)].Test);
    const qsizetype at1 = tests[std::min<size_t>(1, N - 1)].At;
    const TVector t2(tests[std::min<size_t>(2, N - 1)].Test);
    const qsizetype at2 = tests[std::min<size_t>(2, N - 1)].At;
    const TVector t3(tests[std::min<size_t>(3, N - 1)].Test);
    const qsizetype at3 = tests[std::min<size_t>(3, N - 1)].At;
    // Spelled out: a loop here is not unrolled, and keeps the tests in memory.
    for (; p + Isa::Width + reach <= end; p += Isa::Width) {
        auto hit = t0.template Test<Single>(data + p + at0);
        if constexpr (N > 1)
            hit = Isa::And(hit, t1.template Test<Single>(data + p + at1));
        if constexpr (N > 2)
            hit = Isa::And(hit, t2.template Test<Single>(data + p + at2));
        if constexpr (N > 3)
            hit = Isa::And(hit, t3.template Test<Single>(data + p + at3));
        unsigned mask = Isa::Bits(hit);
        while (mask != 0) {
            candidate(p + __builtin_ctz(mask));
            mask &= mask - 1;
        }
    }
}

template <typename Isa, size_t N, typename Candidate>
PELVARO_INLINE void ScanVectors(const char *data, qsizetype &p, qsizetype end, const TPlacedTest *tests,
                                const Candidate &candidate)
{
    if (std::all_of(tests, tests + N, [](const TPlacedTest &t) { return t.Test.Single; }))
        ScanVectors<Isa, N, true>(data, p, end, tests, candidate);
    else
        ScanVectors<Isa, N, false>(data, p, end, tests, candidate);
}

template <typename Isa, typename Candidate>
PELVARO_INLINE void ScanVectors(const char *data, qsizetype &p, qsizetype end, const std::vector<TPlacedTest> &tests,
                                const Candidate &candidate)
{
    switch (tests.size()) {
    case 1: ScanVectors<Isa, 1>(data, p, end, tests.data(), candidate); break;
    case 2: ScanVectors<Isa, 2>(data, p, end, tests.data(), candidate); break;
    case 3: ScanVectors<Isa, 3>(data, p, end, tests.data(), candidate); break;
    case MostPlacedTests: ScanVectors<Isa, MostPlacedTests>(data, p, end, tests.data(), candidate); break;
    default: break;
    }
}

#ifdef PELVARO_AVX2
// The same 32 bytes at a time, on processors that have AVX2 (asked once, at run time).
struct TAvx2
{
    static constexpr qsizetype Width = 32;
    struct TVector
    {
        __m256i Mask, A, B;
        PELVARO_AVX2_FN explicit TVector(const TByteTest &t)
            : Mask(_mm256_set1_epi8(t.Mask)), A(_mm256_set1_epi8(t.A)), B(_mm256_set1_epi8(t.B))
        {
        }
        template <bool Single>
        PELVARO_AVX2_FN __m256i Test(const char *p) const
        {
            const __m256i v = _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(p)), Mask);
            if constexpr (Single)
                return _mm256_cmpeq_epi8(v, A);
            else
                return _mm256_or_si256(_mm256_cmpeq_epi8(v, A), _mm256_cmpeq_epi8(v, B));
        }
    };
    PELVARO_AVX2_FN static __m256i And(__m256i a, __m256i b) { return _mm256_and_si256(a, b); }
    PELVARO_AVX2_FN static unsigned Bits(__m256i v) { return static_cast<unsigned>(_mm256_movemask_epi8(v)); }
};

bool HasAvx2()
{
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

PELVARO_AVX2_FN void ScanAvx2(const char *data, qsizetype &p, qsizetype end, const std::vector<TPlacedTest> &tests,
                              const std::function<void(qsizetype)> &candidate)
{
    ScanVectors<TAvx2>(data, p, end, tests, candidate);
}
#endif
#pragma GCC diagnostic pop
#endif

} // namespace

std::optional<TByteTest> TByteTest::Of(const std::bitset<ByteValues> &set)
{
    constexpr char CaseBit = 0x20;
    std::vector<char> values;
    for (int b = 0; b < ByteValues; ++b) {
        if (set[static_cast<size_t>(b)])
            values.push_back(static_cast<char>(b));
    }
    if (values.size() == 2 && values[0] >= 'A' && values[0] <= 'Z' && values[1] == (values[0] | CaseBit))
        return TByteTest{CaseBit, values[1], values[1], true};
    if (values.empty() || values.size() > 2)
        return std::nullopt;
    return TByteTest{0, values.front(), values.back(), values.size() == 1};
}

void ScanPlacedTests(const char *data, qsizetype &p, qsizetype end, const std::vector<TPlacedTest> &tests,
                     const std::function<void(qsizetype)> &candidate)
{
#ifdef PELVARO_SSE2
#ifdef PELVARO_AVX2
    if (HasAvx2())
        ScanAvx2(data, p, end, tests, candidate);
#endif
    ScanVectors<TSse2>(data, p, end, tests, candidate);
#else
    Q_UNUSED(data);
    Q_UNUSED(p);
    Q_UNUSED(end);
    Q_UNUSED(tests);
    Q_UNUSED(candidate);
#endif
}
