#include "reports/engine/SearchPrefilter.h"

#include <algorithm>
#include <optional>

#include <QChar>

#include "reports/engine/DailyReport.h"
#include "reports/engine/LineScan.h"
#include "reports/engine/ReportText.h"
#include "reports/engine/SearchPrefilterScan.h"
#include "reports/engine/SearchRun.h"
#include "shared/AppError.h"
#include "shared/CodePage.h"

namespace {

constexpr int ByteValues = 256;
constexpr char16_t Ascii = 0x80;
constexpr unsigned char SharpS = 0xDF;   // ß, upper-cased as "SS"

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
    // A few bytes of the pattern (the first two, the last, and the line end that closes it) are
    // tested many positions at a time; only the positions that pass them all are matched in full.
    std::vector<TPlacedTest> placed;
    const qsizetype size = static_cast<qsizetype>(fSets.size());
    const auto place = [&](qsizetype at, const TByteSet &set) {
        if (std::any_of(placed.cbegin(), placed.cend(), [at](const TPlacedTest &t) { return t.At == at; }))
            return;
        if (const std::optional<TByteTest> test = TByteTest::Of(set))
            placed.push_back({*test, at});
    };
    for (const qsizetype at : {qsizetype(0), qsizetype(1), size - 1}) {
        if (at >= 0 && at < size && placed.size() < MostPlacedTests)
            place(at, fSets[static_cast<size_t>(at)]);
    }
    if (fLineEnd && placed.size() < MostPlacedTests) {
        TByteSet ends;
        ends[static_cast<unsigned char>('\r')] = true;
        ends[static_cast<unsigned char>('\n')] = true;
        place(size, ends);
    }
    qsizetype p = 0;
    ScanPlacedTests(bytes.data(), p, bytes.size(), placed, [&](qsizetype at) {
        if (MatchesAt(bytes, at))
            found.push_back(at);
    });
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
