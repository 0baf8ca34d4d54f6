/*
 * Builds the text of a medium's label as lines ending in CRLF, the last one included, and converts
 * it with ToPrinterBytes. Every label gives the medium number, the unique number, the NIP and the
 * first report. Closed media also get the final report, the close time, a turnover and PTU pair
 * for each entry in Turnovers, and the RAM clear count.
 */
#include "printout/TervioPrintout.h"

#include "printout/PrintoutText.h"

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int DiskNumberDigits = 3;
constexpr int ReportNumberDigits = 4;
constexpr int TurnoverCaptionWidth = 22;   // the amount takes characters 23 to 36
constexpr int TurnoverAmountWidth = 14;
constexpr int CurrencyWidth = 10;          // characters 38 to 47

// Number 7 becomes 0007, followed by the date as dd-MM-yyyy; numbers above 9999 keep all their
// digits.
QString ReportLine(const QString &caption, int number, QDate date)
{
    return caption % QString::number(number).rightJustified(ReportNumberDigits, u'0') % u" z dnia " %
           date.toString(u"dd-MM-yyyy"_s);
}

} // namespace

QByteArray MakeMediumLabel(const TMediumLabelInfo &info)
{
    QStringList lines;
    lines << u"Numer nośnika: "_s + QString::number(info.Number).rightJustified(DiskNumberDigits, u'0');
    lines << u"Dane z drukarki o numerze unikatowym: "_s + info.UniqueNumber;
    lines << u"NIP użytkownika drukarki: "_s + info.Nip;
    lines << ReportLine(u"Raport początkowy: "_s, info.ReportFrom, info.ReportFromDate);
    if (info.Closed) {
        lines << ReportLine(u"Raport końcowy: "_s, info.ReportTo, info.ReportToDate);
        // Two spaces after the caption's colon, two between date and time.
        lines << u"Data zamknięcia nośnika:  "_s + info.CloseDateTime.toString(u"dd-MM-yyyy  hh:mm:ss"_s);
        for (const TLabelTurnover &turnover : info.Turnovers) {
            // Only the currency is cut to its width; a longer caption or amount pushes the columns
            // to the right.
            lines << u"Łączny obrót nośnika:"_s.leftJustified(TurnoverCaptionWidth) %
                         TervioText::AmountText(turnover.Amount).rightJustified(TurnoverAmountWidth) %
                         u' ' % turnover.Currency.leftJustified(CurrencyWidth, u' ', true);
            // The PTU line ends after the amount and carries no currency.
            lines << u"w tym PTU:"_s.leftJustified(TurnoverCaptionWidth) %
                         TervioText::AmountText(turnover.Ptu).rightJustified(TurnoverAmountWidth);
        }
        lines << u"Zerowań RAM:"_s + QString::number(info.RamClearCount);
    }
    return ToPrinterBytes(lines.join(u"\r\n"_s) + u"\r\n"_s);
}
