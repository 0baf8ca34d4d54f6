#include "reports/engine/ReportText.h"

#include <algorithm>
#include <array>
#include <cstring>

#include <QDir>
#include <QFile>

#include "reports/engine/LineScan.h"
#include "shared/AppError.h"
#include "shared/CodePage.h"
#include "shared/StoredFile.h"
#include "shared/TextReader.h"

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr qsizetype MarkerColumn = 42;      // 0-based index of column 43
constexpr qsizetype MarkerCompareChars = 10;
constexpr int TabStop = 8;
constexpr qsizetype BomProbeBytes = 4;
constexpr qsizetype ExpectedLineBytes = 40;
constexpr int ByteValues = 256;
// The daily report block with what follows it is a few KB; the first block nearly always holds it.
constexpr qint64 TailBlockBytes = 8 * 1024;

// Windows-1250 as a table, taken once from the shared code page.
const std::array<char16_t, ByteValues> &Cp1250Table()
{
    static const std::array<char16_t, ByteValues> table = [] {
        QByteArray all(ByteValues, Qt::Uninitialized);
        for (int b = 0; b < ByteValues; ++b)
            all[b] = static_cast<char>(b);
        const QString text = FromCp1250(all);
        std::array<char16_t, ByteValues> t{};
        for (int b = 0; b < ByteValues; ++b)
            t[static_cast<size_t>(b)] = text.at(b).unicode();
        return t;
    }();
    return table;
}

template <typename Char>
TMarker MarkerOfChars(const Char *rest, qsizetype n)
{
    const auto at = [rest](qsizetype k) { return static_cast<char16_t>(rest[k]); };
    if (n == 1)
        return at(0) == u'\t' ? TMarker::Start : at(0) == u' ' ? TMarker::Sale : TMarker::None;
    if (n != 2)
        return TMarker::None;
    const bool tab0 = at(0) == u'\t', tab1 = at(1) == u'\t';
    const bool sp0 = at(0) == u' ', sp1 = at(1) == u' ';
    if (tab0 && tab1)
        return TMarker::DailyReport;
    if (sp0 && sp1)
        return TMarker::Receipt;
    if (tab0 && sp1)
        return TMarker::End;
    if (sp0 && tab1)
        return TMarker::Number;
    return TMarker::None;
}

template <typename Char>
bool HasTabBefore(const Char *p, qsizetype n, qsizetype limit)
{
    const qsizetype k = std::min(n, limit);
    for (qsizetype i = 0; i < k; ++i) {
        if (static_cast<char16_t>(p[i]) == u'\t')
            return true;
    }
    return false;
}

// Line ends are CR LF, CR or LF; a line end at the very end starts no further line.
template <typename Char, typename Span>
void SplitScalar(const Char *data, qsizetype from, qsizetype n, qsizetype &start, std::vector<Span> &out)
{
    for (qsizetype p = from; p < n; ++p) {
        const auto c = static_cast<char16_t>(data[p]);
        if (c != u'\r' && c != u'\n')
            continue;
        if (p < start)
            continue;   // the LF of a CR LF already taken
        out.push_back(Span{start, p - start, TMarker::None, false});
        start = p + 1;
        if (c == u'\r' && p + 1 < n && static_cast<char16_t>(data[p + 1]) == u'\n')
            start = p + 2;
    }
}

// Splits data from the line that starts at from, noting the lines with a TAB in the printed
// columns on the way.
template <typename Span>
void SplitBytes(const char *data, qsizetype from, qsizetype n, std::vector<Span> &out)
{
    qsizetype start = from;
    qsizetype firstTab = -1;   // of the line that starts at start when not below it
    const auto tabbed = [&] { return firstTab >= start && firstTab - start < MarkerColumn; };
    ForEachLineByte(data, from, n, true, [&](qsizetype q) {
        if (q < start)
            return;   // the LF of a CR LF already taken
        if (data[q] == '\t') {
            if (firstTab < start)
                firstTab = q;
            return;
        }
        out.push_back(Span{start, q - start, TMarker::None, tabbed()});
        start = q + 1;
        if (data[q] == '\r' && q + 1 < n && data[q + 1] == '\n')
            start = q + 2;
    });
    if (start < n)
        out.push_back(Span{start, n - start, TMarker::None, tabbed()});
}

