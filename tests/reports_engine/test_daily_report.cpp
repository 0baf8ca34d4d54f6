/*
 * Tests how daily-report blocks are read. ParseAmount collects digits leftwards from a column into
 * an integer amount. ParseRate reads a rate field into a coded integer. ReadDailyReportHeader
 * finds the last block in a text and reads its number, date, currency and rates. AddDailyReport
 * adds the block starting at a given index into a TReportSums that ResetSums prepared. Broken or
 * cut blocks must throw a TAppError whose message names the file.
 */
#include <gtest/gtest.h>

#include "Fixtures.h"
#include "reports/engine/DailyReport.h"
#include "shared/AppError.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// column is the exclusive end. For example, "SUMA 12,34" with column 8 reads "12," leftwards,
// skips the comma and stops at the space, giving 12.
struct TAmountCase
{
    const char16_t *line;
    qsizetype column;
    qint64 value;
};

class ParseAmountTest : public ::testing::TestWithParam<TAmountCase> {};

TEST_P(ParseAmountTest, ReadsFromColumnLeftwards)
{
    EXPECT_EQ(ParseAmount(QString::fromUtf16(GetParam().line), GetParam().column), GetParam().value);
}

// Digits around the comma join without scaling, so "12,3" gives 123 and "12" gives 12. A line
// shorter than the column gives 0. Of a 23-digit run, only the last 18 digits are kept.
INSTANTIATE_TEST_SUITE_P(Table, ParseAmountTest, ::testing::Values(
    TAmountCase{u"SUMA                                 12,34", 42, 1234},
    TAmountCase{u"SUMA                                  12,3", 42, 123},
    TAmountCase{u"SUMA                                    12", 42, 12},
    TAmountCase{u"X                                    -5,00", 42, -500},
    TAmountCase{u"1234,56", 7, 123456},
    TAmountCase{u"SUMA 12,34", 42, 0},                  // line shorter than the column
    TAmountCase{u"SUMA 12,34", 8, 12},                  // ends where told
    TAmountCase{u"ABC", 0, 0},
    TAmountCase{u"12345678901234567890123", 23, 678901234567890123},  // no overflow past 18 digits
    TAmountCase{u"      PRZEPEŁNIENIE", 19, 0}));

struct TRateCase
{
    const char16_t *field;
    qint64 rate;
};

class ParseRateTest : public ::testing::TestWithParam<TRateCase> {};

TEST_P(ParseRateTest, ReadsColumns6To41)
{
    // "PTU A" plus a 36-wide field makes a 41-character line, with the rate ending in the last
    // column.
    const QString line = u"PTU A"_s + QString::fromUtf16(GetParam().field).rightJustified(36, u' ');
    EXPECT_EQ(ParseRate(line), GetParam().rate);
}

// A percentage gives hundredths (23,00% is 2300), "-" gives 10000 and the exempt word in any case
// gives 20000. A space before the % sign, an empty field or letters give 0.
INSTANTIATE_TEST_SUITE_P(Table, ParseRateTest, ::testing::Values(
    TRateCase{u"23,00%", 2300}, TRateCase{u"8,00%", 800}, TRateCase{u"0,00%", 0},
    TRateCase{u"-", 10000}, TRateCase{u"SP.ZW.PTU", 20000}, TRateCase{u"sp.zw.ptu", 20000},
    TRateCase{u"Sp.Zw.Ptu", 20000}, TRateCase{u"8,00 %", 0}, TRateCase{u"", 0}, TRateCase{u"abc", 0}));

TEST(ParseRate, ShortLineGivesZero)
{
    EXPECT_EQ(ParseRate(u"PTU"_s), 0);
}

QStringList WithTitle(const QStringList &block)
{
    // With a title line in front, the block starts at index 1, which ReadDailyReportHeader returns
    // as ixPocz.
    return QStringList{u"SKLEP"_s} + block;
}

Fx::TBlock FullBlock()
{
    Fx::TBlock b;
    // The sales add up to 167,00. A, B and D carry taxes, and E is the exempt letter in the
    // default rates.
    b.Sales = {{u'A', u"100,00"_s}, {u'B', u"50,00"_s}, {u'D', u"10,00"_s}, {u'E', u"7,00"_s}};
    b.Taxes = {{u'A', u"18,70"_s}, {u'B', u"3,70"_s}, {u'D', u"0,00"_s}};
    b.Total = u"167,00"_s;
    b.Receipts = 12;
    return b;
}

