#include "reports/engine/SearchPrefilter.h"

#include <algorithm>
#include <array>
#include <functional>
#include <optional>

#include <QChar>

#include "reports/engine/DailyReport.h"
#include "reports/engine/LineScan.h"
#include "reports/engine/ReportText.h"
#include "reports/engine/SearchRun.h"
#include "shared/AppError.h"
#include "shared/CodePage.h"

#if defined(PELVARO_SSE2) && defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>
#define PELVARO_AVX2 1
#define PELVARO_AVX2_FN __attribute__((target("avx2")))
#endif

namespace {

constexpr int ByteValues = 256;
constexpr char16_t Ascii = 0x80;
constexpr unsigned char SharpS = 0xDF;   // ß, upper-cased as "SS"
constexpr size_t MostVectorTests = 4;    // leading bytes the vector scan tests

// The character of each Windows-1250 byte.
const QString &Cp1250Chars()
{
    static const QString chars = [] {
        QByteArray all(ByteValues, Qt::Uninitialized);
        for (int b = 0; b < ByteValues; ++b)
            all[b] = static_cast<char>(b);
        return FromCp1250(all);
    }();
    return chars;
}

// The upper-case form of one character, as the name comparison makes it.
char16_t UpperOf(char16_t c)
{
    if (c < Ascii)
        return c >= u'a' && c <= u'z' ? char16_t(c - u'a' + u'A') : c;
    return QChar::toUpper(c);
}

bool IsLineEnd(char c)
{
    return c == '\r' || c == '\n';
}

#ifdef PELVARO_SSE2
// Inlined into each caller, so the wider scan is compiled for the instructions of its caller (and
// no 32-byte vector ever crosses a call: GCC's note on their passing does not apply).
#define PELVARO_INLINE inline __attribute__((always_inline))
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"

// A set of byte values tested 16 or 32 bytes at a time: a letter in both cases by its lower-case
// form (the case bit set first), or one or two values as they are.
struct TByteTest
{
    char Mask, A, B;
    bool Single;    // A alone decides (B is A)

    static std::optional<TByteTest> Of(const std::bitset<ByteValues> &set)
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
};

// A test and the place in the pattern of the byte it tests.
struct TPlacedTest
{
    TByteTest Test;
    qsizetype At;
};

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
    case MostVectorTests: ScanVectors<Isa, MostVectorTests>(data, p, end, tests.data(), candidate); break;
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

// Stepping over the lines of stored bytes by the splitting rules of the readers: a line ends at
// CR LF, CR or LF, and a line end at the very end starts no further line.
class TLines
{
public:
    explicit TLines(QByteArrayView bytes) : fBytes(bytes) {}

    qsizetype Size() const { return fBytes.size(); }

    qsizetype StartAt(qsizetype p) const { return LineStartBefore(fBytes.data(), p); }

    qsizetype EndOf(qsizetype start) const { return FindLineEnd(fBytes.data(), start, fBytes.size()); }

    // The start of the line after the one that ends at end; Size() when there is none.
    qsizetype NextAfter(qsizetype end) const
    {
        if (end >= fBytes.size())
            return fBytes.size();
        return fBytes[end] == '\r' && end + 1 < fBytes.size() && fBytes[end + 1] == '\n' ? end + 2 : end + 1;
    }

    // The end of the line before the one that starts at start (above 0).
    qsizetype EndBefore(qsizetype start) const
    {
        const qsizetype end = start - 1;
        return fBytes[end] == '\n' && end > 0 && fBytes[end - 1] == '\r' ? end - 1 : end;
    }

    TMarker Marker(qsizetype start, qsizetype end) const { return StoredLineMarker(fBytes.sliced(start, end - start)); }

private:
    QByteArrayView fBytes;
};

} // namespace

