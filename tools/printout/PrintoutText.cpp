/*
 * Formats money, tax rates and quantities as text with decimal commas, and lays out printout lines
 * that TLineWriter collects, ending each with CRLF.
 */
#include "printout/PrintoutText.h"

#include "printout/TervioPrintout.h"

using namespace Qt::Literals::StringLiterals;

namespace TervioText {

namespace {
constexpr qint64 Hundred = 100;
constexpr qint64 Thousand = 1000;
constexpr int FractionDigits = 2;
constexpr int QuantityFractionDigits = 3;
} // namespace

QString AmountText(qint64 hundredths)
{
    // The sign is handled apart so both parts stay positive: -1234 becomes -12,34 and 5 becomes
    // 0,05.
    const qint64 magnitude = hundredths < 0 ? -hundredths : hundredths;
    const QString text = QString::number(magnitude / Hundred) % u',' %
                         QString::number(magnitude % Hundred).rightJustified(FractionDigits, u'0');
    return hundredths < 0 ? u'-' + text : text;
}

QString RateText(qint64 rate)
{
    // Two special rate values print as a dash or as words instead of a percentage.
    if (rate == PtuRateUnused)
        return u"-"_s;
    if (rate == PtuRateExempt)
        return u"SP.ZW.PTU"_s;
    return AmountText(rate) % u'%';
}

QString QuantityText(qint64 thousandths)
{
    QString text = QString::number(thousandths / Thousand);
    const qint64 fraction = thousandths % Thousand;
    if (fraction == 0)
        return text;
    QString digits = QString::number(fraction).rightJustified(QuantityFractionDigits, u'0');
    // Trailing zeros are dropped: 1500 prints as 1,5, 1005 as 1,005 and 2000 as 2.
    while (digits.endsWith(u'0'))
        digits.chop(1);
    return text % u',' % digits;
}

QString Spread(const QString &left, const QString &right, int width)
{
    // At least one space separates the parts, even when together they exceed width.
    const qsizetype gap = qMax<qsizetype>(1, width - left.size() - right.size());
    return left % QString(gap, u' ') % right;
}

QString Center(const QString &text, int width)
{
    const qsizetype lead = qMax<qsizetype>(0, (width - text.size()) / 2);
    // Only leading spaces are added, and text wider than width gets none.
    return QString(lead, u' ') % text;
}

void TLineWriter::Plain(const QString &text)
{
    fText += text;
    fText += u"\r\n";
}

void TLineWriter::Marked(const QString &text, QStringView marker)
{
    // Text is padded or cut to PrintoutWidth, so the marker always lands in the same column.
    fText += text.leftJustified(PrintoutWidth, u' ', true);
    fText += marker;
    fText += u"\r\n";
}

} // namespace TervioText