TEST(DailyReport, HeaderReadsRatesNumberDateAndCurrency)
{
    const TReportText text(WithTitle(Fx::Block(FullBlock())), u"f.txt"_s);
    const TRaportFiskalny r = ReadDailyReportHeader(text);
    EXPECT_EQ(r.ixPocz, 1);
    EXPECT_EQ(r.Numer, u"45"_s);
    EXPECT_EQ(r.Data, u"15-03-2024"_s);
    EXPECT_EQ(r.Waluta, u"PLN"_s);
    EXPECT_EQ(r.ZapisWal, u"ZMIANA WALUTY 01-01-2024 00:00"_s);
    // The default rates from Fx::Block are A to D as percentages, E exempt (20000), and F and G as
    // "-" (10000).
    EXPECT_EQ(r.Stawki.Stawka, (std::array<qint64, 7>{2300, 800, 500, 0, 20000, 10000, 10000}));
}

TEST(DailyReport, HeaderOfFileWithoutBlockIsEmpty)
{
    // Text with no daily report block gives an empty number and a start index of 0.
    const TRaportFiskalny r = ReadDailyReportHeader(TReportText({u"SKLEP"_s, Fx::Marked(u"x"_s, u"\t"_s)}));
    EXPECT_TRUE(r.Numer.isEmpty());
    EXPECT_EQ(r.ixPocz, 0);
}

TEST(DailyReport, HeaderUsesTheLastOfTwoBlocks)
{
    Fx::TBlock second = FullBlock();
    second.Number = 46;
    second.Currency = u"EUR"_s;
    const QStringList lines = Fx::Block(FullBlock()) + Fx::Block(second);
    const TRaportFiskalny r = ReadDailyReportHeader(TReportText(lines));
    EXPECT_EQ(r.Numer, u"46"_s);
    EXPECT_EQ(r.Waluta, u"EUR"_s);
    // The last block wins, and ixPocz points just past the first block.
    EXPECT_EQ(r.ixPocz, Fx::Block(FullBlock()).size());
}

TEST(DailyReport, AddsSalesByRateRowTaxesTotalsAndCounts)
{
    TReportSums sums;
    ResetSums(sums);
    TStawkiPTU rates;
    rates.Zmiana[1] = true;
    const TReportText text(WithTitle(Fx::Block(FullBlock())));
    // The last argument is the block's start index, here 1 because of the title line.
    AddDailyReport(text, sums, rates, 1);

    EXPECT_EQ(sums.PTUSums[TaxedRow][0].Netto, 10000);
    EXPECT_EQ(sums.PTUSums[TaxedRow][1].Netto, 5000);
    // Amounts are in hundredths (100,00 gives 10000). The row follows the rate, so 0,00% is still
    // counted as taxed.
    EXPECT_EQ(sums.PTUSums[TaxedRow][3].Netto, 1000);     // 0,00% is a taxed rate
    EXPECT_EQ(sums.PTUSums[UntaxedRow][4].Netto, 700);    // exempt letter
    EXPECT_EQ(sums.PTUSums[TaxedRow][0].PTU, 1870);
    EXPECT_EQ(sums.PTUSums[TaxedRow][1].PTU, 370);
    EXPECT_EQ(sums.ReportSum, 16700);
    EXPECT_EQ(sums.ParLicba, 12);
    EXPECT_EQ(sums.ParAnulLb, 0);
    EXPECT_EQ(sums.ZerRAM, 0);
    EXPECT_EQ(sums.RepFromWal, 45);
    EXPECT_EQ(sums.RepToWal, 45);
    EXPECT_EQ(sums.RepFromDate, QDate(2024, 3, 15));
    EXPECT_EQ(sums.Waluta, u"PLN"_s);
    // Zmiana flags stay as set, while Stawka is filled from the block.
    EXPECT_TRUE(rates.Zmiana[1]) << "flags are not touched";
    EXPECT_EQ(rates.Stawka[4], RateExempt);
}

