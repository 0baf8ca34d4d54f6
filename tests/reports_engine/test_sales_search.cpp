/*
 * Tests the sales searches (by name, by rate and by rate symbol) and the media header over one
 * built day of printouts. SearchDay builds a report text with three fiscal receipts, one
 * non-fiscal printout and a daily report. Each test runs a search into a TSearchOutput and checks
 * its Title, Result or Receipts. The title goes into Result only once per output, so searching a
 * second file into the same output adds only that file's report blocks.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "Fixtures.h"
#include "reports/engine/SalesSearch.h"
#include "shared/AppError.h"
#include "shared/TDiskLabel_class.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// The path given to every TReportText and to Target; in the receipt list it follows the '|' of
// each entry.
const QString File = u"/arch/ABC_12345678.001/2024/03/16/0045.txt"_s;
// A name search puts this period text on its own title line; a symbol search appends it to the
// first title line.
const QString NamePeriod = u"w okresie od 15-03-2024 do 16-03-2024"_s;
const QString RatePeriod = u"od 15-03-2024 do 16-03-2024"_s;
// Closes each title in these tests; it is what SalesMediaHeader gives for an empty label list.
const QString NoMedia = u" !!! Brak informacji o nośnikach. !!!"_s;
// 95 characters long, as checked below; result lines built under it put the name from column 22.
const QString FullHeader =
    u"  Godzina   Paragon  Nazwa                                       Stawka PTU        Cena  Waluta"_s;
// The header of the whole-name layout, which has no name column.
const QString ShortHeader = u"  Godzina   Paragon  Stawka PTU        Cena  Waluta"_s;

// Receipts 12 and 13 on the 15th, 14 on the 16th, a non-fiscal printout with a sale-marked line,
// and the daily report 45 with A and C at 23 %.
TReportText SearchDay(int reportNumber = 45)
{
    // The 15 lines expected in NameFragmentIsUpperCasedAndUsesFullLayout come only from receipts
    // 12, 13 and 14, so the non-fiscal "#0003" printout below is never searched even though its
    // line is marked as a sale.
    QStringList l{u"SKLEP"_s};
    l += Fx::Printout(u"15-03-2024"_s, u"00012"_s, u"08:10:00"_s, true,
                      {{u"CHLEB ZWYKŁY"_s, u"1*4,00"_s, u"4,00"_s, u'A'},
                       {u"Chleb żytni"_s, u"2*3,50"_s, u"7,00"_s, u'B'},
                       {u"WODA 1,5 L"_s, u"1*2,00"_s, u"2,00"_s, u'C'}});
    l += Fx::Printout(u"15-03-2024"_s, u"#0003"_s, u"08:20:00"_s, false,
                      {{u"CHLEB ZWYKŁY"_s, u"1*4,00"_s, u"4,00"_s, u'A'}});
    l += Fx::Printout(u"15-03-2024"_s, u"00013"_s, u"09:00:00"_s, true,
                      {{u"Woda 1.5l"_s, u"1*2,20"_s, u"2,20"_s, u'A'},
                       {u"CHLEB ZWYKŁY"_s, u"1*4,00"_s, u"4,00"_s, u'A'}});
    // A receipt on the next day, so results get a second "Data:" block.
    l += Fx::Printout(u"16-03-2024"_s, u"00014"_s, u"00:05:00"_s, true,
                      {{u"chleb zwykły"_s, u"1*4,10"_s, u"4,10"_s, u'A'}});
    Fx::TBlock b;
    b.Number = reportNumber;
    // With this rate the 23 % search below finds C lines beside the A lines.
    b.Rates[2] = u"23,00%"_s;
    l += Fx::Block(b);
    return TReportText(l, File);
}

const TSearchFile Target{File, 1, nullptr};

// Checks a result line column by column (columns from 1).
void ExpectColumns(const QString &line, std::initializer_list<std::pair<int, QString>> columns)
{
    // Columns count from 1, hence column - 1; only text.size() characters are compared, so the
    // gaps between checked columns are left free.
    for (const auto &[column, text] : columns)
        EXPECT_EQ(line.mid(column - 1, text.size()), text) << "column " << column << " of " << line.toStdString();
}

TEST(SalesSearch, NameFragmentIsUpperCasedAndUsesFullLayout)
{
    TSearchOutput out;
    // Both the symbol and the rate are empty, and the printer-name and whole-name flags are false,
    // so this is a plain fragment search.
    SearchByName(SearchDay(), {}, {}, u"chleb"_s, NamePeriod, false, false, Target, out);
    const QStringList title{u"Sprzedaż towarów, w których nazwie występuje \"chleb\""_s, NamePeriod, NoMedia};
    EXPECT_EQ(out.Title, title);
    // 15 lines: 3 title lines, an empty line, "Nr rap. 45", the date, the header and the dashes; 3
    // lines for the 15th; then the date, header and dashes again and 1 line for the 16th.
    ASSERT_EQ(out.Result.size(), 15);
    EXPECT_EQ(out.Result.mid(0, 3), title);
    // The dash count is the header's 95 characters minus its two leading spaces.
    EXPECT_EQ(out.Result.mid(3, 5), (QStringList{QString(), u"Nr rap. 45"_s, u"  Data: 15-03-2024"_s, FullHeader,
                                                 u"  "_s + QString(93, u'-')}));
    EXPECT_EQ(FullHeader.size(), 95);
    // The price column holds the unit price: 3,50 from "2*3,50", not the line value 7,00. The
    // "8,00" before it is the rate of B.
    ExpectColumns(out.Result[9], {{1, u"  08:10:00  00012    "_s}, {22, u"Chleb żytni"_s.leftJustified(42, u' ')},
                                  {64, u"  B  8,00           3,50  PLN"_s}});
    EXPECT_EQ(out.Result[9].size(), 92);
    // Lower-case "chleb" matches the upper-case name, and the name is shown as it was printed.
    EXPECT_TRUE(out.Result[10].startsWith(u"  09:00:00  00013    CHLEB ZWYKŁY "_s));
    // The second date block repeats the header but not "Nr rap.".
    EXPECT_EQ(out.Result.mid(11, 3), (QStringList{u"  Data: 16-03-2024"_s, FullHeader, u"  "_s + QString(93, u'-')}));
    ExpectColumns(out.Result[14], {{3, u"00:05:00"_s}, {13, u"00014  "_s}, {22, u"chleb zwykły"_s},
                                   {66, u"A 23,00"_s}, {78, u"      4,10"_s}, {90, u"PLN"_s}});
}

TEST(SalesSearch, WholeNameNeedsEqualNameAndUsesShortLayout)
{
    TSearchOutput out;
    // With whole-name set, "chleb" equals no full name, so no report block appears.
    SearchByName(SearchDay(), {}, {}, u"chleb"_s, NamePeriod, false, true, Target, out);
    EXPECT_FALSE(out.Result.join(u'\n').contains(u"Nr rap."_s));

    TSearchOutput whole;
    // Equality ignores case, including Ł/ł, so both CHLEB ZWYKŁY lines and "chleb zwykły" match:
    // 14 lines in all.
    SearchByName(SearchDay(), {}, {}, u"chleb zwykły"_s, NamePeriod, false, true, Target, whole);
    EXPECT_EQ(whole.Result.first(), u"Sprzedaż towaru \"chleb zwykły\""_s);
    ASSERT_EQ(whole.Result.size(), 14);
    EXPECT_EQ(whole.Result[6], ShortHeader);
    // 49 dashes: the 51-character short header minus its two leading spaces.
    EXPECT_EQ(whole.Result[7], u"  "_s + QString(49, u'-'));
    EXPECT_EQ(whole.Result[8], u"  08:10:00  00012    A 23,00           4,00  PLN"_s);
    EXPECT_EQ(whole.Result[9], u"  09:00:00  00013    A 23,00           4,00  PLN"_s);
    EXPECT_EQ(whole.Result[13], u"  00:05:00  00014    A 23,00           4,10  PLN"_s);
}

TEST(SalesSearch, PrinterNameFormComparesNormalisedNames)
{
    TSearchOutput out;
    // The name stored without spaces matches "WODA 1,5 L" but not "Woda 1.5l", which has a dot.
    // Even with whole-name set, this form keeps the full layout.
    SearchByName(SearchDay(), {}, {}, u"WODA1,5L"_s, NamePeriod, true, true, Target, out);
    EXPECT_EQ(out.Result.mid(0, 2),
              (QStringList{u"Sprzedaż towaru wg nazwy w bazie towarowej drukarki"_s, u"WODA1,5L"_s}));
    // 10 lines: 4 title lines (the name on its own line), then the empty line, "Nr rap.", date,
    // header, dashes and the one match.
    ASSERT_EQ(out.Result.size(), 10);
    EXPECT_TRUE(out.Result[9].contains(u"WODA 1,5 L"_s));
    EXPECT_EQ(out.Result[7], FullHeader);
}

TEST(SalesSearch, NameWithSymbolOrRateNarrowsLettersAndTitle)
{
    TSearchOutput symbol;
    // Symbol B narrows the match to the only B line, Chleb żytni, and adds a third title line.
    SearchByName(SearchDay(), u"B"_s, {}, u"CHLEB"_s, NamePeriod, true, false, Target, symbol);
    EXPECT_EQ(symbol.Result.mid(0, 3), (QStringList{u"Sprzedaż towaru wg fragmentu nazwy w bazie towarowej drukarki"_s,
                                                    u"CHLEB"_s, u"i symbolu stawki PTU B"_s}));
    EXPECT_EQ(symbol.Result.size(), 11);
    EXPECT_TRUE(symbol.Result.last().contains(u"Chleb żytni"_s));

    TSearchOutput rate;
    // The rate "8," is shown as "8,00%", and only the B line has that rate.
    SearchByName(SearchDay(), {}, u"8,"_s, u"chleb"_s, NamePeriod, false, false, Target, rate);
    EXPECT_EQ(rate.Result[1], u"i stawki PTU 8,00%"_s);
    EXPECT_EQ(rate.Result.size(), 10);

    TSearchOutput none;
    // No letter has a 7 % rate, so the search writes nothing at all. A rate search for an absent
    // rate still writes its title, as the next test shows.
    SearchByName(SearchDay(), {}, u"7"_s, u"chleb"_s, NamePeriod, false, false, Target, none);
    EXPECT_TRUE(none.Result.isEmpty()) << "no letter at 7 %: not even a title";
    EXPECT_TRUE(none.Title.isEmpty());
}

TEST(SalesSearch, RateSearchFindsEveryLetterWithThatRate)
{
    TSearchOutput out;
    SearchByRate(SearchDay(), u"23"_s, RatePeriod, Target, out);
    EXPECT_EQ(out.Result.mid(0, 3), (QStringList{u"Sprzedaż towaru w stawce 23,00% "_s + RatePeriod, NoMedia, QString()}));
    QStringList letters;
    // Only sale rows start with "  0" (their time), and the letter stands at index 65, which is
    // column 66.
    for (const QString &line : out.Result.mid(8))
        if (line.size() > 65 && line.startsWith(u"  0"_s))
            letters << line.mid(65, 1);
    // A and C from receipt 12 (its B line is left out), then A, A from receipt 13 and A from
    // receipt 14.
    EXPECT_EQ(letters, (QStringList{u"A"_s, u"C"_s, u"A"_s, u"A"_s, u"A"_s}));

    TSearchOutput none;
    SearchByRate(SearchDay(), u"5"_s, RatePeriod, Target, none);
    EXPECT_EQ(none.Result, (QStringList{u"Sprzedaż towaru w stawce 5,00% "_s + RatePeriod, NoMedia, QString()}));
}

TEST(SalesSearch, SymbolIsUpperCased)
{
    TSearchOutput out;
    // A lower-case symbol matches the B line, while the title keeps the symbol as typed.
    SearchBySymbol(SearchDay(), u"b"_s, NamePeriod, Target, out);
    EXPECT_EQ(out.Result.first(), u"Sprzedaż towaru w stawce b "_s + NamePeriod);
    EXPECT_EQ(out.Result.size(), 9);
    EXPECT_TRUE(out.Result.last().contains(u"Chleb żytni"_s));
}

TEST(SalesSearch, ReceiptListTakesEachReceiptOnceSortedOverFiles)
{
    TSearchOutput out;
    // With the receipt list shown, matches go to Receipts and Result stays empty; the title is
    // still set.
    out.ReceiptListShown = true;
    // Two files with reports 46 and 7 go into one output.
    SearchByName(SearchDay(46), {}, {}, u"chleb"_s, NamePeriod, false, false, Target, out);
    SearchByName(SearchDay(7), {}, {}, u"chleb"_s, NamePeriod, false, false, Target, out);
    EXPECT_TRUE(out.Result.isEmpty());
    EXPECT_EQ(out.Title.first(), u"Sprzedaż towarów, w których nazwie występuje \"chleb\""_s);
    // Entries are "receipt /report|path", sorted by receipt and then by the four-digit report.
    // Receipt 12 is listed once per report even though two of its lines match.
    EXPECT_EQ(out.Receipts, (QStringList{u"00012 /0007|"_s + File, u"00012 /0046|"_s + File,
                                         u"00013 /0007|"_s + File, u"00013 /0046|"_s + File,
                                         u"00014 /0007|"_s + File, u"00014 /0046|"_s + File}));
}

TEST(SalesSearch, LaterFilesAddNoTitle)
{
    TSearchOutput out;
    SearchBySymbol(SearchDay(45), u"B"_s, NamePeriod, Target, out);
    SearchBySymbol(SearchDay(46), u"B"_s, NamePeriod, Target, out);
    // The second file adds its own "Nr rap. 46" block but not a second title.
    EXPECT_EQ(out.Result.count(out.Title.first()), 1);
    EXPECT_EQ(out.Result.count(u"Nr rap. 46"_s), 1);
}

TEST(SalesSearch, NameMatchUsesFullUpperCaseForms)
{
    // "weiss" finds Weißwurst because ß upper-cases to SS; "żur" finds Żurek through Ż. Each
    // search adds one line for receipt 21.
    QStringList l = Fx::Printout(u"15-03-2024"_s, u"00021"_s, u"12:00:00"_s, true,
                                 {{u"Weißwurst"_s, u"1*9,99"_s, u"9,99"_s, u'A'}, {u"Żurek"_s, u"1*5,00"_s, u"5,00"_s, u'A'}});
    l += Fx::Block(Fx::TBlock{});
    const TReportText text(l);
    TSearchOutput out;
    SearchByName(text, {}, {}, u"weiss"_s, NamePeriod, false, false, Target, out);
    SearchByName(text, {}, {}, u"żur"_s, NamePeriod, false, false, Target, out);
    EXPECT_EQ(out.Result.filter(u"00021"_s).size(), 2);
}

TEST(SalesSearch, NameAboveAPriceFromColumnOneIsFound)
{
    // A long name stands alone; the sale line under it begins with the unit price.
    QStringList l = Fx::Printout(u"15-03-2024"_s, u"00022"_s, u"12:30:00"_s, true, {});
    // A name too long for the sale line stands alone above it.
    l.insert(2, u"KAWA ZIARNISTA ARABICA 1KG"_s);
    // The sale line under it starts with the unit price in column 1.
    l.insert(3, Fx::Marked(u"3,50"_s.leftJustified(36, u' ') + u"3,50 A"_s, u" "_s));
    l += Fx::Block(Fx::TBlock{});
    TSearchOutput out;
    SearchByName(TReportText(l, File), {}, {}, u"arabica"_s, NamePeriod, false, false, Target, out);
    const QStringList found = out.Result.filter(u"00022"_s);
    ASSERT_EQ(found.size(), 1);
    // The result line takes its name from the line above and its price from the marked line.
    ExpectColumns(found.first(), {{22, u"KAWA ZIARNISTA ARABICA 1KG "_s}, {66, u"A 23,00"_s}, {78, u"      3,50"_s}});

    TSearchOutput byPrinterName;
    // The printer-name whole form matches the long name with its spaces removed.
    SearchByName(TReportText(l, File), {}, {}, u"KAWAZIARNISTAARABICA1KG"_s, NamePeriod, true, true, Target,
                 byPrinterName);
    EXPECT_EQ(byPrinterName.Result.filter(u"00022"_s).size(), 1);
}

TEST(SalesSearch, InvalidPeriodDateStops)
{
    TSearchOutput out;
    // 31-02-2024 is not a date, so the search throws instead of searching.
    EXPECT_THROW(SearchBySymbol(SearchDay(), u"B"_s, u"w okresie od 31-02-2024 do 16-03-2024"_s, Target, out),
                 TAppError);
}

struct TRateTextCase
{
    const char16_t *in;
    const char16_t *out;
};

class NormalizeRateTextTest : public ::testing::TestWithParam<TRateTextCase> {};

// The table pins the behaviour: ",00" is added when there is no comma, decimals are padded or cut
// to two without rounding, and only the last five characters are kept ("100" gives "00,00", "22.5"
// gives ".5,00"). An empty text gives ",00".
TEST_P(NormalizeRateTextTest, GivesTwoDecimalsAndFiveCharacters)
{
    QString t = QString::fromUtf16(GetParam().in);
    NormalizeRateText(t);
    EXPECT_EQ(t, QString::fromUtf16(GetParam().out));
}

INSTANTIATE_TEST_SUITE_P(Table, NormalizeRateTextTest, ::testing::Values(
    TRateTextCase{u"22", u"22,00"}, TRateTextCase{u"7,5", u"7,50"}, TRateTextCase{u"8,", u"8,00"},
    TRateTextCase{u"22,567", u"22,56"}, TRateTextCase{u"100", u"00,00"}, TRateTextCase{u"", u",00"},
    TRateTextCase{u"22.5", u".5,00"}));

class MediaHeaderTest : public ::testing::Test
{
protected:
    // Medium 1 is closed (reports 1 to 40, 01-01-2023 to 30-06-2023); medium 2 is open from report
    // 41 on 01-07-2023. The clock is fixed after both starts.
    void SetUp() override
    {
        Fx::WriteLabel(fDir.path(), Fx::ClosedLabel(1, 1, u"01-01-2023"_s, 40, u"30-06-2023"_s));
        Fx::WriteLabel(fDir.path(), Fx::OpenLabel(2, 41, u"01-07-2023"_s));
        QString cashRegister;
        LoadDiskLabels(fDir.path(), cashRegister, fLabels, fClock);
        ASSERT_EQ(fLabels.Count(), 2);
    }

    // The medium passed in is the one whose line gets the '>' mark; it defaults to 2, the open
    // one.
    QStringList Header(const QString &d1, const QString &d2, int medium = 2) const
    {
        return SalesMediaHeader(medium, fLabels, QDate::fromString(d1, u"dd-MM-yyyy"_s),
                                QDate::fromString(d2, u"dd-MM-yyyy"_s));
    }

    QTemporaryDir fDir;
    TFixedClock fClock{QDateTime(QDate(2023, 9, 1), QTime(10, 0))};
    TDiskLabelList fLabels;
};

TEST_F(MediaHeaderTest, ListsMediaOverlappingThePeriod)
{
    const QString closed = u" Sprzedaż w okresie od 01-01-2023 do 30-06-2023 - nośnik nr 1"_s;
    const QString closedReports = u"   Raporty fiskalne od 1    do 40  "_s;
    const QString open = u">Sprzedaż w okresie od 01-07-2023 do            - nośnik nr 2"_s;
    const QString openReports = u"   Raporty fiskalne od 41   do"_s;
    // A period spanning the change lists both media; a period after 01-07-2023 lists only the open
    // one.
    EXPECT_EQ(Header(u"01-05-2023"_s, u"31-07-2023"_s), (QStringList{QString(), closed, closedReports, QString(), open, openReports}));
    EXPECT_EQ(Header(u"01-08-2023"_s, u"31-08-2023"_s), (QStringList{QString(), open, openReports}));
    // A period that starts before the first medium also gets a line with the start of
    // registration.
    EXPECT_EQ(Header(u"01-06-2022"_s, u"31-03-2023"_s),
              (QStringList{u" Początek rejestracji sprzedaży: 01-01-2023 - nośnik nr 1"_s, QString(), closed, closedReports}));
    // A period that ends before any medium begins gives no lines.
    EXPECT_TRUE(Header(u"01-01-2022"_s, u"31-12-2022"_s).isEmpty());
    EXPECT_EQ(Header(u"01-05-2023"_s, u"31-07-2023"_s, 1)[1], u">"_s + closed.mid(1));
    EXPECT_EQ(SalesMediaHeader(1, TDiskLabelList(), QDate(2023, 1, 1), QDate(2023, 2, 1)), QStringList{NoMedia});
}

} // namespace
