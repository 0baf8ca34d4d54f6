#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "Fixtures.h"
#include "reports/engine/Receipts.h"
#include "shared/CodePage.h"
#include "TestSupport.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// One NormalizePrinterName input and the exact text expected back.
struct TNameCase
{
    const char16_t *in;
    const char16_t *out;
};

class NormalizePrinterNameTest : public ::testing::TestWithParam<TNameCase> {};

TEST_P(NormalizePrinterNameTest, KeepsPrinterCharactersOnly)
{
    EXPECT_EQ(NormalizePrinterName(QString::fromUtf16(GetParam().in)), QString::fromUtf16(GetParam().out));
}

// Letters are upper-cased. Blanks, brackets, '-', '%' and '+' are dropped, while ',', '.', '/' and
// '\' stay. Polish letters are kept as capitals, but ü and ß are dropped, so "Müsli" becomes
// "MSLI". A name made only of dropped characters comes out empty.
INSTANTIATE_TEST_SUITE_P(Table, NormalizePrinterNameTest, ::testing::Values(
    TNameCase{u"Woda mineralna 1,5l", u"WODAMINERALNA1,5L"},
    TNameCase{u"Chleb żytni (500g)", u"CHLEBŻYTNI500G"},
    TNameCase{u"Kawa - 100%", u"KAWA100"},
    TNameCase{u"śliwki\\kg/szt.", u"ŚLIWKI\\KG/SZT."},
    TNameCase{u"Müsli", u"MSLI"},
    TNameCase{u"Weißwurst ł", u"WEIWURSTŁ"},
    TNameCase{u"", u""},
    TNameCase{u"(%) -+", u""}));

// A sale line with the name in columns 1.., quantity*price from column 21, value ending in 40.
QString SaleLine(const QString &name, const QString &qtyPrice, const QString &value, QChar letter)
{
    // Columns 1 to 20 hold the name padded with blanks. A longer name is not cut, so it pushes the
    // quantity past column 21.
    QString line = name.leftJustified(20, u' ') + qtyPrice;
    // Padding to 40 minus the value's length makes the value end in column 40: "7,00" fills
    // columns 37 to 40. A blank and the rate letter follow in columns 41 and 42, and the " "
    // passed last is the text MarkerTest reads as TMarker::Sale.
    return Fx::Marked(line.leftJustified(40 - value.size(), u' ') + value + u' ' + letter, u" "_s);
}

// Holds the gtest case name, the line placed at index 1, and the expected Nazwa, Cena in
// hundredths, and Stawka.
struct TSaleCase
{
    const char *name;
    QString line;
    QString expectName;
    qint64 price;
    QChar letter;
};

// Each case parses index 1 of a two-line text, so a sale line without its own name can take the
// name from index 0.
class ParseSaleLineTest : public ::testing::TestWithParam<TSaleCase> {};

TEST_P(ParseSaleLineTest, ReadsNamePriceAndLetter)
{
    // This is the line above the sale; a borrowed name comes back without its two leading blanks.
    const TReportText text({Fx::Marked(u"  Chleb razowy krojony"_s, u" "_s), GetParam().line});
    TPozParagonu item;
    ParseSaleLine(text, 1, item);
    EXPECT_EQ(item.Nazwa, GetParam().expectName);
    EXPECT_EQ(item.Cena, GetParam().price);
    EXPECT_EQ(item.Stawka, GetParam().letter);
}

