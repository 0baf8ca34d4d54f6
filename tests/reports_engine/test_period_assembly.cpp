/*
 * Tests the pieces that turn daily reports into a periodic one: amount text, centring and slot
 * replacement, and AddLoadedReport feeding a TPeriodState before WriteSummary closes the period.
 * RunPeriod starts from a fixed header, loads each fixture block in order as a TReportText, and
 * writes the summary at a fixed noon clock. The header's TAB-only lines are slots that the
 * assembly fills with the period's date and report ranges. The cases cover unchanged and changed
 * tax rates, a letter turning exempt, the RAM-clear and cancelled counters, a currency change
 * splitting the period, and the full form with its label.
 */
#include <gtest/gtest.h>

#include "Fixtures.h"
#include "reports/engine/DailyReport.h"
#include "reports/engine/PeriodAssembly.h"
#include "reports/engine/ReportFormat.h"
#include "shared/Clock.h"
#include "shared/TDiskLabel_class.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// Printed lines are 42 columns wide, as the centring and the rules show.
const QString Dashes(42, u'-');

struct TAmountTextCase
{
    qint64 amount;
    const char16_t *text;
};

class AmountTextTest : public ::testing::TestWithParam<TAmountTextCase> {};

// Amounts are integer hundredths, so 123456 prints as 1234,56 and -5 as -0,05; the AmountOverflow
// value prints as a word instead of a number.
TEST_P(AmountTextTest, UsesDecimalCommaAndOverflowWord)
{
    EXPECT_EQ(AmountText(GetParam().amount), QString::fromUtf16(GetParam().text));
}

INSTANTIATE_TEST_SUITE_P(Table, AmountTextTest, ::testing::Values(
    TAmountTextCase{123456, u"1234,56"}, TAmountTextCase{5, u"0,05"}, TAmountTextCase{-150, u"-1,50"},
    TAmountTextCase{0, u"0,00"}, TAmountTextCase{-5, u"-0,05"}, TAmountTextCase{AmountOverflow, u"PRZEPEŁNIENIE"}));

TEST(ReportFormat, CenterAmountLineAndSlots)
{
    // Centring in 42 columns: (42 − 12) / 2 = 15 leading blanks. A text longer than the line is
    // left as it is.
    EXPECT_EQ(CenterText(u"ABC 12345678"_s), QString(15, u' ') + u"ABC 12345678"_s);
    EXPECT_EQ(CenterText(QString(50, u'x')), QString(50, u'x'));
    EXPECT_EQ(AmountLine(u"ŁĄCZNA NALEŻNOŚĆ"_s, 18000), Fx::Right(u"ŁĄCZNA NALEŻNOŚĆ"_s, u"180,00"_s));
    // When the label is too long for both to fit, the amount follows it with no padding.
    EXPECT_EQ(AmountLine(QString(40, u'x'), 123456), QString(40, u'x') + u"1234,56"_s);

    // Only TAB-only lines are slots, and the kind of slot depends on the number of TABs. A filled
    // slot no longer matches, so replacing a slot kind that is not left changes nothing.
    QStringList lines{u"\t"_s, u"A"_s, u"\t\t"_s, u"\t"_s};
    ReplaceSlotLine(lines, SlotNumbers, u"N"_s);       // line 0 never counts
    EXPECT_EQ(lines, (QStringList{u"\t"_s, u"A"_s, u"N"_s, u"\t"_s}));
    ReplaceSlotLine(lines, SlotDates, u"D"_s);
    EXPECT_EQ(lines[2], u"N"_s) << "no dates slot left: nothing happens";
}

// Rates, currency and counters keep the Fx::TBlock defaults unless a test sets them afterwards.
Fx::TBlock Day(int number, const QString &date, std::vector<Fx::TSale> sales, std::vector<Fx::TSale> taxes,
               const QString &total, int receipts)
{
    Fx::TBlock b;
    b.Number = number;
    b.Date = date;
    b.Sales = std::move(sales);
    b.Taxes = std::move(taxes);
    b.Total = total;
    b.Receipts = receipts;
    return b;
}

