/*
 * Builds a fiscal-day copy that depends only on the seed and the options. TDayBuilder plans the
 * day's fiscal receipts, cancelled receipts and non-fiscal printouts in a random order. It writes
 * each one through Head, its body and Tail into one TLineWriter, then closes with the daily report
 * and converts the text to printer bytes. The per-letter totals in fGross and the TDaySummary fill
 * up as printouts are written, so DailyReport must come last. TPrintoutGenerator seeds each day
 * from its own seed, the date and the report number, and NextDay carries the date, report, receipt
 * and RAM-clearing counters from one day to the next.
 */
#include "printout/TervioPrintout.h"

#include <algorithm>

#include <QTime>

#include "printout/ItemCatalog.h"
#include "printout/PrintoutRandom.h"
#include "printout/PrintoutText.h"
#include "shared/CodePage.h"

using namespace Qt::Literals::StringLiterals;
using namespace TervioText;

namespace {

// So 2300 is 23,00 %; every real rate is below 10000, the value PtuRateUnused takes and IsTaxed
// tests against.
constexpr qint64 RateScale = 10000;        // rates are hundredths of a percent
constexpr qint64 QuantityScale = 1000;     // quantities are thousandths
// Stored as CancelledValue when the report prints the cancelled value as overflow.
constexpr qint64 OverflowAmount = -999999999;
constexpr int ReceiptNumberDigits = 5;
constexpr int PrintoutNumberDigits = 4;
constexpr int ReportNumberDigits = 4;
// Amounts are hundredths, so 1000 is ten units; Receipt rounds the cash paid up to the next
// multiple of it.
constexpr qint64 CashStep = 1000;          // customers pay in whole tens
constexpr qint64 CashMovementUnit = 1000;
constexpr int LastReceiptNumber = 99999;   // five digits, then the printer starts again at 1
// Sales run from 08:00:00 to 20:59:00; the daily report is printed after 21:00:00.
constexpr int OpeningSecond = 8 * 3600;
constexpr int ClosingSecond = 21 * 3600;
constexpr int LastSaleSecond = ClosingSecond - 60;
constexpr int SaleLineValueColumn = 40;    // the line value ends here; column 42 holds the letter
// Characters assumed per printout when TargetBytes decides how many printouts share the day's time
// span.
constexpr int AverageReceiptBytes = 700;
constexpr int NameIndent = 4;              // quantity column of a sale line whose name stands above
constexpr quint64 DaySeedMix = 0x2545F4914F6CDD1DULL;
constexpr quint64 ReportSeedMix = 0x9E3779B97F4A7C15ULL;

// Maps 'A'..'G' to 0..6; callers index arrays of PtuLetterCount with it, so the letter must be in
// that range.
int LetterIndex(QChar letter)
{
    return letter.unicode() - u'A';
}

QChar LetterAt(int index)
{
    return QChar(u'A' + index);
}

// Real rates run 0..9999, so a 0 % letter counts as taxed, while exempt and unused letters do not.
bool IsTaxed(qint64 rate)
{
    return rate < PtuRateUnused;
}

// Tax contained in a gross amount, rounded half up as the printer rounds.
qint64 TaxOf(qint64 gross, qint64 rate)
{
    // Exempt and unused letters, and zero or negative amounts, carry no tax.
    if (!IsTaxed(rate) || gross <= 0)
        return 0;
    // Computes gross × rate / (10000 + rate), adding half the divisor before dividing; gross 12300
    // at 2300 gives 56592300 / 24600 = 2300, i.e. 23,00.
    return (2 * gross * rate + (RateScale + rate)) / (2 * (RateScale + rate));
}

QString Rule()
{
    return QString(PrintoutWidth, u'-');
}

enum class TPrintoutKind { Receipt, Cancelled, NonFiscal };

// Holds one day's state; Build moves fSummary out, so one builder gives one copy.
class TDayBuilder
{
public:
    TDayBuilder(const TPrinterIdentity &printer, const TDayOptions &options, quint64 seed)
        : fPrinter(printer), fOptions(options), fRandom(seed)
    {
    }

