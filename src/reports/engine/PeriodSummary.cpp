/*
 * Writes the closing summary of a periodic report or sub-period. The date and number ranges are
 * also written into the header's placeholder slots; sales and tax follow for each PTU letter as
 * flagged in the rates last printed, then totals, counts and the time line.
 */
#include "reports/engine/PeriodAssembly.h"

#include "reports/engine/ReportFormat.h"

using namespace Qt::Literals::StringLiterals;

namespace {
constexpr int RamCountWidth = 29;
constexpr int ReceiptCountWidth = 27;
constexpr int CurrencyWidth = 24;
constexpr int TimeWidth = 41;
constexpr qint32 RamClearLimit = 10;   // the printer allows fewer RAM clearings than this
} // namespace

void WriteSummary(QStringList &lines, bool isShort, const TStawkiPTU &previous, TReportSums &sums,
                  const QString &title, const QTime &now, qsizetype slotFrom)
{
    lines << QString() << CenterText(u"ŁĄCZNY RAPORT OKRESOWY"_s) << QString();

    const QString dates = CenterText(u"Od "_s + DateText(sums.RepFromDate) + u" do "_s + DateText(sums.RepToDate));
    // Replaces the header's dates slot, searched for from slotFrom on, and also appends the same
    // line here.
    ReplaceSlotLine(lines, SlotDates, dates, slotFrom);
    lines << dates;
    const QString numbers = CenterText(u"Nr rap.  Od "_s + QString::number(sums.RepFromWal) + u" do "_s
                                       + QString::number(sums.RepToWal));
    ReplaceSlotLine(lines, SlotNumbers, numbers, slotFrom);
    lines << numbers << DashLine();

    for (int l = 0; l < PtuLetters; ++l) {
        if (previous.Opod[l])
            lines << AmountLine(u"SPRZED. OPOD. PTU "_s + PtuLetter(l), sums.PTUSums[TaxedRow][l].Netto);
    }
    for (int l = 0; l < PtuLetters; ++l) {
        if (previous.Zwol[l])
            lines << AmountLine(u"SPRZED. ZWOL. PTU "_s + PtuLetter(l), sums.PTUSums[UntaxedRow][l].Netto);
    }
    for (int l = 0; l < PtuLetters; ++l) {
        const qint64 rate = previous.Stawka[l];
        // A letter's tax is printed when the letter was taxed, its rate changed, or its rate lies
        // between zero and RateUnused; "+" marks a changed rate.
        if (!(previous.Opod[l] || previous.Zmiana[l] || (rate > 0 && rate < RateUnused)))
            continue;
        const qint64 tax = sums.PTUSums[TaxedRow][l].PTU;
        lines << AmountLine(u"KWOTA PTU "_s + PtuLetter(l) + (previous.Zmiana[l] ? u"+"_s : QString()), tax);
        // Each printed tax is added to PTUSum, so the total below includes whatever PTUSum held on
        // entry.
        sums.PTUSum += tax;
    }
    lines << AmountLine(u"ŁĄCZNA KWOTA PTU"_s, sums.PTUSum);
    lines << AmountLine(u"ŁĄCZNA NALEŻNOŚĆ"_s, sums.ReportSum);
    // Label and padding make 42 characters: 13 + 29 here, 15 + 27 for receipts, 18 + 24 for the
    // currency and 1 + 41 for the time.
    if (sums.ZerRAM > 0)
        lines << u"ZEROWANIE RAM"_s + QString::number(sums.ZerRAM).rightJustified(RamCountWidth, u' ');
    if (sums.ParAnulLb > 0)
        lines << AmountLine(u"PARAGONÓW ANULOWANYCH "_s + QString::number(sums.ParAnulLb), sums.ParAnulWar);
    lines << u"ILOŚĆ PARAGONÓW"_s + QString::number(sums.ParLicba).rightJustified(ReceiptCountWidth, u' ');
    lines << u"WALUTA EWIDENCYJNA"_s + sums.Waluta.rightJustified(CurrencyWidth, u' ');
    lines << sums.ZapisWal;
    if (isShort)
        lines << CenterText(u"# NIEFISKALNY #"_s);
    lines << DashLine();
    // AllRAM is set by the caller from the medium's label before each summary.
    if (sums.AllRAM >= RamClearLimit)
        lines << u"      PRZEKROCZONO LIMIT ZEROWAŃ RAM"_s << DashLine();
    lines << u"#"_s + now.toString(u"hh:mm:ss"_s).rightJustified(TimeWidth, u' ');
    lines << QString() << CenterText(title) << BlockEndLine.toString() << QString();
}