const QStringList Header{u"SKLEP\t"_s, u"20-03-2024"_s, Dashes, u"HEADER"_s, u"\t\t"_s, u"\t"_s, Dashes + u"\t"_s};

struct TRun
{
    QStringList lines;
    TPeriodState state;
    // Set when AddLoadedReport refuses a report for its currency; the lines then stop there, with
    // no summary.
    bool refused = false;
};

TRun RunPeriod(const std::vector<Fx::TBlock> &blocks, TAssemblyOptions options, int allRam = 0,
               const TDiskLabel *label = nullptr)
{
    TRun run;
    run.lines = Header;
    run.state.BeginPeriod();
    run.state.Label = label;
    options.Title = u"ABC 12345678"_s;
    // Static so that the pointer stored in options stays valid for the whole run; every summary
    // therefore prints 12:00:00.
    static const TFixedClock noon(QDateTime(QDate(2024, 3, 31), QTime(12, 0, 0)));
    options.Clock = &noon;
    // Used by the assembly when it starts a new sub-period, which then repeats the same header
    // lines.
    options.AppendHeader = [](QStringList &l) { l += Header; };
    for (const Fx::TBlock &b : blocks) {
        const TReportText text(Fx::Block(b));
        if (AddLoadedReport(text, ReadDailyReportHeader(text), run.state, run.lines, options)
            == TAddResult::CurrencyRefused) {
            run.refused = true;
            return run;
        }
    }
    // The caller's RAM-clear count is set only after all reports are added, so it reaches the
    // final summary alone.
    run.state.Sums.AllRAM = allRam;
    WriteSummary(run.lines, options.Short, run.state.Previous, run.state.Sums, options.Title, noon.Now().time(),
                 run.state.SlotSearchFrom);
    return run;
}

TAssemblyOptions Short()
{
    TAssemblyOptions o;
    o.Short = true;
    return o;
}

// The rates table of a block as AddReportFile inserts it.
QStringList RatesTable(const Fx::TBlock &b)
{
    return Fx::Block(b).mid(1, 8) + QStringList{Dashes + u"\t"_s};
}

TEST(PeriodAssembly, UnchangedRatesGiveOneRatesTableAndTaxLinesOfPercentageLetters)
{
    const Fx::TBlock d1 = Day(45, u"15-03-2024"_s, {{u'A', u"100,00"_s}, {u'B', u"50,00"_s}},
                              {{u'A', u"18,70"_s}, {u'B', u"3,70"_s}}, u"150,00"_s, 10);
    const Fx::TBlock d2 = Day(46, u"16-03-2024"_s, {{u'A', u"10,00"_s}, {u'C', u"20,00"_s}, {u'D', u"4,00"_s}},
                              {{u'A', u"1,87"_s}, {u'C', u"0,95"_s}}, u"34,00"_s, 5);
    // Same rates on both days give one table. Tax A is 18,70 + 1,87 = 20,57, total tax is 20,57 +
    // 3,70 + 0,95 = 25,22, the amount due is 150,00 + 34,00 = 184,00, and the receipts are 10 + 5.
    const TRun run = RunPeriod({d1, d2}, Short());

    QStringList expected = Header;
    // The header's two slots take the period's dates and report numbers.
    expected[4] = u"       Od 15-03-2024 do 16-03-2024"_s;
    expected[5] = u"           Nr rap.  Od 45 do 46"_s;
    expected += RatesTable(d1);
    expected += QStringList{
        QString(),
        u"          ŁĄCZNY RAPORT OKRESOWY"_s,
        QString(),
        u"       Od 15-03-2024 do 16-03-2024"_s,
        u"           Nr rap.  Od 45 do 46"_s,
        Dashes,
        Fx::Right(u"KWOTA PTU A"_s, u"20,57"_s),
        Fx::Right(u"KWOTA PTU B"_s, u"3,70"_s),
        Fx::Right(u"KWOTA PTU C"_s, u"0,95"_s),
        Fx::Right(u"ŁĄCZNA KWOTA PTU"_s, u"25,22"_s),
        Fx::Right(u"ŁĄCZNA NALEŻNOŚĆ"_s, u"184,00"_s),
        Fx::Right(u"ILOŚĆ PARAGONÓW"_s, u"15"_s),
        Fx::Right(u"WALUTA EWIDENCYJNA"_s, u"PLN"_s),
        u"ZMIANA WALUTY 01-01-2024 00:00"_s,
        u"             # NIEFISKALNY #"_s,
        Dashes,
        u"#                                 12:00:00"_s,
        QString(),
        u"               ABC 12345678"_s,
        u"  \t"_s,
        QString()};
    EXPECT_EQ(run.lines, expected);
    // PTUSum is kept in hundredths: 25,22 is 2522.
    EXPECT_EQ(run.state.Sums.PTUSum, 2522);
}