    TDayCopy Build();

private:
    QStringList ShopLines() const;
    QString NextTime(int expectedPrintouts);
    void Head();
    void Tail(const QString &numberLeft, const QString &time);
    QList<TSaleItem> PickItems();
    void SaleLines(const QList<TSaleItem> &items);
    void Receipt(const QString &time);
    void Cancelled(const QString &time);
    void NonFiscal(const QString &time);
    void DailyReport(const QString &time);
    QString PrintoutNumber() const;

    // References to the caller's objects; they must outlive the builder, which MakeDay ensures by
    // building within one expression.
    const TPrinterIdentity &fPrinter;
    const TDayOptions &fOptions;
    TPrintoutRandom fRandom;
    TLineWriter fOut;
    TDaySummary fSummary;
    // Gross per letter summed over the day's fiscal receipts only; DailyReport prints and taxes
    // these totals.
    std::array<qint64, PtuLetterCount> fGross{};
    // Seconds since midnight of the latest printout; it only grows.
    int fSecond = OpeningSecond;
    int fPrintout = 0;
    // Number the next fiscal receipt takes; cancelled and non-fiscal printouts use none.
    int fNextReceipt = 1;
};

// Every line, the NIP line included, is centred to the paper width; the two built-in lines are
// used when the printer has none.
QStringList TDayBuilder::ShopLines() const
{
    QStringList lines = fPrinter.ShopLines;
    if (lines.isEmpty())
        lines = {u"Sklep Spożywczo-Przemysłowy „Pod Lipą”"_s, u"ul. Źródlana 7, 05-800 Pruszków"_s};
    lines << u"NIP "_s + fPrinter.Nip;
    for (QString &line : lines)
        line = Center(line, PrintoutWidth);
    return lines;
}

QString TDayBuilder::NextTime(int expectedPrintouts)
{
    // Average gap that fits expectedPrintouts between opening and the last sale second; with 22
    // printouts it is 46740 / 22 = 2124 s, and each step is drawn from 1 to 4248.
    const int average = (LastSaleSecond - OpeningSecond) / qMax(1, expectedPrintouts);
    // Clamping keeps late printouts at 20:59:00 at most, so several may share that time when more
    // printouts come than were expected.
    fSecond = std::min<int>(LastSaleSecond, fSecond + static_cast<int>(fRandom.Range(1, 2 * average)));
    return QTime::fromMSecsSinceStartOfDay(fSecond * 1000).toString(u"hh:mm:ss"_s);
}

QString TDayBuilder::PrintoutNumber() const
{
    return QString::number(fPrintout).rightJustified(PrintoutNumberDigits, u'0');
}

void TDayBuilder::Head()
{
    // Incremented before printing, so the day's first printout is 0001, and Tail prints the same
    // number.
    ++fPrintout;
    fOut.Marked(Spread(fOptions.Date.toString(u"dd-MM-yyyy"_s), u"nr wydr. "_s + PrintoutNumber(),
                       PrintoutWidth),
                MarkStart);
    for (const QString &line : ShopLines())
        fOut.Plain(line);
}

void TDayBuilder::Tail(const QString &numberLeft, const QString &time)
{
    // The time must stand in columns 35 to 42 whatever the cashier's name.
    const qsizetype room = PrintoutWidth - time.size() - 1;
    // room is 42 − 8 − 1 = 33, so a long cashier name is cut there instead of pushing the time
    // out, and Spread right-aligns the time.
    fOut.Marked(Spread(numberLeft.left(room), time, PrintoutWidth), MarkNumber);
    fOut.Marked(Center(fPrinter.UniqueNumber, PrintoutWidth), MarkEnd);
}

QList<TSaleItem> TDayBuilder::PickItems()
{
    // Only items whose letter has a rate in use this day can be sold.
    QList<const TCatalogItem *> offer;
    for (const TCatalogItem &item : ItemCatalog()) {
        if (fOptions.Rates[LetterIndex(QChar(item.Letter))] != PtuRateUnused)
            offer << &item;
    }
    // Each Chance is tried only when the previous ones failed, giving 1–2, 3–6, 7–15 or 16–40
    // items.
    const int size = fRandom.Chance(40)   ? int(fRandom.Range(1, 2))
                     : fRandom.Chance(70) ? int(fRandom.Range(3, 6))
                     : fRandom.Chance(90) ? int(fRandom.Range(7, 15))
                                          : int(fRandom.Range(16, 40));
    QList<TSaleItem> items;
    // The same catalogue item may be drawn twice; with an empty offer the list stays empty.
    for (int i = 0; i < size && !offer.isEmpty(); ++i) {
        const TCatalogItem &pick = *offer[fRandom.Range(0, offer.size() - 1)];
        TSaleItem item;
        item.Name = QString::fromUtf16(pick.Name);
        item.UnitPrice = pick.Price;
        item.Letter = QChar(pick.Letter);
        // Weighed goods get 100..2500 thousandths in steps of 5, i.e. 0,100 to 2,500; other goods
        // get 1 or a whole 2..6.
        item.Quantity1000 = pick.Weighed          ? fRandom.Range(20, 500) * 5
                            : fRandom.Chance(75) ? QuantityScale
                                                 : fRandom.Range(2, 6) * QuantityScale;
        // Rounded half up to hundredths: 535 × 1299 = 694965, plus 500, divided by 1000 gives 695,
        // printed 6,95.
        item.Value = (item.Quantity1000 * item.UnitPrice + QuantityScale / 2) / QuantityScale;
        items << item;
    }
    return items;
}

void TDayBuilder::SaleLines(const QList<TSaleItem> &items)
{
    for (const TSaleItem &item : items) {
        const QString amounts = QuantityText(item.Quantity1000) % u'*' % AmountText(item.UnitPrice);
        const QString value = AmountText(item.Value);
        QString left = item.Name % u' ' % amounts;
        // The value must end in column 40, so name, amounts, one space and value may take 40
        // columns at most.
        if (left.size() + 1 + value.size() > SaleLineValueColumn) {
            // Too long to share the line: the name stands alone above a line with a blank name.
            fOut.Plain(item.Name);
            left = QString(NameIndent, u' ') % amounts;
        }
        // Column 41 is a space and column 42 the letter, making the 42 columns before the marker.
        fOut.Marked(Spread(left, value, SaleLineValueColumn) % u' ' % item.Letter, MarkSale);
    }
}

void TDayBuilder::Receipt(const QString &time)
{
    TReceiptSummary receipt;
    receipt.Number = fNextReceipt;
    receipt.Time = time;
    receipt.Items = PickItems();
    // Wraps from 99999 back to 1.
    fNextReceipt = fNextReceipt >= LastReceiptNumber ? 1 : fNextReceipt + 1;

    Head();
    // Only the fiscal receipt's title carries MarkReceipt; Cancelled prints the same title
    // unmarked.
    fOut.Marked(Center(u"PARAGON FISKALNY"_s, PrintoutWidth), MarkReceipt);
    SaleLines(receipt.Items);
    std::array<qint64, PtuLetterCount> gross{};
    for (const TSaleItem &item : receipt.Items) {
        gross[LetterIndex(item.Letter)] += item.Value;
        receipt.Total += item.Value;
    }
    fOut.Plain(Rule());
    qint64 taxTotal = 0;
    for (int l = 0; l < PtuLetterCount; ++l) {
        // Letters without sales on this receipt print no lines.
        if (gross[l] == 0)
            continue;
        // Adds to the day totals, which DailyReport taxes as a whole, so the report's tax can
        // differ from the sum of receipt taxes by rounding.
        fGross[l] += gross[l];
        const qint64 rate = fOptions.Rates[l];
        if (IsTaxed(rate)) {
            fOut.Plain(Spread(u"SPRZEDAŻ OPODATKOWANA "_s + LetterAt(l), AmountText(gross[l]), PrintoutWidth));
            const qint64 tax = TaxOf(gross[l], rate);
            taxTotal += tax;
            fOut.Plain(Spread(u"PTU "_s + LetterAt(l) + u' ' + RateText(rate), AmountText(tax), PrintoutWidth));
        } else {
            fOut.Plain(Spread(u"SPRZEDAŻ ZWOLNIONA "_s + LetterAt(l), AmountText(gross[l]), PrintoutWidth));
        }
    }
    fOut.Plain(Spread(u"SUMA PTU"_s, AmountText(taxTotal), PrintoutWidth));
    fOut.Plain(Spread(u"SUMA "_s + fOptions.Currency, AmountText(receipt.Total), PrintoutWidth));
    if (fRandom.Chance(60)) {
        // The next whole ten strictly above the total: 23,45 gives 30,00 and change 6,55; an exact
        // 20,00 gives 30,00 and change 10,00.
        const qint64 paid = (receipt.Total / CashStep + 1) * CashStep;
        fOut.Plain(Spread(u"Gotówka"_s, AmountText(paid), PrintoutWidth));
        fOut.Plain(Spread(u"Reszta"_s, AmountText(paid - receipt.Total), PrintoutWidth));
    } else {
        fOut.Plain(Spread(u"Karta płatnicza"_s, AmountText(receipt.Total), PrintoutWidth));
    }
    const QString number = QString::number(receipt.Number).rightJustified(ReceiptNumberDigits, u'0');
    Tail(number % u'/' % PrintoutNumber() % u" Kasjer: " % fOptions.Cashier, time);

    fSummary.ReceiptCount += 1;
    // FirstReceipt stays 0 until the day's first receipt.
    if (fSummary.FirstReceipt == 0)
        fSummary.FirstReceipt = receipt.Number;
    fSummary.LastReceipt = receipt.Number;
    fSummary.ReceiptsPrinted << receipt;
}

void TDayBuilder::Cancelled(const QString &time)
{
    // Items are drawn as for a sale, but no receipt number is used and fGross is not touched; only
    // CancelledCount and CancelledValue grow.
    const QList<TSaleItem> items = PickItems();
    qint64 total = 0;
    for (const TSaleItem &item : items)
        total += item.Value;
    Head();
    fOut.Plain(Center(u"PARAGON FISKALNY"_s, PrintoutWidth));
    SaleLines(items);
    fOut.Plain(Rule());
    fOut.Plain(Center(u"PARAGON ANULOWANY"_s, PrintoutWidth));
    fOut.Plain(Spread(u"ANULOWANO"_s, AmountText(total), PrintoutWidth));
    Tail(u'#' % PrintoutNumber() % u" Kasjer: " % fOptions.Cashier, time);
    fSummary.CancelledCount += 1;
    fSummary.CancelledValue += total;
}

void TDayBuilder::NonFiscal(const QString &time)
{
    static const QStringList kinds = {u"WPŁATA DO KASY"_s, u"WYPŁATA Z KASY"_s, u"RAPORT KASJERA"_s};
    const QString &kind = kinds[fRandom.Range(0, kinds.size() - 1)];
    Head();
    fOut.Plain(Center(u"NIEFISKALNY"_s, PrintoutWidth));
    fOut.Plain(kind);
    // 1..500 units of 10,00, so 10,00 to 5000,00.
    fOut.Plain(Spread(u"Kwota:"_s, AmountText(fRandom.Range(1, 500) * CashMovementUnit), PrintoutWidth));
    fOut.Plain(u"Kasjer: "_s + fOptions.Cashier);
    fOut.Plain(Center(u"NIEFISKALNY"_s, PrintoutWidth));
    Tail(u'#' % PrintoutNumber(), time);
    fSummary.NonFiscalCount += 1;
}

void TDayBuilder::DailyReport(const QString &time)
{
    Head();
    fOut.Marked(Center(u"RAPORT FISKALNY DOBOWY"_s, PrintoutWidth), MarkDailyReport);
    fOut.Plain(Center(u"STAWKI PTU"_s, PrintoutWidth));
    for (int l = 0; l < PtuLetterCount; ++l) {
        // The rate ends in column 41; readers take columns 6 to 41.
        fOut.Plain(Spread(u"PTU "_s + LetterAt(l), RateText(fOptions.Rates[l]), PrintoutWidth - 1));
    }
    fOut.Plain(Rule());
    fOut.Plain(Spread(fOptions.Date.toString(u"dd-MM-yyyy"_s),
                      u"RAPORT NR "_s + QString::number(fOptions.ReportNumber).rightJustified(ReportNumberDigits, u'0'),
                      PrintoutWidth));
    fOut.Plain(Rule());

    fSummary.Rates = fOptions.Rates;
    // Unused letters are left out of the sales lines, while exempt ones print with fGross as their
    // amount.
    for (int l = 0; l < PtuLetterCount; ++l) {
        const qint64 rate = fOptions.Rates[l];
        if (rate == PtuRateUnused)
            continue;
        const QString caption = IsTaxed(rate) ? u"SPRZED. OPOD. PTU "_s : u"SPRZED. ZWOL. PTU "_s;
        fOut.Plain(Spread(caption + LetterAt(l), AmountText(fGross[l]), PrintoutWidth));
        // Netto takes the amount printed on the line, which is gross, tax included.
        fSummary.Netto[l] = fGross[l];
        fSummary.Total += fGross[l];
    }
    qint64 taxTotal = 0;
    // Tax is computed once on each letter's day gross, not summed from the receipts.
    for (int l = 0; l < PtuLetterCount; ++l) {
        if (!IsTaxed(fOptions.Rates[l]))
            continue;
        fSummary.Ptu[l] = TaxOf(fGross[l], fOptions.Rates[l]);
        taxTotal += fSummary.Ptu[l];
        fOut.Plain(Spread(u"KWOTA PTU "_s + LetterAt(l), AmountText(fSummary.Ptu[l]), PrintoutWidth));
    }
    fOut.Plain(Spread(u"ŁĄCZNA KWOTA PTU"_s, AmountText(taxTotal), PrintoutWidth));
    fOut.Plain(Spread(u"ŁĄCZNA NALEŻNOŚĆ"_s, AmountText(fSummary.Total), PrintoutWidth));
    if (fSummary.CancelledCount > 0) {
        // With CancelledOverflow the summary value becomes OverflowAmount, and the line prints the
        // word instead of an amount.
        if (fOptions.CancelledOverflow)
            fSummary.CancelledValue = OverflowAmount;
        // The count starts in column 23, right after the caption.
        const QString value = fOptions.CancelledOverflow ? u"PRZEPEŁNIENIE"_s
                                                         : AmountText(fSummary.CancelledValue);
        fOut.Plain(Spread(u"PARAGONÓW ANULOWANYCH "_s + QString::number(fSummary.CancelledCount), value,
                          PrintoutWidth));
    }
    fOut.Plain(Spread(u"ILOŚĆ PARAGONÓW"_s, QString::number(fSummary.ReceiptCount), PrintoutWidth));
    fOut.Plain(Spread(u"ILOŚĆ WYDRUKÓW NIEFISKALNYCH"_s, QString::number(fSummary.NonFiscalCount),
                      PrintoutWidth));
    fSummary.RamCleared = fOptions.RamCleared;
    // The caption says whether this report follows a clearing; the count is NextDay's running
    // total.
    fOut.Plain(Spread(fOptions.RamCleared ? u"ZEROWANIE RAM"_s : u"LICZNIK ZEROWAŃ RAM"_s,
                      QString::number(fOptions.RamClearCount), PrintoutWidth));
    fOut.Plain(Rule());
    if (fOptions.CurrencyLine) {
        // The entry line is built first so the summary can store the same text trimmed.
        const QString entry = Spread(u"ZMIANA WALUTY"_s, fOptions.CurrencyEntry, PrintoutWidth);
        fOut.Plain(Spread(u"WALUTA EWIDENCYJNA"_s, fOptions.Currency, PrintoutWidth));
        fOut.Plain(entry);
        fSummary.Currency = fOptions.Currency;
        fSummary.CurrencyEntry = entry.trimmed();
    }
    fOut.Plain(Rule());
    Tail(u'#' % PrintoutNumber(), time);
}

TDayCopy TDayBuilder::Build()
{
    fSummary.Date = fOptions.Date;
    fSummary.ReportNumber = fOptions.ReportNumber;
    fNextReceipt = fOptions.FirstReceiptNumber;
    // Written once above the first printout and kept for readers.
    fSummary.TitleLines = ShopLines();
    for (const QString &line : fSummary.TitleLines)
        fOut.Plain(line);

    QList<TPrintoutKind> plan;
    // Receipts first, then each cancelled and non-fiscal printout is inserted at a random
    // position, so receipts keep their order among themselves.
    plan.fill(TPrintoutKind::Receipt, fOptions.Receipts);
    for (int i = 0; i < fOptions.Cancelled; ++i)
        plan.insert(fRandom.Range(0, plan.size()), TPrintoutKind::Cancelled);
    for (int i = 0; i < fOptions.NonFiscal; ++i)
        plan.insert(fRandom.Range(0, plan.size()), TPrintoutKind::NonFiscal);

    // With a byte target, the time step assumes TargetBytes / 700 printouts (70000 gives 100), so
    // receipts added by the loop below still fall within the day.
    const int expected = std::max<int>(plan.size(), int(fOptions.TargetBytes / AverageReceiptBytes));
    for (const TPrintoutKind kind : std::as_const(plan)) {
        const QString time = NextTime(expected);
        switch (kind) {
        case TPrintoutKind::Receipt: Receipt(time); break;
        case TPrintoutKind::Cancelled: Cancelled(time); break;
        case TPrintoutKind::NonFiscal: NonFiscal(time); break;
        }
    }
    // Characters and bytes agree but for the few Polish letters; the margin covers the report.
    while (fOut.Size() < fOptions.TargetBytes)
        Receipt(NextTime(expected));

    // fSecond never passes 20:59:00, so the report time is 21:00:00 plus 60 to 900 seconds.
    fSecond = std::max(fSecond, ClosingSecond) + int(fRandom.Range(60, 900));
    DailyReport(QTime::fromMSecsSinceStartOfDay(fSecond * 1000).toString(u"hh:mm:ss"_s));

    TDayCopy copy;
    // The whole text, report included, goes to Windows-1250 in one step.
    copy.Bytes = ToPrinterBytes(fOut.Text());
    copy.Summary = std::move(fSummary);
    return copy;
}

} // namespace

