/*
 * Converts between printed forms and values: dates through the shared pattern, and signed amounts
 * in hundredths to and from decimal text. Exact DD-MM-YYYY text is read by hand and any other text
 * goes to Qt's parser. Amounts are parsed digit by digit, never through floating point.
 */
#include "shared/PrintedForms.h"

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr qint64 Hundred = 100;
constexpr int FractionDigits = 2;
constexpr int DecimalBase = 10;
constexpr qsizetype PrintedDateChars = 10;   // "DD-MM-YYYY"
// Digits of the whole part that keep any amount in 64 bits.
constexpr qsizetype MaxWholeDigits = 15;

bool IsDigit(QChar ch)
{
    return ch >= u'0' && ch <= u'9';
}

} // namespace

QString DateText(const QDate &date)
{
    return date.toString(PrintedDateFormat);
}

QDate ReadDateText(QStringView text)
{
    // The printer's own form, two thousand times in every report over a medium, is read by hand;
    // anything else goes to Qt's reader of the same form.
    const auto digit = [&text](qsizetype i) { return IsDigit(text[i]); };
    const auto number = [&text](qsizetype from, qsizetype count) {
        int value = 0;
        for (qsizetype i = from; i < from + count; ++i)
            value = value * DecimalBase + (text[i].unicode() - u'0');
        return value;
    };
    // All ten positions are checked before any digit is read, so the index lambdas stay in range.
    // An out-of-range day or month, such as 31 in February, gives QDate's invalid date rather than
    // a throw.
    if (text.size() == PrintedDateChars && text[2] == u'-' && text[5] == u'-' && digit(0) && digit(1) && digit(3)
        && digit(4) && digit(6) && digit(7) && digit(8) && digit(9))
        return QDate(number(6, 4), number(3, 2), number(0, 2));
    return QDate::fromString(text.toString(), PrintedDateFormat);
}

QString HundredthsText(qint64 hundredths, QChar separator)
{
    // Negating in unsigned arithmetic keeps the smallest qint64 from overflowing. Example: -150
    // gives abs 150, whole part 1 and fraction 50, so "-1,50". An input of 5 prints "0,05" once
    // the fraction is padded to two digits.
    const quint64 abs = hundredths < 0 ? 0 - static_cast<quint64>(hundredths) : static_cast<quint64>(hundredths);
    return (hundredths < 0 ? u"-"_s : QString()) + QString::number(abs / Hundred) + separator
        + QString::number(abs % Hundred, DecimalBase).rightJustified(FractionDigits, u'0');
}

std::optional<qint64> ReadHundredths(QStringView text)
{
    QStringView t = text.trimmed();
    bool negative = false;
    if (!t.isEmpty() && (t.front() == u'+' || t.front() == u'-')) {
        negative = t.front() == u'-';
        t = t.sliced(1);
    }
    // The text is split at whichever of the first '.' and the first ',' comes later. If both
    // appear, the earlier one stays in the whole part and fails the digit test.
    const qsizetype point = std::max(t.indexOf(u'.'), t.indexOf(u','));
    const QStringView whole = point < 0 ? t : t.first(point);
    const QStringView fraction = point < 0 ? QStringView() : t.sliced(point + 1);
    // Fifteen whole digits times one hundred stays far below the 64-bit limit. A lone sign or
    // point leaves both parts empty and is refused, while "5." and ",5" are accepted.
    if ((whole.isEmpty() && fraction.isEmpty()) || whole.size() > MaxWholeDigits)
        return std::nullopt;
    qint64 value = 0;
    for (const QChar ch : whole) {
        if (!IsDigit(ch))
            return std::nullopt;
        value = value * DecimalBase + (ch.unicode() - u'0');
    }
    // Missing fraction digits count as zeros, so "7" becomes 700 and "1234.5" becomes 123450.
    for (qsizetype i = 0; i < FractionDigits; ++i) {
        const QChar ch = i < fraction.size() ? fraction[i] : u'0';
        if (!IsDigit(ch))
            return std::nullopt;
        value = value * DecimalBase + (ch.unicode() - u'0');
    }
    // Further fraction digits round to the nearest hundredth, half away from zero.
    for (qsizetype i = FractionDigits; i < fraction.size(); ++i) {
        if (!IsDigit(fraction[i]))
            return std::nullopt;
    }
    // Only the third fraction digit decides. "1,005" gives 100, then 101, and with a minus sign
    // -101, because the sign is applied after rounding.
    if (fraction.size() > FractionDigits && fraction[FractionDigits] >= u'5')
        ++value;
    return negative ? -value : value;
}