// The marker of stored bytes without a TAB in columns 1..42.
TMarker UntabbedMarker(QByteArrayView line)
{
    const qsizetype n = line.size() - MarkerColumn;
    return n < 1 || n > MarkerCompareChars ? TMarker::None : MarkerOfChars(line.data() + MarkerColumn, n);
}

// Where the first line that starts inside the bytes begins: after their first line end (CR LF,
// CR or LF; an LF first may close a CR before the bytes, and starts the next line either way).
// -1 when they hold no line end.
qsizetype FirstLineStart(QByteArrayView bytes)
{
    const qsizetype n = bytes.size();
    for (qsizetype q = 0; q < n; ++q) {
        const char c = bytes[q];
        if (c == '\n')
            return q + 1;
        if (c == '\r')
            return q + 1 < n && bytes[q + 1] == '\n' ? q + 2 : q + 1;
    }
    return -1;
}

} // namespace

TMarker StoredLineMarker(QByteArrayView line)
{
    // Every marker ends with a TAB or a space, and expanding TABs never changes a line's last
    // character otherwise: most lines are settled by it.
    if (line.isEmpty() || (line.back() != '\t' && line.back() != ' '))
        return TMarker::None;
    const qsizetype printed = std::min(line.size(), MarkerColumn);
    if (std::memchr(line.data(), '\t', static_cast<size_t>(printed)) == nullptr)
        return UntabbedMarker(line);
    const QString expanded = ExpandTabs(FromCp1250(line));
    return expanded.size() <= MarkerColumn ? TMarker::None : MarkerOf(QStringView(expanded).sliced(MarkerColumn));
}

TMarker MarkerOf(QStringView rest)
{
    return rest.size() > MarkerCompareChars ? TMarker::None : MarkerOfChars(rest.utf16(), rest.size());
}

QString ExpandTabs(const QString &line)
{
    qsizetype tab = line.indexOf(u'\t');
    if (tab < 0 || tab >= MarkerColumn)
        return line;
    QString out = line;
    while (tab >= 0 && tab < MarkerColumn) {
        const qsizetype column = tab + 1;
        const qsizetype spaces = column % TabStop == 0 ? 1 : TabStop + 1 - column % TabStop;
        out.replace(tab, 1, QString(spaces, u' '));
        tab = out.indexOf(u'\t', tab + spaces);
    }
    return out;
}

QStringView TrimBlanks(QStringView text)
{
    qsizetype b = 0, e = text.size();
    while (b < e && text[b].unicode() <= u' ')
        ++b;
    while (e > b && text[e - 1].unicode() <= u' ')
        --e;
    return text.sliced(b, e - b);
}

TReportText::TReportText(const QStringList &lines, const QString &fileName)
    : fFileName(fileName), fWideText(true)
{
    fSpans.reserve(static_cast<size_t>(lines.size()));
    for (const QString &line : lines) {
        fSpans.push_back(TSpan{fWide.size(), line.size(), TMarker::None, false});
        fWide += line;
    }
    Classify();
}

void TReportText::Reset(const QString &path)
{
    fFileName = path;
    fSpans.clear();
    fWide.clear();
    fWideText = false;
    fSkippedBytes = 0;
    fSkippedLines = 0;
}

void TReportText::Clear()
{
    Reset(QString());
    fBytes = QByteArray();
}

void TReportText::Load(const QString &path)
{
    LoadBytes(path);
    SplitWhole();
}