TBytePattern TBytePattern::Name(const QString &upperName)
{
    TBytePattern pattern;
    // Blanks of a line may come from an expanded TAB; every other character stands in the bytes.
    QStringView best;
    for (const QStringView part : QStringView(upperName).split(u' ', Qt::SkipEmptyParts)) {
        if (part.size() > best.size())
            best = part;
    }
    if (best.isEmpty())
        return pattern;
    const QString &chars = Cp1250Chars();
    for (const QChar wanted : best) {
        TByteSet set;
        for (int b = 0; b < ByteValues; ++b)
            set[static_cast<size_t>(b)] = UpperOf(chars.at(b).unicode()) == wanted.unicode();
        pattern.fSets.push_back(set);
    }
    // ß is upper-cased as "SS": only a part holding an S could match it without its bytes.
    pattern.fCheckLongUpper = best.contains(u'S');
    return pattern;
}

TBytePattern TBytePattern::SaleLetters(const QString &letters)
{
    TBytePattern pattern;
    TByteSet letterSet;
    const QString &chars = Cp1250Chars();
    for (int b = 0; b < ByteValues; ++b)
        letterSet[static_cast<size_t>(b)] = letters.contains(chars.at(b));
    TByteSet space;
    space[static_cast<unsigned char>(' ')] = true;
    pattern.fSets = {letterSet, space};
    pattern.fLineEnd = true;
    return pattern;
}

bool TBytePattern::Applies(QByteArrayView bytes) const
{
    return !fCheckLongUpper || !bytes.contains(static_cast<char>(SharpS));
}

bool TBytePattern::MatchesAt(QByteArrayView bytes, qsizetype at) const
{
    const qsizetype n = static_cast<qsizetype>(fSets.size());
    if (at + n > bytes.size())
        return false;
    for (qsizetype k = 0; k < n; ++k) {
        if (!fSets[static_cast<size_t>(k)][static_cast<unsigned char>(bytes[at + k])])
            return false;
    }
    return !fLineEnd || at + n == bytes.size() || IsLineEnd(bytes[at + n]);
}

std::vector<qsizetype> TBytePattern::FindAll(QByteArrayView bytes) const
{
    std::vector<qsizetype> found;
    if (fSets.empty())
        return found;
    qsizetype p = 0;
#ifdef PELVARO_SSE2
    // A few bytes of the pattern (the first two, the last, and the line end that closes it) are
    // tested 16 positions at a time; only the positions that pass them all are matched in full.
    std::vector<TPlacedTest> placed;
    const qsizetype size = static_cast<qsizetype>(fSets.size());
    const auto place = [&](qsizetype at, const TByteSet &set) {
        if (std::any_of(placed.cbegin(), placed.cend(), [at](const TPlacedTest &t) { return t.At == at; }))
            return;
        if (const std::optional<TByteTest> test = TByteTest::Of(set))
            placed.push_back({*test, at});
    };
    for (const qsizetype at : {qsizetype(0), qsizetype(1), size - 1}) {
        if (at >= 0 && at < size && placed.size() < MostVectorTests)
            place(at, fSets[static_cast<size_t>(at)]);
    }
    if (fLineEnd && placed.size() < MostVectorTests) {
        TByteSet ends;
        ends[static_cast<unsigned char>('\r')] = true;
        ends[static_cast<unsigned char>('\n')] = true;
        place(size, ends);
    }
    const auto candidate = [&](qsizetype at) {
        if (MatchesAt(bytes, at))
            found.push_back(at);
    };
#ifdef PELVARO_AVX2
    if (HasAvx2())
        ScanAvx2(bytes.data(), p, bytes.size(), placed, candidate);
#endif
    ScanVectors<TSse2>(bytes.data(), p, bytes.size(), placed, candidate);
#endif
    for (; p < bytes.size(); ++p) {
        if (MatchesAt(bytes, p))
            found.push_back(p);
    }
    return found;
}