TEST(PeriodAssembly, RateOfBChangingMarksSalesBeforeAndAfterAndTheChangedTax)
{
    Fx::TBlock d1 = Day(45, u"15-03-2024"_s, {{u'A', u"100,00"_s}, {u'B', u"50,00"_s}, {u'E', u"9,00"_s}},
                        {{u'A', u"18,70"_s}, {u'B', u"3,70"_s}}, u"159,00"_s, 10);
    Fx::TBlock d2 = Day(46, u"16-03-2024"_s, {{u'B', u"20,00"_s}, {u'E', u"1,00"_s}}, {{u'B', u"1,31"_s}},
                        u"21,00"_s, 2);
    // B's rate differs on the second day, so in the full form a second rates table precedes that
    // day's copy.
    d2.Rates[1] = u"7,00%"_s;
    const TRun run = RunPeriod({d1, d2}, TAssemblyOptions{});

    // The new table stands before the copy of the report that first has it.
    const qsizetype second = run.lines.indexOf(RatesTable(d2).first(), Header.size() + 1);
    ASSERT_GT(second, 0);
    EXPECT_EQ(run.lines.mid(second, 9), RatesTable(d2));
    EXPECT_TRUE(run.lines[second + 9].startsWith(u"16-03-2024"_s));

    // Takes the 12 lines after the dashes rule that closes the summary's own heading.
    const QStringList summary = run.lines.mid(run.lines.lastIndexOf(Dashes, run.lines.indexOf(
        u"          ŁĄCZNY RAPORT OKRESOWY"_s) + 6) + 1, 12);
    // B's sales add across the change, 50,00 + 20,00 = 70,00. Its tax line carries a + because its
    // sum, 3,70 + 1,31 = 5,01, spans two rates.
    EXPECT_EQ(summary, (QStringList{
        Fx::Right(u"SPRZED. OPOD. PTU A"_s, u"100,00"_s),
        Fx::Right(u"SPRZED. OPOD. PTU B"_s, u"70,00"_s),
        Fx::Right(u"SPRZED. OPOD. PTU C"_s, u"0,00"_s),
        Fx::Right(u"SPRZED. OPOD. PTU D"_s, u"0,00"_s),
        Fx::Right(u"SPRZED. ZWOL. PTU E"_s, u"10,00"_s),
        Fx::Right(u"KWOTA PTU A"_s, u"18,70"_s),
        Fx::Right(u"KWOTA PTU B+"_s, u"5,01"_s),
        Fx::Right(u"KWOTA PTU C"_s, u"0,00"_s),
        Fx::Right(u"KWOTA PTU D"_s, u"0,00"_s),
        Fx::Right(u"ŁĄCZNA KWOTA PTU"_s, u"23,71"_s),
        Fx::Right(u"ŁĄCZNA NALEŻNOŚĆ"_s, u"180,00"_s),
        Fx::Right(u"ILOŚĆ PARAGONÓW"_s, u"12"_s)}));
}