TEST(DailyReport, RowFollowsRateNotWording)
{
    Fx::TBlock b;
    b.Rates[5] = u"-"_s;
    // F is set to "-", so its sale goes to the untaxed row. Z is outside A to G, and the total of
    // 300 shows it added nothing.
    b.Sales = {{u'F', u"3,00"_s}, {u'Z', u"9,00"_s}};   // an unused letter, and one outside A..G
    TReportSums sums;
    ResetSums(sums);
    TStawkiPTU rates;
    AddDailyReport(TReportText(Fx::Block(b)), sums, rates, 0);
    EXPECT_EQ(sums.PTUSums[UntaxedRow][5].Netto, 300);
    qint64 all = 0;
    for (const auto &row : sums.PTUSums)
        for (const TSumRecord &r : row)
            all += r.Netto;
    EXPECT_EQ(all, 300);
}

TEST(DailyReport, CancelledLineRamClearingAndPeriodRange)
{
    Fx::TBlock first = FullBlock();
    first.Cancelled = std::pair{3, u"12,50"_s};
    first.RamCleared = true;
    Fx::TBlock second = FullBlock();
    second.Number = 44;
    second.Date = u"14-03-2024"_s;
    second.Cancelled = std::pair{2, u"PRZEPEŁNIENIE"_s};
    Fx::TBlock third = FullBlock();
    third.Number = 47;
    third.Date = u"17-03-2024"_s;
    third.Cancelled = std::pair{1, u"1,00"_s};

    TReportSums sums;
    ResetSums(sums);
    TStawkiPTU rates;
    AddDailyReport(TReportText(Fx::Block(first)), sums, rates, 0);
    // The P line gives the count of cancelled receipts and their value, 12,50 as 1250.
    EXPECT_EQ(sums.ParAnulLb, 3);
    EXPECT_EQ(sums.ParAnulWar, 1250);
    EXPECT_EQ(sums.ParLicba, 12) << "the count line follows the P line";
    EXPECT_EQ(sums.ZerRAM, 1);
    AddDailyReport(TReportText(Fx::Block(second)), sums, rates, 0);
    AddDailyReport(TReportText(Fx::Block(third)), sums, rates, 0);
    EXPECT_EQ(sums.ParAnulLb, 6);
    // Once one block carries the overflow word, later values are not added onto it.
    EXPECT_EQ(sums.ParAnulWar, AmountOverflow) << "an overflow stays for the period";
    EXPECT_EQ(sums.RepFromWal, 44);
    // Added in the order 45, 44, 47, the range still runs from the lowest number to the highest,
    // while CurrentRep is the last one added.
    EXPECT_EQ(sums.RepFromDate, QDate(2024, 3, 14));
    EXPECT_EQ(sums.RepToWal, 47);
    EXPECT_EQ(sums.RepToDate, QDate(2024, 3, 17));
    EXPECT_EQ(sums.CurrentRep, 47);
    // 12 receipts in each of the three blocks.
    EXPECT_EQ(sums.ParLicba, 36);
}

TEST(DailyReport, MissingCurrencyLineIsNoted)
{
    Fx::TBlock b = FullBlock();
    b.Currency.reset();
    TReportSums sums;
    ResetSums(sums);
    sums.Waluta = u"PLN"_s;
    TStawkiPTU rates;
    const TReportText text(Fx::Block(b));
    AddDailyReport(text, sums, rates, 0);
    // A block without a currency line clears a currency set earlier and records the note instead.
    EXPECT_TRUE(sums.Waluta.isEmpty());
    EXPECT_EQ(sums.ZapisWal, u"brak wpisu waluty ewidencyjnej"_s);
    EXPECT_TRUE(ReadDailyReportHeader(text).Waluta.isEmpty());
}

TEST(DailyReport, ResetKeepsOnlyAllRam)
{
    TReportSums sums;
    sums.AllRAM = 4;
    sums.ZerRAM = 2;
    sums.Waluta = u"PLN"_s;
    sums.PTUSums[1][2].PTU = 5;
    ResetSums(sums);
    EXPECT_EQ(sums.AllRAM, 4);
    EXPECT_EQ(sums.ZerRAM, 0);
    EXPECT_TRUE(sums.Waluta.isEmpty());
    EXPECT_EQ(sums.PTUSums[1][2].PTU, 0);
    // Everything except AllRAM returns to zero or empty, and RepToDate starts at 01-01-2000.
    EXPECT_EQ(sums.RepToDate, QDate(2000, 1, 1));
}

// Bad input: the error names the file and says what is wrong; nothing is read out of range.
struct TBadBlockCase
{
    const char *name;
    int keepLines;          // lines of the block kept (cut short), or -1
    const char16_t *date;   // report date text
    const char16_t *expect; // part of the message
};