std::vector<TByteRange> PrintoutsAround(QByteArrayView bytes, const std::vector<qsizetype> &offsets, bool *complete)
{
    const TLines lines(bytes);
    std::vector<TByteRange> ranges;
    *complete = true;
    qsizetype covered = 0;
    for (const qsizetype offset : offsets) {
        if (offset < covered)
            continue;
        const qsizetype line = lines.StartAt(offset);
        const qsizetype lineEnd = lines.EndOf(line);
        // Forward to the end line that closes the printout.
        bool number = false;
        qsizetype end = line, endEnd = lineEnd;
        TMarker marker = TMarker::None;
        while (end < lines.Size()) {
            marker = lines.Marker(end, endEnd);
            number = number || marker == TMarker::Number;
            if (marker == TMarker::End)
                break;
            end = lines.NextAfter(endEnd);
            endEnd = end < lines.Size() ? lines.EndOf(end) : end;
        }
        if (end >= lines.Size())
            break;   // no end line follows: no printout from here on is read
        const qsizetype after = lines.NextAfter(endEnd);
        if (end == line) {
            covered = after;   // an end line; the line after it lies outside any printout
            continue;
        }
        // Backward to the end line before: the first start line after it opens the printout.
        qsizetype start = -1, numberBack = -1;
        for (qsizetype k = line, kEnd = lineEnd;;) {
            marker = lines.Marker(k, kEnd);
            if (marker == TMarker::End && k != line)
                break;
            if (marker == TMarker::Start)
                start = k;
            if (marker == TMarker::Number && numberBack < 0)
                numberBack = k;
            if (k == 0)
                break;
            kEnd = lines.EndBefore(k);
            k = lines.StartAt(kEnd);
        }
        if (start < 0)
            continue;
        if (!number && numberBack < start)
            *complete = false;
        ranges.emplace_back(start, after);
        covered = after;
    }
    return ranges;
}

TSearchedCopy::TSearchedCopy(const TSalesSearchRequest &r, const QString &name)
    : fRequest(r), fName(r.ByPrinterName ? TBytePattern() : TBytePattern::Name(name.toUpper()))
{
}

TSearchText TSearchedCopy::Read(const QString &path)
{
    fHeader.Clear();
    fScan.Clear();
    fWhole.LoadBytes(path);
    fPartial = false;
    if (fWhole.IsStoredCodePage()) {
        fHeader.SplitTailOf(fWhole);
        const TBytePattern pattern = Pattern();
        if (pattern.Usable() && pattern.Applies(fWhole.Bytes())) {
            const std::vector<qsizetype> found = pattern.FindAll(fWhole.Bytes());
            if (fRequest.ShowReceipts && !found.empty()) {
                // A copy that lists receipts is read whole for them: walk it whole at once.
                fWhole.SplitWhole();
                MarkMayMatch(fWhole, found);
                return {fWhole, fWhole, &fMayMatch};
            }
            bool complete = false;
            const std::vector<TByteRange> printouts = PrintoutsAround(fWhole.Bytes(), found, &complete);
            if (complete) {
                fScan.SplitRangesOf(fWhole, printouts);
                MarkMayMatch(fScan, found);
                fPartial = true;
                return {fHeader, fScan, &fMayMatch};
            }
        }
    }
    fWhole.SplitWhole();
    return {fWhole, fWhole};
}

void TSearchedCopy::MarkMayMatch(const TReportText &text, const std::vector<qsizetype> &found)
{
    const qsizetype count = text.Count();
    fMayMatch.assign(static_cast<size_t>(count), false);
    auto at = found.cbegin();
    for (qsizetype i = 0; i < count && at != found.cend(); ++i) {
        const qsizetype start = text.ByteStart(i), end = start + text.ByteLength(i);
        while (at != found.cend() && *at < start)
            ++at;
        if (at == found.cend() || *at >= end)
            continue;
        fMayMatch[static_cast<size_t>(i)] = true;
        if (i + 1 < count)
            fMayMatch[static_cast<size_t>(i + 1)] = true;
    }
}

const TReportText &TSearchedCopy::Whole()
{
    if (fPartial) {
        fWhole.SplitWhole();
        fPartial = false;
    }
    return fWhole;
}

TBytePattern TSearchedCopy::Pattern() const
{
    switch (fRequest.Mode) {
    case TSearchMode::Name:
    case TSearchMode::NameSymbol:
    case TSearchMode::NameRate:
        return fName;
    case TSearchMode::Symbol: {
        const QString symbol = fRequest.Symbol.toUpper();
        return TBytePattern::SaleLetters(symbol.size() == 1 ? symbol : QString());
    }
    case TSearchMode::Rate:
        try {
            return TBytePattern::SaleLetters(LettersOfRate(ReadDailyReportHeader(fHeader), fRequest.Rate));
        } catch (const TAppError &) {
            // The search itself stops at the same block, after writing its title.
            return {};
        }
    }
    return {};
}