TEST(PeriodAssembly, UnusedLetterBecomingExemptShowsItsUntaxedSales)
{
    Fx::TBlock d1 = Day(45, u"15-03-2024"_s, {{u'A', u"10,00"_s}}, {{u'A', u"1,87"_s}}, u"10,00"_s, 1);
    d1.Rates = QStringList{u"23,00%"_s, u"-"_s, u"-"_s, u"-"_s, u"-"_s, u"-"_s, u"-"_s};
    Fx::TBlock d2 = Day(46, u"16-03-2024"_s, {{u'A', u"10,00"_s}, {u'E', u"6,00"_s}}, {{u'A', u"1,87"_s}},
                        u"16,00"_s, 2);
    // E is "-" on the first day and exempt on the second, so its 6,00 is shown as exempt sales and
    // the state flags E (index 4) as exempt. A keeps its rate, and its tax adds 1,87 + 1,87 =
    // 3,74.
    d2.Rates = QStringList{u"23,00%"_s, u"-"_s, u"-"_s, u"-"_s, u"SP.ZW.PTU"_s, u"-"_s, u"-"_s};
    const TRun run = RunPeriod({d1, d2}, Short());
    EXPECT_TRUE(run.state.Previous.Zwol[4]);
    EXPECT_FALSE(run.state.Previous.Zmiana[0]);
    EXPECT_TRUE(run.lines.contains(Fx::Right(u"SPRZED. OPOD. PTU A"_s, u"20,00"_s)));
    EXPECT_TRUE(run.lines.contains(Fx::Right(u"SPRZED. ZWOL. PTU E"_s, u"6,00"_s)));
    EXPECT_TRUE(run.lines.contains(Fx::Right(u"KWOTA PTU A"_s, u"3,74"_s)));
    EXPECT_FALSE(run.lines.contains(Fx::Right(u"KWOTA PTU E"_s, u"0,00"_s)));
}

struct TCounterCase
{
    // allRam is the caller's RAM-clear count, ramCleared and overflow set the day's flags, and
    // limitLine says whether the limit warning is expected.
    int allRam;
    bool ramCleared;
    bool overflow;
    bool limitLine;
};

class SummaryCountersTest : public ::testing::TestWithParam<TCounterCase> {};

TEST_P(SummaryCountersTest, PrintsCountersOnlyWhenSet)
{
    Fx::TBlock d = Day(45, u"15-03-2024"_s, {}, {}, u"0,00"_s, 3);
    d.RamCleared = GetParam().ramCleared;
    if (GetParam().overflow)
        d.Cancelled = std::pair{3, u"PRZEPEŁNIENIE"_s};
    const TRun run = RunPeriod({d}, Short(), GetParam().allRam);
    EXPECT_EQ(run.lines.contains(u"      PRZEKROCZONO LIMIT ZEROWAŃ RAM"_s), GetParam().limitLine);
    EXPECT_EQ(run.lines.contains(u"ZEROWANIE RAM                            1"_s), GetParam().ramCleared);
    EXPECT_EQ(run.lines.contains(Fx::Right(u"PARAGONÓW ANULOWANYCH 3"_s, u"PRZEPEŁNIENIE"_s)), GetParam().overflow);
    EXPECT_TRUE(run.lines.contains(Fx::Right(u"ILOŚĆ PARAGONÓW"_s, u"3"_s)));
}

// The warning follows allRam: 0 and 9 give none, while 10 and 12 print it.
INSTANTIATE_TEST_SUITE_P(Table, SummaryCountersTest, ::testing::Values(
    TCounterCase{0, false, false, false}, TCounterCase{9, true, false, false},
    TCounterCase{10, false, true, true}, TCounterCase{12, true, true, true}));