// Cena is the price after '*' or 'x', in hundredths, read as written: "3,50" gives 350 but "3,5"
// gives 35, and the 0,250 quantity leaves 4000 untouched. Trailing blanks of the name are trimmed,
// but padding dots stay. A line with no price keeps its whole text as Nazwa, with Cena 0 and a
// null Stawka. A blank column 1, or a price or separator in column 1, makes the name come from the
// line above.
INSTANTIATE_TEST_SUITE_P(
    Table, ParseSaleLineTest,
    ::testing::Values(
        TSaleCase{"example", SaleLine(u"CHLEB ZWYKŁY"_s, u"2*3,50"_s, u"7,00"_s, u'A'), u"CHLEB ZWYKŁY"_s, 350, u'A'},
        TSaleCase{"one_decimal", SaleLine(u"MLEKO"_s, u"1*3,5"_s, u"3,50"_s, u'B'), u"MLEKO"_s, 35, u'B'},
        TSaleCase{"fraction_qty", SaleLine(u"SER"_s, u"0,250x40,00"_s, u"10,00"_s, u'C'), u"SER"_s, 4000, u'C'},
        TSaleCase{"name_above", SaleLine(QString(), u"1*4,00"_s, u"4,00"_s, u'A'), u"Chleb razowy krojony"_s, 400, u'A'},
        TSaleCase{"name_touching_qty", SaleLine(u"WODA 1,5L"_s.leftJustified(20, u'.'), u"3*2,00"_s, u"6,00"_s, u'B'),
                  u"WODA 1,5L..........."_s, 200, u'B'},
        TSaleCase{"short_line", u"GUMA"_s, u"GUMA"_s, 0, QChar()},
        // Nothing before the price but its separator, or nothing at all: the name is the line above.
        TSaleCase{"price_in_column_1", Fx::Marked(u"3,50"_s.leftJustified(36, u' ') + u"3,50 A"_s, u" "_s),
                  u"Chleb razowy krojony"_s, 350, u'A'},
        TSaleCase{"separator_in_column_1", Fx::Marked(u"*3,50"_s.leftJustified(36, u' ') + u"3,50 B"_s, u" "_s),
                  u"Chleb razowy krojony"_s, 350, u'B'},
        TSaleCase{"quantity_from_column_2", Fx::Marked(u" 2*3,50"_s.leftJustified(36, u' ') + u"7,00 A"_s, u" "_s),
                  u"Chleb razowy krojony"_s, 350, u'A'}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ParseSaleLine, BlankNameOnFirstLineStaysEmpty)
{
    TPozParagonu item;
    // At index 0 there is no line above, so a blank name stays empty instead of being borrowed.
    ParseSaleLine(TReportText({SaleLine(QString(), u"1*4,00"_s, u"4,00"_s, u'A')}), 0, item);
    EXPECT_TRUE(item.Nazwa.isEmpty());
}

// A day: a non-fiscal printout, receipt 12, a printout-less gap, receipt 00123/0045, receipt 12
// again, and a daily report closing the file.
QStringList Day()
{
    QStringList l{u"SKLEP TESTOWY"_s};
    l += Fx::Printout(u"15-03-2024"_s, u"#0003"_s, u"08:00:00"_s, false, {});
    l += Fx::Printout(u"15-03-2024"_s, u"00012"_s, u"08:10:00"_s, true,
                      {{u"CHLEB"_s, u"1*4,00"_s, u"4,00"_s, u'A'}});
    // Only the five columns 00123 become the receipt number; the /0045 after them does not.
    l += Fx::Printout(u"15-03-2024"_s, u"00123/0045"_s, u"09:00:00"_s, true,
                      {{u"MLEKO"_s, u"1*3,00"_s, u"3,00"_s, u'B'}});
    // The same number 12 appears under a later date, so the range and collection tests meet a
    // duplicate.
    l += Fx::Printout(u"16-03-2024"_s, u"00012"_s, u"10:00:00"_s, true,
                      {{u"SER"_s, u"1*9,00"_s, u"9,00"_s, u'C'}});
    l += Fx::Printout(u"16-03-2024"_s, u"#0004  RAPORT DOBOWY"_s, u"22:00:00"_s, false, {});
    return l;
}

TEST(ReadPrintoutHeader, ReadsReceiptHeaderAndMovesToEnd)
{
    const TReportText text(Day());
    TParagon h;
    qsizetype i = 10;    // MarkStart of 00123/0045
    ASSERT_EQ(text.Marker(i), TMarker::Start);
    // From the Start line the reader walks to the printout's End line at 14 and leaves the index
    // there.
    ReadPrintoutHeader(text, i, h);
    EXPECT_EQ(i, 14);
    EXPECT_TRUE(h.Paragon);
    EXPECT_EQ(h.Numer, u"00123"_s);
    EXPECT_EQ(h.Godzina, u"09:00:00"_s);
    EXPECT_EQ(h.Data, u"15-03-2024"_s);

    qsizetype n = 1;     // the non-fiscal printout keeps nothing of a number but its text
    ReadPrintoutHeader(text, n, h);
    EXPECT_FALSE(h.Paragon);
    EXPECT_EQ(h.Numer, u"#0003 "_s);
}

TEST(ReadPrintoutHeader, WithoutEndLineIndexStaysAndReusedRecordKeepsNumber)
{
    // There is a Start line and a receipt line but no number or End line. Data and Paragon are
    // set, while Numer, with no number line to read, keeps the value left from the previous use of
    // the record.
    const TReportText text({Fx::Marked(u"17-03-2024"_s, u"\t"_s), Fx::Marked(u"PARAGON"_s, u"  "_s)});
    TParagon h;
    h.Numer = u"00077"_s;
    h.Godzina = u"11:11:11"_s;
    qsizetype i = 0;
    ReadPrintoutHeader(text, i, h);
    EXPECT_EQ(i, 0);
    EXPECT_TRUE(h.Paragon);
    EXPECT_EQ(h.Numer, u"00077"_s);
    EXPECT_EQ(h.Data, u"17-03-2024"_s);
}

TEST(ReceiptNumbers, RangeSkipsNonFiscalAndReadsFiveColumns)
{
    int first = -1, last = -1;
    FindReceiptNumberRange(TReportText(Day()), first, last);
    // Day holds receipts 12, 123 and 12, yet first and last are both 12. The non-fiscal #0003
    // before them is skipped, and the last receipt is the second 12.
    EXPECT_EQ(first, 12);
    EXPECT_EQ(last, 12);

    QStringList l = Day();
    // A number line is inserted before all the others. "012345" reads as 1234 because only columns
    // 1 to 5 count.
    l.insert(1, Fx::Marked(u"012345"_s.leftJustified(34, u' ') + u"07:00:00"_s, u" \t"_s));
    FindReceiptNumberRange(TReportText(l), first, last);
    EXPECT_EQ(first, 1234);

    // With no number line read, both results come back as 0.
    FindReceiptNumberRange(TReportText({u"x"_s, Fx::Marked(u"00005"_s, u" \t"_s)}), first, last);
    EXPECT_EQ(first, 0) << "the last line is not examined";
    EXPECT_EQ(last, 0);
}

struct TNumberCase
{
    const char *name;
    QString columns;    // the start of the number line
    int number;
};

class ReceiptNumberTest : public ::testing::TestWithParam<TNumberCase> {};

// Columns 1..5 of a number line are a decimal integer or read as 0.
TEST_P(ReceiptNumberTest, ReadsColumnsOneToFive)
{
    // The number columns are padded to 34 so that the eight-character time fills columns 35 to 42;
    // " \t" is the Number marker text.
    const QString numberLine = Fx::Marked(GetParam().columns.leftJustified(34, u' ') + u"08:00:00"_s, u" \t"_s);
    const TReportText text({u"SKLEP"_s, numberLine, u"tail"_s});
    int first = -1, last = -1;
    FindReceiptNumberRange(text, first, last);
    EXPECT_EQ(first, GetParam().number);
    EXPECT_EQ(last, GetParam().number);

    // The line ranges find a receipt by the same number.
    if (GetParam().number == 0)
        return;
    int from = GetParam().number, to = GetParam().number;
    ReceiptRangeToLines(text, from, to);
    EXPECT_EQ(from, 0);
    EXPECT_EQ(to, 2);
}

// Leading blanks and a minus sign are accepted, so "  123" gives 123 and "-0012" gives -12.
// Trailing or inner blanks, a slash inside the five columns, letters and hexadecimal prefixes all
// give 0. A slash in column 6 lies outside the number.
INSTANTIATE_TEST_SUITE_P(
    Table, ReceiptNumberTest,
    ::testing::Values(TNumberCase{"five_digits", u"00123"_s, 123},
                      TNumberCase{"six_digits_read_five", u"012345"_s, 1234},
                      TNumberCase{"slash_after_five", u"00123/0045"_s, 123},
                      TNumberCase{"leading_blanks", u"  123"_s, 123},
                      TNumberCase{"trailing_blanks", u"123  "_s, 0},
                      TNumberCase{"blank_inside", u"12 34"_s, 0},
                      TNumberCase{"slash_inside", u"123/4"_s, 0},
                      TNumberCase{"letter", u"0012A"_s, 0},
                      TNumberCase{"hexadecimal", u"0x1F0"_s, 0},
                      TNumberCase{"dollar_hexadecimal", u"$1F00"_s, 0},
                      TNumberCase{"blank", u"     "_s, 0},
                      TNumberCase{"sign_only", u"-    "_s, 0},
                      TNumberCase{"signed", u"-0012"_s, -12}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ReceiptNumbers, RangeToLinesCoversWholePrintouts)
{
    const TReportText text(Day());
    int from = 123, to = 123;
    ReceiptRangeToLines(text, from, to);
    EXPECT_EQ(from, 10);     // after the end line of receipt 12
    EXPECT_EQ(to, 14);

    from = 12;               // twice in the file: the occurrence nearest the start decides
    to = 12;
    ReceiptRangeToLines(text, from, to);
    EXPECT_EQ(from, 5);
    EXPECT_EQ(to, 9);

    from = 12;
    to = 999;
    ReceiptRangeToLines(text, from, to);
    // A "to" number that no printout carries gives -1.
    EXPECT_EQ(to, -1);

    // First printout of the file; no end line after the number line.
    QStringList l = Fx::Printout(u"15-03-2024"_s, u"00001"_s, u"08:00:00"_s, true, {}, false);
    l << u"tail"_s;
    from = 1;
    to = 1;
    ReceiptRangeToLines(TReportText(l), from, to);
    EXPECT_EQ(from, 0);
    EXPECT_EQ(to, l.size() - 1);
}

// The number is columns 1..6 as printed, so "00012" followed by a space keeps the space.
TEST(CollectReceiptPrintout, AppendsEveryFiscalPrintoutWithThatNumber)
{
    const QStringList day = Day();
    const TReportText text(day);
    QStringList out{u"TITLE"_s};
    CollectReceiptPrintout(text, u"00012 "_s, out);
    EXPECT_EQ(out, QStringList{u"TITLE"_s} + day.mid(5, 5) + day.mid(15, 5));

    out.clear();
    CollectReceiptPrintout(text, u"#0003 "_s, out);
    EXPECT_TRUE(out.isEmpty()) << "non-fiscal printouts are never copied";
    // The printout shows "00123/0045", yet "00123" still matches and adds its five lines.
    CollectReceiptPrintout(text, u"00123"_s, out);
    EXPECT_EQ(out.size(), 5);
}

TEST(CollectReceiptPrintout, StartsAtLineZeroAndRunsToEndOfFileWithoutEndLine)
{
    const QStringList l = Fx::Printout(u"15-03-2024"_s, u"00001"_s, u"08:00:00"_s, true,
                                       {{u"A"_s, u"1*1,00"_s, u"1,00"_s, u'A'}}, false);
    QStringList out;
    CollectReceiptPrintout(TReportText(l), u"00001 "_s, out);
    EXPECT_EQ(out, l);
}

// The text form a receipt search prints: for each number, an empty line and the lines
// CollectReceiptPrintouts gives, each ending with a line feed, in UTF-8. Stored bytes (Polish
// letters among plain ones, quotes and a dash of three UTF-8 bytes, a TAB in the printed columns)
// and wide text with a lone surrogate, which only QString's own conversion knows how to write.
TEST(CollectReceiptPrintoutsUtf8, GivesTheLinesOfEachNumberAsPrinted)
{
    QStringList day = Day();
    day[7] = u"„ŻÓŁTY” SER\t1*4,00"_s;
    day[12] = u"MLEKO 3,2% ŁACIATE 1L — zażółć gęślą jaźń 1*3,00"_s;
    QStringList wide = day;
    wide[17] = u"SER "_s + QChar(0xD800) + u" ŻÓŁTY"_s;

    QTemporaryDir dir;
    const QString path = dir.filePath(u"0045.txt"_s);
    QByteArray bytes;
    for (const QString &line : std::as_const(day))
        bytes += ToCp1250(line) + "\r\n";
    TestSupport::WriteFile(path, bytes);
    TReportText stored;
    stored.Load(path);

    const auto check = [](const TReportText &text) {
        // "00077 " matches no printout, so its list stays empty and its UTF-8 text is only the
        // leading line feed.
        QHash<QString, QStringList> lines{{u"00012 "_s, {}}, {u"00123"_s, {}}, {u"00077 "_s, {}}};
        CollectReceiptPrintouts(text, lines);
        QHash<QString, QByteArray> utf8{{u"00012 "_s, {}}, {u"00123"_s, {}}, {u"00077 "_s, {}}};
        CollectReceiptPrintoutsUtf8(text, utf8);
        // The byte map must keep all three keys, whether matched or not.
        ASSERT_EQ(utf8.size(), lines.size());
        for (auto it = lines.cbegin(); it != lines.cend(); ++it) {
            SCOPED_TRACE(it.key().toStdString());
            // The expected bytes are built from the lines CollectReceiptPrintouts gave, so the two
            // collectors must agree line for line.
            QString expected = u"\n"_s;
            for (const QString &line : it.value())
                expected += line + u"\n"_s;
            EXPECT_EQ(utf8.value(it.key()), expected.toUtf8());
        }
        EXPECT_EQ(lines.value(u"00012 "_s).size(), 10);
        EXPECT_EQ(utf8.value(u"00077 "_s), "\n");
    };
    {
        SCOPED_TRACE("stored bytes");
        check(stored);
    }
    {
        SCOPED_TRACE("wide text");
        check(TReportText(wide));
    }
}

} // namespace