void TReportText::LoadTail(const QString &path)
{
    Reset(path);
    TStoredFile file(path, MaxReportFileBytes);
    const qint64 size = file.Size();
    char probe[BomProbeBytes] = {};
    const qint64 probed = size > TailBlockBytes ? file.ReadAt(0, probe, BomProbeBytes) : 0;
    if (probed > 0 && DetectTextEncoding(QByteArrayView(probe, probed)) == TTextEncoding::Cp1250) {
        for (qint64 block = TailBlockBytes; block < size; block *= 2) {
            const qint64 from = size - block;
            if (!ReadRange(file, from, size))
                break;
            if (SplitTailAfter(0, from))
                return;
        }
        fSpans.clear();
    }
    ReadWhole(file);
    SplitWhole();
}

void TReportText::LoadBytes(const QString &path)
{
    Reset(path);
    TStoredFile file(path, MaxReportFileBytes);
    ReadWhole(file);
}

bool TReportText::IsStoredCodePage() const
{
    return !fWideText
        && DetectTextEncoding(QByteArrayView(fBytes).first(std::min<qsizetype>(fBytes.size(), BomProbeBytes)))
        == TTextEncoding::Cp1250;
}

void TReportText::SplitTailOf(const TReportText &source)
{
    Reset(source.fFileName);
    fBytes = source.fBytes;
    const qsizetype size = fBytes.size();
    if (IsStoredCodePage()) {
        for (qsizetype block = TailBlockBytes; block < size; block *= 2) {
            if (SplitTailAfter(size - block, 0))
                return;
        }
        fSpans.clear();
    }
    SplitWhole();
}

void TReportText::SplitRangesOf(const TReportText &source, const std::vector<std::pair<qsizetype, qsizetype>> &ranges)
{
    Reset(source.fFileName);
    fBytes = source.fBytes;
    for (const auto &[from, to] : ranges)
        SplitBytes(fBytes.constData(), from, to, fSpans);
    Classify();
}

bool TReportText::SplitTailAfter(qsizetype at, qint64 bufferOffset)
{
    const qsizetype first = FirstLineStart(QByteArrayView(fBytes).sliced(at));
    if (first < 0)
        return false;
    fSpans.clear();
    fSpans.reserve(static_cast<size_t>((fBytes.size() - at - first) / ExpectedLineBytes + 1));
    SplitBytes(fBytes.constData(), at + first, fBytes.size(), fSpans);
    Classify();
    if (!HoldsDailyReport())
        return false;
    fSkippedBytes = bufferOffset + at + first;
    fSkippedLines = -1;
    return true;
}

bool TReportText::ReadRange(TStoredFile &file, qint64 from, qint64 size)
{
    fBytes.resize(size - from);
    return file.ReadAt(from, fBytes.data(), fBytes.size()) == fBytes.size();
}

bool TReportText::HoldsDailyReport() const
{
    return std::any_of(fSpans.crbegin(), fSpans.crend(), [](const TSpan &s) { return s.Marker == TMarker::DailyReport; });
}

void TReportText::ReadWhole(TStoredFile &file)
{
    // No more than the size found on opening, should the file grow meanwhile.
    fBytes.resize(file.Size());
    fBytes.resize(file.ReadAt(0, fBytes.data(), fBytes.size()));
}

void TReportText::SplitWhole()
{
    fSpans.clear();
    fWide.clear();
    fWideText = false;
    if (!IsStoredCodePage()) {
        fWide = DecodeStoredText(fBytes);
        fWideText = true;
        qsizetype start = 0;
        SplitScalar(fWide.utf16(), 0, fWide.size(), start, fSpans);
        if (start < fWide.size())
            fSpans.push_back(TSpan{start, fWide.size() - start, TMarker::None, false});
    } else {
        fSpans.reserve(static_cast<size_t>(fBytes.size() / ExpectedLineBytes));
        SplitBytes(fBytes.constData(), 0, fBytes.size(), fSpans);
    }
    Classify();
}