// Hundredths of a percent for letters A to G, in order.
TPtuRates DefaultPtuRates()
{
    return {2300, 800, 500, 0, PtuRateExempt, PtuRateUnused, PtuRateUnused};
}

// The counters start at report 1 and receipt 1 until SetNext changes them.
TPrintoutGenerator::TPrintoutGenerator(TPrinterIdentity printer, quint64 seed)
    : fPrinter(std::move(printer)), fSeed(seed), fNextDate(2024, 1, 2)
{
}

TDayCopy TPrintoutGenerator::MakeDay(const TDayOptions &options) const
{
    // MakeDay is const and uses only the generator seed, the date and the report number, so a day
    // comes out the same whatever was made before.
    const quint64 daySeed = fSeed ^ (static_cast<quint64>(options.Date.toJulianDay()) * DaySeedMix) ^
                            (static_cast<quint64>(options.ReportNumber) * ReportSeedMix);
    return TDayBuilder(fPrinter, options, daySeed).Build();
}

TDayCopy TPrintoutGenerator::NextDay(TDayOptions options)
{
    // Counted before the day is built, so a clearing day's report already prints the new count.
    if (options.RamCleared)
        ++fRamClears;
    options.Date = fNextDate;
    options.ReportNumber = fNextReport;
    options.FirstReceiptNumber = fNextReceipt;
    options.RamClearCount = fRamClears;
    TDayCopy copy = MakeDay(options);
    fNextDate = fNextDate.addDays(1);
    fNextReport += 1;
    // A day without fiscal receipts leaves the next number as it was; otherwise the next number
    // follows the last printed one, wrapping at 99999.
    if (!copy.Summary.ReceiptsPrinted.isEmpty()) {
        const int last = copy.Summary.ReceiptsPrinted.last().Number;
        fNextReceipt = last >= LastReceiptNumber ? 1 : last + 1;
    }
    return copy;
}

// Replaces the running values without touching the RAM clearing count.
void TPrintoutGenerator::SetNext(QDate date, int reportNumber, int receiptNumber)
{
    fNextDate = date;
    fNextReport = reportNumber;
    fNextReceipt = receiptNumber;
}

QByteArray ToPrinterBytes(const QString &text)
{
    return ToCp1250(text);
}
