/*
 * Reads values out of a stored-copy line by fixed 1-based columns: the marker after the 42-column
 * text, column ranges, and amounts read leftwards from their last character. It also reads the tax
 * rate field and a sale line's name, price and letter. At returns a null QChar outside the line,
 * which is not a number character, so every leftward scan stops at the line's edge.
 */
#include "StoredCopyReader.h"

using namespace Qt::Literals::StringLiterals;

namespace StoredCopy {

namespace {
constexpr int MarkerMaxLength = 10;
constexpr int RateFirstColumn = 6;
constexpr int RateLastColumn = 41;
constexpr int SaleValueColumn = 40;
constexpr int LetterColumn = 42;

QChar At(const QString &line, int column)
{
    // Columns before 1 or past the end give a null QChar.
    return column >= 1 && column <= line.size() ? line[column - 1] : QChar();
}

bool IsNumberChar(QChar ch)
{
    return ch.isDigit() || ch == u',' || ch == u'-';
}

QString TrimControls(const QString &text)
{
    // Strips characters up to U+0020 at both ends, so marker tabs and spaces never reach a name.
    qsizetype a = 0, b = text.size();
    while (a < b && text[a].unicode() <= u' ')
        ++a;
    while (b > a && text[b - 1].unicode() <= u' ')
        --b;
    return text.mid(a, b - a);
}
} // namespace

QString MarkerOf(const QString &line)
{
    return line.size() > TextWidth ? line.mid(TextWidth, MarkerMaxLength) : QString();
}

QString Columns(const QString &line, int from, int to)
{
    return line.mid(from - 1, to - from + 1);
}

qint64 AmountAt(const QString &line, int column)
{
    // A column past the end of the line gives 0.
    if (column > line.size())
        return 0;
    qint64 value = 0, weight = 1;
    // Reads right to left. For "12,34" ending at the column: 4, 3, then 2 and 1 at weights 100 and
    // 1000, giving 1234. A "-" negates the value read so far, so "-5" gives -5.
    for (int c = column; c >= 1 && IsNumberChar(At(line, c)); --c) {
        const QChar ch = At(line, c);
        if (ch == u'-') {
            value = -value;
        } else if (ch != u',') {
            value += ch.digitValue() * weight;
            weight *= 10;
        }
    }
    return value;
}

qint64 RateOf(const QString &line)
{
    const QString field = Columns(line, RateFirstColumn, RateLastColumn).trimmed();
    if (field == u"-"_s)
        return 10000;
    if (field.toUpper() == u"SP.ZW.PTU"_s)
        return 20000;
    // The column is the field's last but one, so its last character is skipped: "23,00%" gives
    // 2300.
    return AmountAt(field, int(field.size()) - 1);
}

TSaleLine ReadSaleLine(const QStringList &lines, int index)
{
    const QString &line = lines[index];
    TSaleLine sale;
    sale.Letter = At(line, LetterColumn);
    int p = SaleValueColumn;
    // Walks left over the value ending in column 40 and the spaces before it, landing on the
    // price's last character.
    while (p > 1 && IsNumberChar(At(line, p)))
        --p;
    while (p > 1 && At(line, p) == u' ')
        --p;
    sale.Price = AmountAt(line, p);
    // Past the price, one more character, then the number before it; what lies left of p is the
    // name.
    while (p > 1 && IsNumberChar(At(line, p)))
        --p;
    if (p >= 1)
        --p;
    while (p > 1 && IsNumberChar(At(line, p)))
        --p;
    sale.Name = TrimControls(line.left(p));
    // A blank name means the name was printed on the line above.
    if (sale.Name.isEmpty() && index > 0)
        sale.Name = TrimControls(lines[index - 1]);
    return sale;
}

} // namespace StoredCopy
