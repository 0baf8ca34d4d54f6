#include "reports/engine/Receipts.h"

#include <algorithm>
#include <array>
#include <cstring>

#include <QByteArray>
#include <QHash>

#include "reports/engine/DailyReport.h"
#include "reports/engine/LineScan.h"
#include "shared/CodePage.h"

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr qsizetype NumberColumns = 6;
constexpr qsizetype ShortNumberColumns = 5;
constexpr qsizetype TimeFirstColumn = 35;
constexpr qsizetype TimeColumns = 8;
constexpr qsizetype DateColumns = 10;
constexpr qsizetype LetterColumn = 42;
constexpr qsizetype SaleValueEndColumn = 40;
constexpr char16_t Backspace = 8;
constexpr char16_t NumberSlash = u'/';
constexpr int DecimalBase = 10;

bool IsKeptNameChar(char16_t c)
{
    if ((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z'))
        return true;
    switch (c) {
    case Backspace: case u' ': case u',': case u'.': case u'/': case u'\\':
    case u'Ó': case u'Ą': case u'Ć': case u'Ę': case u'Ł': case u'Ń': case u'Ś': case u'Ź': case u'Ż':
        return true;
    default:
        return false;
    }
}

// The character of a column counted from 1, or NUL outside the line.
char16_t At(QStringView line, qsizetype column)
{
    return column >= 1 && column <= line.size() ? line[column - 1].unicode() : u'\0';
}

bool IsNumberChar(char16_t c)
{
    return (c >= u'0' && c <= u'9') || c == u',' || c == u'-';
}

QStringView Columns(QStringView line, qsizetype count)
{
    return line.first(std::min(count, line.size()));
}

// Columns 1..5 of a number line read as a decimal integer, 0 when they are not one: leading
// blanks and a sign may come before the digits, nothing may follow them.
int ShortReceiptNumber(QStringView line)
{
    QStringView text = Columns(line, ShortNumberColumns);
    while (!text.isEmpty() && text.front() == u' ')
        text = text.sliced(1);
    bool negative = false;
    if (!text.isEmpty() && (text.front() == u'-' || text.front() == u'+')) {
        negative = text.front() == u'-';
        text = text.sliced(1);
    }
    if (text.isEmpty())
        return 0;
    int n = 0;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return 0;
        n = n * DecimalBase + (c.unicode() - u'0');
    }
    return negative ? -n : n;
}

bool IsReceiptNumberLine(const TReportText &lines, qsizetype k)
{
    return lines.Marker(k) == TMarker::Number && !lines.StartsWith(k, u'#');
}

qsizetype FindEndForward(const TReportText &lines, qsizetype from)
{
    for (qsizetype k = from; k < lines.Count(); ++k) {
        if (lines.Marker(k) == TMarker::End)
            return k;
    }
    return -1;
}

// The nearest end line at or before from, not looking at line 0.
qsizetype FindEndBackward(const TReportText &lines, qsizetype from)
{
    for (qsizetype k = from; k >= 1; --k) {
        if (lines.Marker(k) == TMarker::End)
            return k;
    }
    return -1;
}

void ReadHeaderOf(const TReportText &lines, qsizetype &index, TParagon &header, bool details, QString &scratch);

// Hands the lines of each receipt whose number text is a key of target to add(first, last, value).
template <typename Value, typename Add>
void WalkWantedReceipts(const TReportText &lines, QHash<QString, Value> &target, const Add &add)
{
    TParagon header;
    QString scratch;
    for (qsizetype i = 0; i < lines.Count(); ++i) {
        if (lines.Marker(i) != TMarker::Start)
            continue;
        const qsizetype s = i;
        ReadHeaderOf(lines, i, header, false, scratch);
        const auto wanted = header.Paragon ? target.find(header.Numer) : target.end();
        if (wanted == target.end())
            continue;
        const qsizetype start = FindEndBackward(lines, s - 1) + 1;
        const qsizetype end = FindEndForward(lines, start);
        add(start, end >= 0 ? end : lines.Count() - 1, *wanted);
    }
}

// The UTF-8 form of each Windows-1250 byte: its length, then its bytes.
constexpr int ByteValues = 256;
using TUtf8Char = std::array<char, 4>;
const std::array<TUtf8Char, ByteValues> &Cp1250Utf8()
{
    static const std::array<TUtf8Char, ByteValues> table = [] {
        std::array<TUtf8Char, ByteValues> t{};
        for (int b = 0; b < ByteValues; ++b) {
            const QByteArray utf8 = FromCp1250(QByteArray(1, static_cast<char>(b))).toUtf8();
            t[static_cast<size_t>(b)][0] = static_cast<char>(utf8.size());
            std::copy(utf8.cbegin(), utf8.cend(), t[static_cast<size_t>(b)].begin() + 1);
        }
        return t;
    }();
    return table;
}

// Makes room at the end of out for a line of chars characters in UTF-8 and its line feed (trimmed
// by the caller), growing the buffer geometrically; gives where the line goes.
char *RoomForUtf8Line(QByteArray &out, qsizetype chars)
{
    constexpr qsizetype MostBytesPerChar = 3;
    const qsizetype before = out.size();
    const qsizetype most = before + MostBytesPerChar * chars + 1;
    if (out.capacity() < most)
        out.reserve(std::max(2 * out.capacity(), most));
    out.resize(most);
    return out.data() + before;
}

// Appends text and a line feed as UTF-8 without a string of its own (a receipt list of a whole
// medium is millions of lines); text with surrogates is left to QStringView::toUtf8.
void AppendUtf8Line(QStringView text, QByteArray &out)
{
    constexpr char16_t OneByte = 0x80, TwoBytes = 0x800;
    constexpr unsigned LowSix = 0x3F, Follow = 0x80, LeadTwo = 0xC0, LeadThree = 0xE0;
    const qsizetype before = out.size();
    char *p = RoomForUtf8Line(out, text.size());
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        if (c < OneByte) {
            *p++ = static_cast<char>(c);
        } else if (c < TwoBytes) {
            *p++ = static_cast<char>(LeadTwo | (c >> 6));
            *p++ = static_cast<char>(Follow | (c & LowSix));
        } else if (!QChar::isSurrogate(c)) {
            *p++ = static_cast<char>(LeadThree | (c >> 12));
            *p++ = static_cast<char>(Follow | ((c >> 6) & LowSix));
            *p++ = static_cast<char>(Follow | (c & LowSix));
        } else {
            out.truncate(before);
            out.append(text.toUtf8());
            out.append('\n');
            return;
        }
    }
    *p++ = '\n';
    out.truncate(p - out.constData());
}

