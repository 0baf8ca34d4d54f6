#include "reports/engine/SearchPrefilter.h"

#include <algorithm>

#include <QChar>

#include "reports/engine/DailyReport.h"
#include "reports/engine/ReportText.h"
#include "reports/engine/SearchRun.h"
#include "shared/AppError.h"
#include "shared/CodePage.h"

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define PELVARO_SSE2 1
#endif

namespace {

constexpr int ByteValues = 256;
constexpr char16_t Ascii = 0x80;
constexpr unsigned char SharpS = 0xDF;   // ß, upper-cased as "SS"
constexpr size_t MostAnchorBytes = 4;    // bytes the vector scan compares at once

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

// Stepping over the lines of stored bytes by the splitting rules of the readers: a line ends at
// CR LF, CR or LF, and a line end at the very end starts no further line.
class TLines
{
public:
    explicit TLines(QByteArrayView bytes) : fBytes(bytes) {}

    qsizetype Size() const { return fBytes.size(); }

    qsizetype StartAt(qsizetype p) const
    {
        while (p > 0 && !IsLineEnd(fBytes[p - 1]))
            --p;
        return p;
    }

    qsizetype EndOf(qsizetype start) const
    {
        const char *data = fBytes.data();
        const qsizetype n = fBytes.size();
        qsizetype p = start;
#ifdef PELVARO_SSE2
        constexpr qsizetype Block = 16;
        const __m128i cr = _mm_set1_epi8('\r');
        const __m128i lf = _mm_set1_epi8('\n');
        for (; p + Block <= n; p += Block) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + p));
            const unsigned mask = static_cast<unsigned>(
                _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf))));
            if (mask != 0)
                return p + __builtin_ctz(mask);
        }
#endif
        while (p < n && !IsLineEnd(data[p]))
            ++p;
        return p;
    }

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
    // The first two bytes are compared 16 positions at a time when each has few values.
    const auto valuesOf = [](const TByteSet &set) {
        std::vector<char> values;
        for (int b = 0; b < ByteValues; ++b) {
            if (set[static_cast<size_t>(b)])
                values.push_back(static_cast<char>(b));
        }
        return values;
    };
    const std::vector<char> first = valuesOf(fSets.front());
    if (first.empty())
        return found;
    const bool pair = fSets.size() > 1;
    const std::vector<char> second = pair ? valuesOf(fSets[1]) : first;
    qsizetype p = 0;
#ifdef PELVARO_SSE2
    if (first.size() <= MostAnchorBytes && !second.empty() && second.size() <= MostAnchorBytes) {
        constexpr qsizetype Block = 16;
        // Each set as four comparands, the last value repeated.
        struct TComparands
        {
            __m128i V[MostAnchorBytes];
        };
        const auto comparands = [](const std::vector<char> &values) {
            TComparands c{};
            for (size_t k = 0; k < MostAnchorBytes; ++k)
                c.V[k] = _mm_set1_epi8(values[std::min(k, values.size() - 1)]);
            return c;
        };
        const auto anyOf = [](const __m128i &v, const TComparands &c) {
            return _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, c.V[0]), _mm_cmpeq_epi8(v, c.V[1])),
                                _mm_or_si128(_mm_cmpeq_epi8(v, c.V[2]), _mm_cmpeq_epi8(v, c.V[3])));
        };
        const auto c0 = comparands(first), c1 = comparands(second);
        const qsizetype reach = pair ? 1 : 0;
        for (; p + Block + reach <= bytes.size(); p += Block) {
            const __m128i v0 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(bytes.data() + p));
            __m128i hit = anyOf(v0, c0);
            if (pair)
                hit = _mm_and_si128(hit, anyOf(_mm_loadu_si128(reinterpret_cast<const __m128i *>(bytes.data() + p + 1)), c1));
            unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(hit));
            while (mask != 0) {
                const qsizetype at = p + __builtin_ctz(mask);
                mask &= mask - 1;
                if (MatchesAt(bytes, at))
                    found.push_back(at);
            }
        }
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
            bool complete = false;
            const std::vector<TByteRange> printouts =
                PrintoutsAround(fWhole.Bytes(), pattern.FindAll(fWhole.Bytes()), &complete);
            if (complete) {
                fScan.SplitRangesOf(fWhole, printouts);
                fPartial = true;
                return {fHeader, fScan};
            }
        }
    }
    fWhole.SplitWhole();
    return {fWhole, fWhole};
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