TEST(PeriodAssembly, ChangeOfCurrencyClosesSubPeriodWithItsOwnSummary)
{
    Fx::TBlock d1 = Day(45, u"15-03-2024"_s, {{u'A', u"10,00"_s}}, {{u'A', u"1,87"_s}}, u"10,00"_s, 1);
    Fx::TBlock d2 = Day(46, u"16-03-2024"_s, {{u'A', u"20,00"_s}}, {{u'A', u"3,74"_s}}, u"20,00"_s, 2);
    Fx::TBlock d3 = d2;
    d3.Number = 47;
    d3.Date = u"17-03-2024"_s;
    // Days 46 and 47 are in EUR, so the PLN sub-period closes after day 45 with its own summary,
    // and a new header opens for 46 to 47.
    d2.Currency = d3.Currency = u"EUR"_s;
    TDiskLabel label;
    // The label's count of 10 applies to the first summary and prints the warning there; the final
    // summary uses AllRAM 0.
    label.RAMClearCount = 10;
    label.ReportTo = 2200;
    const TRun run = RunPeriod({d1, d2, d3}, Short(), 0, &label);

    EXPECT_EQ(run.lines.count(u"          ŁĄCZNY RAPORT OKRESOWY"_s), 2);
    EXPECT_EQ(run.lines[4], u"       Od 15-03-2024 do 15-03-2024"_s);
    EXPECT_EQ(run.lines[5], u"           Nr rap.  Od 45 do 45"_s);
    // The second header is preceded by two blank lines, and its slots hold that sub-period's own
    // ranges.
    const qsizetype second = run.lines.indexOf(u"HEADER"_s, 4);
    ASSERT_GT(second, 0);
    EXPECT_EQ(run.lines[second - 4], QString());
    EXPECT_EQ(run.lines[second - 5], QString());
    EXPECT_EQ(run.lines[second + 1], u"       Od 16-03-2024 do 17-03-2024"_s);
    EXPECT_EQ(run.lines[second + 2], u"           Nr rap.  Od 46 do 47"_s);
    EXPECT_EQ(run.lines.count(u"      PRZEKROCZONO LIMIT ZEROWAŃ RAM"_s), 1)
        << "the first summary takes the label's count, the last the caller's";
    // The EUR days sum to 20,00 + 20,00 = 40,00.
    EXPECT_TRUE(run.lines.contains(Fx::Right(u"ŁĄCZNA NALEŻNOŚĆ"_s, u"40,00"_s)));
    EXPECT_TRUE(run.lines.contains(Fx::Right(u"WALUTA EWIDENCYJNA"_s, u"EUR"_s)));
    EXPECT_EQ(run.lines.count(RatesTable(d1).first()), 2) << "each sub-period shows its rates";

    TAssemblyOptions monthly = Short();
    // With RefuseCurrencyChange set, the first report in another currency ends the run without a
    // summary.
    monthly.RefuseCurrencyChange = true;
    EXPECT_TRUE(RunPeriod({d1, d2}, monthly).refused);
}

TEST(PeriodAssembly, FullFormCopiesReportAndClosingLabel)
{
    const Fx::TBlock d = Day(45, u"15-03-2024"_s, {{u'A', u"10,00"_s}}, {{u'A', u"1,87"_s}}, u"10,00"_s, 1);
    TDiskLabel label;
    label.Number = 3;
    label.CashRegister = u"ABC 12345678"_s;
    label.ReportFrom = 1;
    label.ReportTo = 45;
    label.ReportFromDate = QDate(2023, 1, 2);
    label.ReportToDate = QDate(2024, 3, 15);
    const TRun run = RunPeriod({d}, TAssemblyOptions{}, 0, &label);

    const QStringList block = Fx::Block(d);
    const qsizetype copy = Header.size() + 9;
    EXPECT_EQ(run.lines.mid(copy, block.size() - 11), block.mid(10, block.size() - 11));
    EXPECT_EQ(run.lines[copy + block.size() - 11], block.last().left(42) + u"\t"_s);
    // The label's title and its number as three digits follow the copied report, and this run
    // prints no NIEFISKALNY line.
    EXPECT_EQ(run.lines.mid(copy + block.size() - 10, 2),
              (QStringList{u"  ETYKIETA NOŚNIKA KOPII ELEKTRONICZNEJ"_s, u"Numer nośnika: 003"_s}));
    EXPECT_FALSE(run.lines.contains(u"             # NIEFISKALNY #"_s));
}

} // namespace