// The same for a stored line of Windows-1250 bytes that needs no expanding, straight from its
// bytes.
void AppendStoredLineUtf8(QByteArrayView line, QByteArray &out)
{
    const auto &utf8 = Cp1250Utf8();
    char *p = RoomForUtf8Line(out, line.size());
    const char *in = line.data();
    const char *const end = in + line.size();
    const auto convert = [&](const char *upTo) {
        for (; in < upTo; ++in) {
            const TUtf8Char &u = utf8[static_cast<unsigned char>(*in)];
            p[0] = u[1];
            p[1] = u[2];   // beyond the character when it is shorter: written over next
            p[2] = u[3];
            p += u[0];
        }
    };
#ifdef PELVARO_SSE2
    // Sixteen bytes of plain ASCII at a time, as most of a receipt is.
    constexpr qsizetype Block = 16;
    while (end - in >= Block) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in));
        if (_mm_movemask_epi8(v) != 0) {
            convert(in + Block);
            continue;
        }
        _mm_storeu_si128(reinterpret_cast<__m128i *>(p), v);
        in += Block;
        p += Block;
    }
#endif
    convert(end);
    *p++ = '\n';
    out.truncate(p - out.constData());
}

} // namespace

char16_t PrinterNameChar(char16_t ch)
{
    constexpr char16_t Ascii = 0x80;
    const char16_t upper = ch < Ascii ? (ch >= u'a' && ch <= u'z' ? char16_t(ch - u'a' + u'A') : ch)
                                      : QChar::toUpper(ch);
    return upper != u' ' && IsKeptNameChar(upper) ? upper : char16_t(0);
}

QString NormalizePrinterName(const QString &text)
{
    // The kept characters all have a one-character upper-case form, so upper-casing each kept
    // character is upper-casing the result.
    QString form;
    form.reserve(text.size());
    for (const QChar ch : text) {
        if (const char16_t c = PrinterNameChar(ch.unicode()))
            form.append(QChar(c));
    }
    return form;
}

void ReadPrintoutHeader(const TReportText &lines, qsizetype &index, TParagon &header)
{
    QString scratch;
    ReadHeaderOf(lines, index, header, true, scratch);
}

void ReadPrintoutHeader(const TReportText &lines, qsizetype &index, TParagon &header, QString &scratch)
{
    ReadHeaderOf(lines, index, header, true, scratch);
}

