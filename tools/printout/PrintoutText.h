#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

// Line building of the printer's copies: 42 columns of text, then an optional marker.
namespace TervioText {

// Characters the printer stores from column 43 on.
inline constexpr auto MarkStart = u"\t";
inline constexpr auto MarkSale = u" ";
inline constexpr auto MarkDailyReport = u"\t\t";
inline constexpr auto MarkReceipt = u"  ";
inline constexpr auto MarkEnd = u"\t ";
inline constexpr auto MarkNumber = u" \t";

// "1234,56", "-5,00", "0,05".
QString AmountText(qint64 hundredths);
// "23,00%", "SP.ZW.PTU", "-".
QString RateText(qint64 rate);
// Quantity in thousandths: "2", "0,535", "1,5".
QString QuantityText(qint64 thousandths);

// left, then right aligned so that it ends in column `width`; one space at least between them.
QString Spread(const QString &left, const QString &right, int width);
QString Center(const QString &text, int width);

// Collects the lines of one copy; each line ends with CR LF.
class TLineWriter
{
public:
    void Plain(const QString &text);
    // Pads the text to 42 columns and appends the marker.
    void Marked(const QString &text, QStringView marker);

    const QString &Text() const { return fText; }
    qsizetype Size() const { return fText.size(); }

private:
    QString fText;
};

} // namespace TervioText
