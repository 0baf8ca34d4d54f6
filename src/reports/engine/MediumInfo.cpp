/*
 * Builds the medium information text for one printer: a heading, then one row per label with its
 * date and report ranges and its sum in each currency, then a total per currency. Currencies are
 * gathered in first-seen order over all labels, which fixes the column order. A label without some
 * currency gets blanks in that column so later columns stay aligned.
 */
#include "reports/engine/MediumInfo.h"

#include "reports/engine/ReportFormat.h"
#include "shared/TDiskLabel_class.h"

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int NumberWidth = 6;
constexpr int ReportWidth = 9;
constexpr int CurrencyNameWidth = 14;
constexpr int SumWidth = 14;
constexpr int TotalWidth = 17;
// The width of the range columns, 6+3+10+3+10+3+9+3+9, so the sub-rule and the totals start under
// the first currency column.
constexpr int RangeColumns = 56;
// A 3-space gap plus a 14-wide sum: what a missing sum would have taken.
constexpr int MissingSumSpaces = 17;
// A 10-character date plus its 3-space gap, standing in for an end date that is not there.
constexpr int MissingDateSpaces = 13;
const QString Gap = u"   "_s;

QString Money(qint64 hundredths, int width)
{
    return HundredthsText(hundredths).rightJustified(width, u' ');
}

} // namespace

void MediumInfoReport(QStringList &lines, const TDiskLabelList &labels, const QString &device,
                      const QString &medium)
{
    lines = QStringList{u"Informacja o nośnikach"_s, u"Drukarka fiskalna: "_s + device,
                        u"Wybrany nośnik: "_s + medium, QString()};
    // With no labels there is no table at all, only the notice.
    if (labels.Count() == 0) {
        lines << u" !!! Brak informacji o nośnikach. !!!"_s;
        return;
    }
    QStringList currencies;
    QList<qint64> totals;
    for (const TDiskLabel &label : labels) {
        for (const TDiskSum &sum : label.DiskSums) {
            qsizetype ix = currencies.indexOf(sum.Currency);
            if (ix < 0) {
                ix = currencies.size();
                currencies << sum.Currency;
                totals << 0;
            }
            // Sums of the same currency from all labels add into one total.
            totals[ix] += sum.Sum;
        }
    }

    QString header = u"Nośnik   Data od      Data do      Raport od   Raport do"_s;
    QString rule = u"------   ----------   ----------   ---------   ---------"_s;
    QString subRule(RangeColumns, u' ');
    QString totalLine(RangeColumns, u' ');
    const QString currencyRule = Gap + QString(CurrencyNameWidth, u'-');
    for (qsizetype c = 0; c < currencies.size(); ++c) {
        header += Gap + currencies[c].leftJustified(CurrencyNameWidth, u' ');
        rule += currencyRule;
        subRule += currencyRule;
        // 17 is the gap plus the 14-wide sum, so each total lines up under its currency column.
        totalLine += Money(totals[c], TotalWidth);
    }
    lines << header << rule;

    for (const TDiskLabel &label : labels) {
        // A ReportTo below 1 means the label has no end yet: its end date and end report are left
        // blank at their widths.
        const bool hasEnd = label.ReportTo >= 1;
        QString row = QString::number(label.Number).rightJustified(NumberWidth, u' ') + Gap
            + DateText(label.ReportFromDate) + Gap
            + (hasEnd ? DateText(label.ReportToDate) + Gap : QString(MissingDateSpaces, u' '))
            + QString::number(label.ReportFrom).rightJustified(ReportWidth, u' ') + Gap
            + (hasEnd ? QString::number(label.ReportTo).rightJustified(ReportWidth, u' ')
                      : QString(ReportWidth, u' '));
        for (const QString &currency : currencies) {
            const int ix = label.ixOfCurrency(currency);
            // ixOfCurrency gives the label's own index for the currency, which can differ from the
            // column index c.
            row += ix >= 0 ? Gap + Money(label.DiskSums[ix].Sum, SumWidth) : QString(MissingSumSpaces, u' ');
        }
        lines << row;
    }
    lines << subRule << totalLine;
}