// Every line's marker is found once, so the readers may ask for it as often as they like.
void TReportText::Classify()
{
    if (!IsWide()) {
        // One rule for every line of a stored copy, the same one the search prefilter applies;
        // the split has noted the lines with a TAB in the printed columns.
        for (TSpan &s : fSpans) {
            const QByteArrayView line(fBytes.constData() + s.Start, s.Length);
            s.Marker = s.Tab ? StoredLineMarker(line) : UntabbedMarker(line);
        }
        return;
    }
    for (TSpan &s : fSpans) {
        s.Tab = HasTabBefore(fWide.utf16() + s.Start, s.Length, MarkerColumn);
        if (!s.Tab) {
            const qsizetype n = s.Length - MarkerColumn;
            s.Marker = n < 1 || n > MarkerCompareChars ? TMarker::None : MarkerOfChars(fWide.utf16() + s.Start + MarkerColumn, n);
        }
    }
    for (qsizetype i = 0; i < Count(); ++i) {
        TSpan &s = fSpans[static_cast<size_t>(i)];
        if (s.Tab) {
            const QString line = Line(i);
            s.Marker = line.size() <= MarkerColumn ? TMarker::None : MarkerOf(QStringView(line).sliced(MarkerColumn));
        }
    }
}

QString TReportText::Decoded(qsizetype i) const
{
    const TSpan &s = fSpans[static_cast<size_t>(i)];
    return IsWide() ? fWide.sliced(s.Start, s.Length)
                    : FromCp1250(QByteArrayView(fBytes.constData() + s.Start, s.Length));
}

QString TReportText::Line(qsizetype i) const
{
    return fSpans[static_cast<size_t>(i)].Tab ? ExpandTabs(Decoded(i)) : Decoded(i);
}

QStringView TReportText::LineView(qsizetype i, QString &scratch) const
{
    const TSpan &s = fSpans[static_cast<size_t>(i)];
    if (s.Tab) {
        scratch = Line(i);
        return scratch;
    }
    if (IsWide())
        return QStringView(fWide).sliced(s.Start, s.Length);
    const auto &table = Cp1250Table();
    scratch.resize(s.Length);
    char16_t *out = reinterpret_cast<char16_t *>(scratch.data());
    const auto *in = reinterpret_cast<const unsigned char *>(fBytes.constData() + s.Start);
    for (qsizetype k = 0; k < s.Length; ++k)
        out[k] = table[in[k]];
    return scratch;
}

bool TReportText::StartsWith(qsizetype i, char16_t ch) const
{
    const TSpan &s = fSpans[static_cast<size_t>(i)];
    if (s.Length == 0)
        return false;
    char16_t first = IsWide() ? fWide.at(s.Start).unicode()
                              : Cp1250Table()[static_cast<unsigned char>(fBytes[s.Start])];
    if (first == u'\t')
        first = u' ';
    return first == ch;
}

qsizetype TReportText::Length(qsizetype i) const
{
    return fSpans[static_cast<size_t>(i)].Tab ? Line(i).size() : fSpans[static_cast<size_t>(i)].Length;
}

QStringList TReportText::Lines() const
{
    QStringList lines;
    lines.reserve(Count());
    for (qsizetype i = 0; i < Count(); ++i)
        lines.append(Line(i));
    return lines;
}

qsizetype TReportText::LineNumber(qsizetype i) const
{
    if (fSkippedLines < 0) {
        // Only messages ask, so the part not held is read again just then.
        fSkippedLines = 0;
        QFile file(fFileName);
        if (file.open(QIODevice::ReadOnly)) {
            const QByteArray head = file.read(fSkippedBytes);
            std::vector<TSpan> spans;
            SplitBytes(head.constData(), 0, head.size(), spans);
            fSkippedLines = static_cast<qsizetype>(spans.size());
        }
    }
    return fSkippedLines + i + 1;
}

void LoadReportFile(const QString &path, QStringList &lines)
{
    TReportText text;
    text.Load(path);
    lines = text.Lines();
}
