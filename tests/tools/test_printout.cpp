/*
 * Checks the printout generator against StoredCopyReader, an independent reading of the stored
 * copy's columns. It reads the daily report block by position and every fiscal receipt with its
 * number, time and sale lines. It also checks the file's byte shape, determinism by seed, how
 * numbering runs on between days, growth to a target size, and medium labels loaded back through
 * TDiskLabel. The Mark constants are the whitespace markers after column 42 that MarkerOf reads
 * back; each printout begins with MarkStart and ends with MarkEnd.
 */
#include <gtest/gtest.h>

#include <QSet>

#include "printout/TervioPrintout.h"
#include "shared/Clock.h"
#include "shared/TDiskLabel_class.h"
#include "shared/TextReader.h"
#include "StoredCopyReader.h"

using namespace Qt::Literals::StringLiterals;
using namespace StoredCopy;

namespace {

// Each constant is compared with MarkerOf, which takes at most ten characters after column 42.
const QString MarkStart = u"\t"_s;
const QString MarkSale = u" "_s;
const QString MarkDailyReport = u"\t\t"_s;
const QString MarkReceipt = u"  "_s;
const QString MarkEnd = u"\t "_s;
const QString MarkNumber = u" \t"_s;

TDayCopy MakeDay(const TDayOptions &options, quint64 seed = 7)
{
    // A fresh generator per call, so the bytes depend only on the options and the seed.
    return TPrintoutGenerator(TPrinterIdentity{}, seed).MakeDay(options);
}

// A fixed date, report 12 and first receipt 120; all other options keep their defaults.
TDayOptions Day(int report = 12)
{
    TDayOptions options;
    options.Date = QDate(2012, 3, 5);
    options.ReportNumber = report;
    options.FirstReceiptNumber = 120;
    return options;
}

int LastMarked(const QStringList &lines, const QString &marker)
{
    // Scans from the end, so the last block carrying the marker is found.
    for (int i = int(lines.size()) - 1; i >= 0; --i) {
        if (MarkerOf(lines[i]) == marker)
            return i;
    }
    return -1;
}

struct TDayCase
{
    const char *name;
    bool ramCleared;
    int cancelled;
    bool overflow;
    bool currencyLine;
    TPtuRates rates;
};

// Lets gtest print a failing case by its name instead of its raw bytes.
void PrintTo(const TDayCase &c, std::ostream *os)
{
    *os << c.name;
}

class DailyReportBlock : public ::testing::TestWithParam<TDayCase> {};

// Reads the block by position from its first line, as the period reports do.
TEST_P(DailyReportBlock, ReadsBackAsTheDayWasSummed)
{
    const TDayCase &c = GetParam();
    TDayOptions options = Day();
    options.RamCleared = c.ramCleared;
    // Two RAM clears when the RAM was cleared, none otherwise.
    options.RamClearCount = c.ramCleared ? 2 : 0;
    options.Cancelled = c.cancelled;
    options.CancelledOverflow = c.overflow;
    options.CurrencyLine = c.currencyLine;
    options.Rates = c.rates;
    const TDayCopy day = MakeDay(options);
    const TDaySummary &s = day.Summary;
    const QStringList lines = ReadTextLines(day.Bytes);

    // b is the report's first marked line, and every offset below counts from it.
    const int b = LastMarked(lines, MarkDailyReport);
    ASSERT_GT(b, 0);
    // From line b+2, one line per letter holds its rate. Rates 10000 and 20000 are printed as "-"
    // and "SP.ZW.PTU".
    for (int l = 0; l < PtuLetterCount; ++l)
        EXPECT_EQ(RateOf(lines[b + 2 + l]), c.rates[l]) << lines[b + 2 + l].toStdString();
    EXPECT_EQ(Columns(lines[b + 10], 1, 10), u"05-03-2012"_s);
    // Line b+10 carries the date in columns 1..10 and the report number ending at column 42.
    EXPECT_EQ(AmountAt(lines[b + 10], TextWidth), 12);

    std::array<qint64, PtuLetterCount> sales{}, taxes{};
    int i = b + 12;
    // 'S' lines hold sales with the letter in column 19, and the 'K' lines after them hold taxes
    // with the letter in column 11. Amounts of the same letter are added.
    for (; lines[i].startsWith(u'S'); ++i)
        sales[lines[i][18].unicode() - u'A'] += AmountAt(lines[i], TextWidth);
    for (; lines[i].startsWith(u'K'); ++i)
        taxes[lines[i][10].unicode() - u'A'] += AmountAt(lines[i], TextWidth);
    EXPECT_EQ(sales, s.Netto);
    EXPECT_EQ(taxes, s.Ptu);
    // t is the first line after the tax lines, and t+1 holds the total.
    const int t = i;
    EXPECT_EQ(AmountAt(lines[t + 1], TextWidth), s.Total);
    int cLine = t + 2;
    // A 'P' line appears only with cancellations. It holds the count from column 23 and either the
    // cancelled value or, on overflow, an 'E' in column 42. It moves the receipt count down one
    // line.
    if (c.cancelled > 0) {
        ASSERT_TRUE(lines[t + 2].startsWith(u'P'));
        EXPECT_EQ(lines[t + 2].mid(22).section(u' ', 0, 0).toInt(), c.cancelled);
        if (c.overflow)
            EXPECT_EQ(lines[t + 2][TextWidth - 1], u'E');
        else
            EXPECT_EQ(AmountAt(lines[t + 2], TextWidth), s.CancelledValue);
        cLine = t + 3;
    } else {
        EXPECT_FALSE(lines[t + 2].startsWith(u'P'));
    }
    EXPECT_EQ(AmountAt(lines[cLine], TextWidth), s.ReceiptCount);
    // Two lines below the receipt count, ZEROWANIE appears exactly when the RAM was cleared.
    EXPECT_EQ(lines[cLine + 2].contains(u"ZEROWANIE"_s), c.ramCleared);

    int w = -1;
    // The currency block's 'W' line is searched from cLine+4. Its currency sits in columns 20..49,
    // and the entry is on the next line.
    for (int k = cLine + 4; k < lines.size() && w < 0; ++k) {
        if (lines[k].startsWith(u'W'))
            w = k;
    }
    if (c.currencyLine) {
        ASSERT_GT(w, 0);
        EXPECT_EQ(Columns(lines[w], 20, 49).trimmed(), u"PLN"_s);
        EXPECT_EQ(lines[w + 1].trimmed(), s.CurrencyEntry);
        EXPECT_FALSE(s.CurrencyEntry.isEmpty());
    } else {
        EXPECT_EQ(w, -1);
    }
    int hash = -1;
    for (int k = b; k < lines.size() && hash < 0; ++k) {
        if (lines[k].startsWith(u'#'))
            hash = k;
    }
    ASSERT_GT(hash, 0);
    // The '#' line must be the last but one, with the end marker on the last line.
    EXPECT_EQ(hash + 1, lines.size() - 1) << "the '#' line and the one after it close the file";
    EXPECT_EQ(MarkerOf(lines.last()), MarkEnd);
}

// Each case varies a feature against Plain. The last two use 10000 and 20000, which RateOf reads
// from "-" and "SP.ZW.PTU".
INSTANTIATE_TEST_SUITE_P(
    Variants, DailyReportBlock,
    ::testing::Values(
        TDayCase{"Plain", false, 0, false, true, DefaultPtuRates()},
        TDayCase{"CancelledAndRamCleared", true, 2, false, true, DefaultPtuRates()},
        TDayCase{"CancelledOverflow", false, 1, true, true, DefaultPtuRates()},
        TDayCase{"NoCurrencyLine", false, 0, false, false, DefaultPtuRates()},
        TDayCase{"EveryLetterInUse", false, 1, false, true, {2300, 700, 500, 0, 20000, 800, 2200}},
        TDayCase{"ExemptNowUnusedLetters", false, 0, false, true, {2300, 800, 500, 10000, 10000, 10000, 20000}}),
    [](const auto &info) { return std::string(info.param.name); });

// Walks the printouts as receipt browsing and search do, and compares every fiscal receipt and
// its sale lines with what was sold.
TEST(PrintoutGenerator, ReceiptsReadBackWithTheirNumbersTimesAndSaleLines)
{
    TDayOptions options = Day();
    options.Receipts = 40;
    options.Cancelled = 2;
    options.NonFiscal = 2;
    const TDayCopy day = MakeDay(options);
    const QStringList lines = ReadTextLines(day.Bytes);

    // The generator's record of the receipts in print order; the first is 120, as Day sets.
    QList<TReceiptSummary> expected = day.Summary.ReceiptsPrinted;
    ASSERT_EQ(expected.size(), 40);
    EXPECT_EQ(expected.first().Number, 120);
    int receipts = 0, others = 0, sawLongName = 0;
    for (int s = 0; s < lines.size(); ++s) {
        // Only printout starts are visited, and s jumps to each printout's end line once it has
        // been read.
        if (MarkerOf(lines[s]) != MarkStart)
            continue;
        EXPECT_EQ(Columns(lines[s], 1, 10), u"05-03-2012"_s);
        bool paragon = false;
        QString number, time;
        QList<int> sales;
        int e = s + 1;
        for (; e < lines.size() && MarkerOf(lines[e]) != MarkEnd; ++e) {
            const QString marker = MarkerOf(lines[e]);
            // A receipt marker anywhere inside the printout makes it a fiscal receipt.
            if (marker == MarkReceipt)
                paragon = true;
            if (marker == MarkSale)
                sales << e;
            if (marker == MarkNumber) {
                // The number is in the first six columns with a trailing '/' dropped, and the time
                // is in columns 35..42.
                number = lines[e].left(6);
                if (number.endsWith(u'/'))
                    number.chop(1);
                time = Columns(lines[e], 35, 42);
            }
        }
        ASSERT_LT(e, lines.size()) << "printout without an end line";
        if (!paragon) {
            ++others;
            // Printouts that are not receipts carry a number starting with '#'.
            EXPECT_TRUE(number.startsWith(u'#')) << number.toStdString();
            s = e;
            continue;
        }
        ASSERT_LT(receipts, expected.size());
        const TReceiptSummary &r = expected[receipts++];
        // Numbers print zero-padded to five digits, so 120 reads "00120".
        EXPECT_EQ(number, QString::number(r.Number).rightJustified(5, u'0'));
        EXPECT_EQ(time, r.Time);
        ASSERT_EQ(sales.size(), r.Items.size());
        for (int k = 0; k < sales.size(); ++k) {
            const TSaleLine sale = ReadSaleLine(lines, sales[k]);
            EXPECT_EQ(sale.Name, r.Items[k].Name);
            EXPECT_EQ(sale.Price, r.Items[k].UnitPrice);
            EXPECT_EQ(sale.Letter, r.Items[k].Letter);
            // A sale line starting with a space took its name from the line above. At least one
            // must occur so that path of ReadSaleLine is exercised.
            sawLongName += lines[sales[k]].startsWith(u' ') ? 1 : 0;
        }
        s = e;
    }
    EXPECT_EQ(receipts, 40);
    EXPECT_EQ(others, 2 + 2 + 1) << "cancelled, non-fiscal and the daily report";
    EXPECT_GT(sawLongName, 0) << "no sale line took its name from the line above";
}

TEST(PrintoutGenerator, LinesAreCodePageTextWithMarkersAfterColumn42)
{
    TDayOptions options = Day();
    options.Receipts = 30;
    const TDayCopy day = MakeDay(options);
    EXPECT_FALSE(day.Bytes.contains('\0'));
    EXPECT_TRUE(day.Bytes.endsWith("\r\n"));
    // A bare LF would push the LF count above the CR LF count.
    EXPECT_EQ(day.Bytes.count("\r\n"), day.Bytes.count('\n')) << "every line ends with CR LF";
    EXPECT_TRUE(day.Bytes.contains("\xA3\xA5" "CZNA NALE\xAF" "NO\x8C\xC6")) << "ŁĄCZNA NALEŻNOŚĆ in Windows-1250";

    const QStringList lines = ReadTextLines(day.Bytes);
    const QStringList markers = {MarkStart, MarkSale, MarkDailyReport, MarkReceipt, MarkEnd, MarkNumber};
    QSet<QString> seen;
    for (const QString &line : lines) {
        // Each line longer than 42 columns must carry one of the six markers, and all six must
        // occur in a 30-receipt day.
        if (line.size() > TextWidth) {
            EXPECT_TRUE(markers.contains(MarkerOf(line))) << line.toStdString();
            seen.insert(MarkerOf(line));
        }
    }
    EXPECT_EQ(seen.size(), markers.size());
    // Title lines: those above the first line longer than 42 columns.
    const QStringList title = lines.mid(0, day.Summary.TitleLines.size());
    EXPECT_EQ(title, day.Summary.TitleLines);
    EXPECT_GT(lines[title.size()].size(), TextWidth);
}

TEST(PrintoutGenerator, SameSeedGivesSameBytesAndAnotherSeedOther)
{
    TDayOptions options = Day();
    EXPECT_EQ(MakeDay(options, 1).Bytes, MakeDay(options, 1).Bytes);
    EXPECT_NE(MakeDay(options, 1).Bytes, MakeDay(options, 2).Bytes);
}

TEST(PrintoutGenerator, NextDayRunsOnDatesReportsAndReceipts)
{
    TPrintoutGenerator printer(TPrinterIdentity{}, 3);
    // Sets the next date, report number and receipt number, which NextDay then carries on from.
    printer.SetNext(QDate(2024, 12, 31), 41, 99990);
    TDayOptions options;
    options.Receipts = 8;
    const TDayCopy first = printer.NextDay(options);
    const TDayCopy second = printer.NextDay(options);
    // Report numbers rise by one per day, and the date moves on by one day across the year's end.
    EXPECT_EQ(first.Summary.ReportNumber, 41);
    EXPECT_EQ(second.Summary.ReportNumber, 42);
    EXPECT_EQ(second.Summary.Date, QDate(2025, 1, 1));
    // Receipt numbers have five digits and start again at 1 after 99999.
    EXPECT_EQ(first.Summary.LastReceipt, 99997);
    // With 8 receipts a day, the first day uses 99990..99997. The second uses 99998 and 99999,
    // then 1 to 6.
    EXPECT_EQ(second.Summary.FirstReceipt, 99998);
    EXPECT_EQ(second.Summary.LastReceipt, 6);
}

TEST(PrintoutGenerator, TargetSizeAddsReceiptsUntilReached)
{
    TDayOptions options = Day();
    options.Receipts = 0;
    // With no receipt count set, receipts are added until the bytes reach the target, and the size
    // must stay below the target plus 6000.
    options.TargetBytes = 60000;
    const TDayCopy day = MakeDay(options);
    EXPECT_GE(day.Bytes.size(), 60000);
    EXPECT_LT(day.Bytes.size(), 60000 + 6000);
    // Every receipt added is also recorded in the summary.
    EXPECT_EQ(day.Summary.ReceiptCount, day.Summary.ReceiptsPrinted.size());
}

TEST(MediumLabel, OpenLabelLoadsAsAnOpenMedium)
{
    TMediumLabelInfo info;
    info.Number = 7;
    info.UniqueNumber = u"ABC 12345678"_s;
    info.Nip = u"521-000-12-34"_s;
    info.ReportFrom = 1;
    info.ReportFromDate = QDate(2012, 3, 5);
    const TFixedClock clock(QDateTime(QDate(2013, 1, 1), QTime(12, 0)));
    TDiskLabel label;
    // The open label has four lines and is loaded against a fixed clock.
    label.LoadFromLines(ReadTextLines(MakeMediumLabel(info)), clock);
    EXPECT_EQ(ReadTextLines(MakeMediumLabel(info)).size(), 4);
    EXPECT_EQ(label.Number, 7);
    EXPECT_EQ(label.CashRegister, u"ABC 12345678"_s);
    EXPECT_EQ(label.NIP, u"521-000-12-34"_s);
    EXPECT_EQ(label.ReportFrom, 1);
    EXPECT_EQ(label.ReportFromDate, QDate(2012, 3, 5));
    EXPECT_FALSE(label.IsClosed());
    // ReportTo loads as 2200 although the info sets none.
    EXPECT_EQ(label.ReportTo, 2200);
}

TEST(MediumLabel, ClosedLabelLoadsWithTurnoversPerCurrencyAndRamCount)
{
    TMediumLabelInfo info;
    info.Number = 12;
    info.UniqueNumber = u"ABC 12345678"_s;
    info.Nip = u"521-000-12-34"_s;
    info.ReportFrom = 366;
    info.ReportFromDate = QDate(2012, 3, 5);
    info.Closed = true;
    info.ReportTo = 2200;
    info.ReportToDate = QDate(2019, 1, 31);
    info.CloseDateTime = QDateTime(QDate(2019, 1, 31), QTime(21, 30, 5));
    info.Turnovers = {{123456789, u"PLN"_s, 2300000}, {500, u"EUR"_s, 94}};
    info.RamClearCount = 11;
    const QByteArray bytes = MakeMediumLabel(info);
    // The medium number is written zero-padded to three digits, and the line ends in CR LF.
    EXPECT_TRUE(bytes.contains("Numer no\x9Cnika: 012\r\n"));

    TDiskLabel label;
    label.LoadFromLines(ReadTextLines(bytes));
    EXPECT_TRUE(label.IsClosed());
    EXPECT_EQ(label.ReportFrom, 366);
    EXPECT_EQ(label.ReportTo, 2200);
    EXPECT_EQ(label.ReportToDate, QDate(2019, 1, 31));
    EXPECT_EQ(label.CloseDiskDate, info.CloseDateTime);
    ASSERT_EQ(label.DiskSums.size(), 2);
    // Loaded currency codes are padded with spaces to ten characters.
    EXPECT_EQ(label.DiskSums[0].Currency, u"PLN       "_s);
    EXPECT_EQ(label.DiskSums[0].Sum, 123456789);
    EXPECT_EQ(label.DiskSums[1].Currency, u"EUR       "_s);
    EXPECT_EQ(label.DiskSums[1].Sum, 500);
    EXPECT_EQ(label.RAMClearCount, 11);
}

} // namespace
