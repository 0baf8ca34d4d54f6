#include "reports/engine/SearchPrefilter.h"

#include <algorithm>
#include <array>
#include <optional>

#include <QChar>

#include "reports/engine/DailyReport.h"
#include "reports/engine/LineScan.h"
#include "reports/engine/ReportText.h"
#include "reports/engine/SearchRun.h"
#include "shared/AppError.h"
#include "shared/CodePage.h"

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
constexpr qsizetype VectorBlock = 16;

// A set of byte values tested 16 bytes at a time: a letter in both cases by its lower-case form
// (the case bit set first), or one or two values as they are.
struct TByteTest
{
    __m128i Mask, A, B;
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
            return TByteTest{_mm_set1_epi8(CaseBit), _mm_set1_epi8(values[1]), _mm_set1_epi8(values[1]), true};
        if (values.empty() || values.size() > 2)
            return std::nullopt;
        return TByteTest{_mm_setzero_si128(), _mm_set1_epi8(values.front()), _mm_set1_epi8(values.back()),
                         values.size() == 1};
    }

    // 0xFF in each byte of the 16 at p that is in the set.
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

// A test and the place in the pattern of the byte it tests.
struct TPlacedTest
{
    TByteTest Test;
    qsizetype At;
};

// Hands candidate(at) every position of data[p..end) whose bytes pass the N tests, 16 positions
// at a time while the farthest byte tested stands before end; p is left where the blocks end.
template <size_t N, bool Single, typename Candidate>
void ScanBlocks(const char *data, qsizetype &p, qsizetype end, const TPlacedTest *tests, const Candidate &candidate)
{
    std::array<TPlacedTest, N> t;
    std::copy(tests, tests + N, t.begin());
    qsizetype reach = 0;
    for (const TPlacedTest &test : t)
        reach = std::max(reach, test.At);
    // Spelled out: a loop here is not unrolled, and keeps the tests in memory.
    for (; p + VectorBlock + reach <= end; p += VectorBlock) {
        __m128i hit = t[0].Test.template Test<Single>(data + p + t[0].At);
        if constexpr (N > 1)
            hit = _mm_and_si128(hit, t[1].Test.template Test<Single>(data + p + t[1].At));
        if constexpr (N > 2)
            hit = _mm_and_si128(hit, t[2].Test.template Test<Single>(data + p + t[2].At));
        if constexpr (N > 3)
            hit = _mm_and_si128(hit, t[3].Test.template Test<Single>(data + p + t[3].At));
        unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(hit));
        while (mask != 0) {
            candidate(p + __builtin_ctz(mask));
            mask &= mask - 1;
        }
    }
}

template <size_t N, typename Candidate>
void ScanBlocks(const char *data, qsizetype &p, qsizetype end, const TPlacedTest *tests, const Candidate &candidate)
{
    if (std::all_of(tests, tests + N, [](const TPlacedTest &t) { return t.Test.Single; }))
        ScanBlocks<N, true>(data, p, end, tests, candidate);
    else
        ScanBlocks<N, false>(data, p, end, tests, candidate);
}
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
    switch (placed.size()) {
    case 1: ScanBlocks<1>(bytes.data(), p, bytes.size(), placed.data(), candidate); break;
    case 2: ScanBlocks<2>(bytes.data(), p, bytes.size(), placed.data(), candidate); break;
    case 3: ScanBlocks<3>(bytes.data(), p, bytes.size(), placed.data(), candidate); break;
    case MostVectorTests: ScanBlocks<MostVectorTests>(bytes.data(), p, bytes.size(), placed.data(), candidate); break;
    default: break;
    }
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