class BadBlockTest : public ::testing::TestWithParam<TBadBlockCase> {};

TEST_P(BadBlockTest, StopsWithErrorNamingFile)
{
    Fx::TBlock b = FullBlock();
    b.Date = QString::fromUtf16(GetParam().date);
    QStringList lines = Fx::Block(b);
    if (GetParam().keepLines >= 0)
        lines = lines.mid(0, GetParam().keepLines);
    const TReportText text(lines, u"/arch/2024/03/15/0045.txt"_s);
    TReportSums sums;
    ResetSums(sums);
    TStawkiPTU rates;
    try {
        if (GetParam().keepLines >= 0 && GetParam().keepLines < 11)
            ReadDailyReportHeader(text);
        else
            AddDailyReport(text, sums, rates, 0);
        FAIL() << "no error";
    } catch (const TAppError &e) {
        EXPECT_TRUE(e.Message().contains(u"/arch/2024/03/15/0045.txt"_s)) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains(QString::fromUtf16(GetParam().expect))) << e.Message().toStdString();
    }
}

// 2024 is a leap year, so 30-02 is still invalid. "15-3-24" fails because it does not have the
// dd-MM-yyyy shape.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadBlockTest,
    ::testing::Values(TBadBlockCase{"cut_in_rates", 5, u"15-03-2024", u"Niepełny raport dobowy"},
                      TBadBlockCase{"cut_before_date", 10, u"15-03-2024", u"wierszem 11"},
                      TBadBlockCase{"cut_after_sales", 16, u"15-03-2024", u"Niepełny raport dobowy"},
                      TBadBlockCase{"cut_at_count", 19, u"15-03-2024", u"Niepełny raport dobowy"},
                      TBadBlockCase{"day_32", -1, u"32-03-2024", u"Nieprawidłowa data"},
                      TBadBlockCase{"february_30", -1, u"30-02-2024", u"Nieprawidłowa data"},
                      TBadBlockCase{"letters", -1, u"ab-cd-efgh", u"Nieprawidłowa data"},
                      TBadBlockCase{"short", -1, u"15-3-24", u"Nieprawidłowa data"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(DailyReport, NonDigitFieldsReadAsWhatParseAmountFinds)
{
    QStringList lines = Fx::Block(FullBlock());
    lines[10] = u"15-03-2024     RAPORT NR            ABCD"_s;
    // Read leftwards, "1x,00" gives 0, then 0, skips the comma and stops at 'x', so the value is
    // 0.
    lines[12] = u"SPRZED. OPOD. PTU A                 1x,00"_s;
    const TReportText text(lines);
    TReportSums sums;
    ResetSums(sums);
    TStawkiPTU rates;
    AddDailyReport(text, sums, rates, 0);
    EXPECT_EQ(sums.CurrentRep, 0);
    EXPECT_EQ(sums.PTUSums[TaxedRow][0].Netto, 0);
    // The number "ABCD" reads as 0, and the header shows it as "0".
    EXPECT_EQ(ReadDailyReportHeader(text).Numer, u"0"_s);
}

// Every cut of a real day copy either reads or stops with an error naming the file; nothing reads
// past the end of the text.
TEST(DailyReport, EveryTruncationOfADayIsReadOrRefused)
{
    TReportText day;
    day.Load(QStringLiteral(PELVARO_TEST_DATA "/reports_engine/day_0045.txt"));
    const QStringList all = day.Lines();
    int refused = 0;
    // Tries every prefix of the file, from empty to whole.
    for (qsizetype n = 0; n <= all.size(); ++n) {
        const TReportText text(all.mid(0, n), u"cut.txt"_s);
        try {
            const TRaportFiskalny r = ReadDailyReportHeader(text);
            // A prefix without a block is skipped, not counted as refused.
            if (r.Numer.isEmpty())
                continue;
            TReportSums sums;
            ResetSums(sums);
            TStawkiPTU rates;
            AddDailyReport(text, sums, rates, r.ixPocz);
            // 850 is the expected total of the daily report in the data file.
            EXPECT_EQ(sums.ReportSum, 850);
        } catch (const TAppError &e) {
            EXPECT_TRUE(e.Message().contains(u"cut.txt"_s));
            ++refused;
        }
    }
    // At least one cut must be refused, so the check cannot pass by reading every prefix.
    EXPECT_GT(refused, 0);
}

} // namespace