namespace {

// ReadPrintoutHeader; without details only Paragon and Numer are read.
void ReadHeaderOf(const TReportText &lines, qsizetype &index, TParagon &header, bool details, QString &scratch)
{
    // A search reads every printout of a medium: reuse the record's strings where possible.
    const auto assign = [](QString &to, QStringView from) {
        if (to != from)
            to = from.toString();
    };
    const qsizetype s = index;
    if (details)
        assign(header.Data, Columns(lines.LineView(s, scratch), DateColumns));
    header.Paragon = false;
    for (qsizetype j = s + 1; j < lines.Count(); ++j) {
        switch (lines.Marker(j)) {
        case TMarker::Receipt:
            header.Paragon = true;
            break;
        case TMarker::Number: {
            const QStringView line = lines.LineView(j, scratch);
            if (details)
                assign(header.Godzina, line.mid(TimeFirstColumn - 1, TimeColumns));
            QStringView number = Columns(line, NumberColumns);
            if (number.size() == NumberColumns && number.back() == NumberSlash)
                number.chop(1);
            assign(header.Numer, number);
            break;
        }
        case TMarker::End:
            index = j;
            return;
        default:
            break;
        }
    }
}

} // namespace

TSaleLineParts SplitSaleLine(QStringView line)
{
    TSaleLineParts parts;
    parts.Letter = QChar(At(line, LetterColumn));
    qsizetype p = SaleValueEndColumn;
    const auto skip = [&](auto pred) {
        while (p > 1 && pred(At(line, p)))
            --p;
    };
    skip(IsNumberChar);
    skip([](char16_t c) { return c == u' '; });
    parts.Price = ParseAmount(line, p);
    skip(IsNumberChar);
    // The one separator between quantity and price. The steps above never pass column 1, so this
    // always moves: a price that starts in column 1 leaves no name columns.
    --p;
    skip(IsNumberChar);
    parts.NameColumns = std::min(p, line.size());
    return parts;
}

void ParseSaleLine(const TReportText &lines, qsizetype index, TPozParagonu &item)
{
    const QString line = lines.Line(index);
    const TSaleLineParts parts = SplitSaleLine(line);
    item.Stawka = parts.Letter;
    item.Cena = parts.Price;
    item.Nazwa = TrimBlanks(QStringView(line).first(parts.NameColumns)).toString();
    if (item.Nazwa.isEmpty() && index > 0)
        item.Nazwa = TrimBlanks(lines.Line(index - 1)).toString();
}

void FindReceiptNumberRange(const TReportText &lines, int &first, int &last)
{
    first = 0;
    last = 0;
    for (qsizetype k = lines.Count() - 2; k >= 0; --k) {
        if (!IsReceiptNumberLine(lines, k))
            continue;
        const int n = ShortReceiptNumber(lines.Line(k));
        if (last == 0)
            last = n;
        first = n;
    }
}

void ReceiptRangeToLines(const TReportText &lines, int &from, int &to)
{
    const int a = from, b = to;
    from = -1;
    to = -1;
    for (qsizetype k = lines.Count() - 2; k >= 0; --k) {
        if (!IsReceiptNumberLine(lines, k))
            continue;
        const int n = ShortReceiptNumber(lines.Line(k));
        if (n == b) {
            const qsizetype end = FindEndForward(lines, k);
            to = static_cast<int>(end >= 0 ? end : lines.Count() - 1);
        }
        if (n == a)
            from = static_cast<int>(FindEndBackward(lines, k) + 1);
    }
}

void CollectReceiptPrintout(const TReportText &lines, const QString &number, QStringList &target)
{
    QHash<QString, QStringList> one{{number, {}}};
    CollectReceiptPrintouts(lines, one);
    target += one.value(number);
}

void CollectReceiptPrintouts(const TReportText &lines, QHash<QString, QStringList> &target)
{
    WalkWantedReceipts(lines, target, [&lines](qsizetype first, qsizetype last, QStringList &to) {
        for (qsizetype k = first; k <= last; ++k)
            to.append(lines.Line(k));
    });
}

void CollectReceiptPrintoutsUtf8(const TReportText &lines, QHash<QString, QByteArray> &target)
{
    constexpr qsizetype PrintedColumns = 42;
    for (QByteArray &bytes : target)
        bytes = "\n";
    const bool stored = lines.IsStoredCodePage();
    QString scratch;
    WalkWantedReceipts(lines, target, [&](qsizetype first, qsizetype last, QByteArray &to) {
        // Room for the Polish letters of a receipt at once, instead of growing line by line.
        qsizetype bytes = 0;
        for (qsizetype k = first; k <= last; ++k)
            bytes += lines.ByteLength(k) + 1;
        to.reserve(to.size() + bytes + bytes / 4);
        for (qsizetype k = first; k <= last; ++k) {
            const QByteArrayView line = stored ? QByteArrayView(lines.Bytes()).sliced(lines.ByteStart(k), lines.ByteLength(k))
                                               : QByteArrayView();
            if (!stored || std::memchr(line.data(), '\t', static_cast<size_t>(std::min(line.size(), PrintedColumns)))) {
                AppendUtf8Line(lines.LineView(k, scratch), to);
                continue;
            }
            AppendStoredLineUtf8(line, to);
        }
    });
}
