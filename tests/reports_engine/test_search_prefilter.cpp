/*
 * Checks that searching what TSearchedCopy::Read leaves of a stored copy gives the same Result and
 * Receipts as searching every line of the fully loaded copy. Copies is a set of CP1250 files with
 * awkward line ends, tabs, Polish letters, cut printouts and matches at odd offsets. Each copy is
 * crossed with each search in Searches. Search runs the search function that fits the mode, so
 * both readings go through the same code. A last test checks that the reader keeps only the coffee
 * receipts while the daily report header stays readable.
 */
#include <gtest/gtest.h>

#include <functional>

#include <QTemporaryDir>

#include "Fixtures.h"
#include "reports/engine/DailyReport.h"
#include "reports/engine/ReportText.h"
#include "reports/engine/SalesSearch.h"
#include "reports/engine/SearchPrefilter.h"
#include "reports/engine/SearchRun.h"
#include "shared/AppError.h"
#include "shared/CodePage.h"
#include "TestSupport.h"

using namespace Qt::Literals::StringLiterals;

namespace {

const QString Period = u"w okresie od 15-03-2024 do 16-03-2024"_s;

// All receipts share one date and time; with withEnd false the printout is left unclosed.
QStringList Receipt(const QString &number, const std::vector<Fx::TItem> &items, bool withEnd = true)
{
    return Fx::Printout(u"15-03-2024"_s, number, u"10:00:00"_s, true, items, withEnd);
}

// A daily report with an 8,00% rate, so the rate search "8" has a letter to find.
QStringList Day()
{
    Fx::TBlock b;
    b.Rates[1] = u"8,00%"_s;
    return Fx::Block(b);
}

// Writes every line in CP1250 followed by eol, including the last line.
QByteArray Stored(const QStringList &lines, const QByteArray &eol = "\r\n")
{
    QByteArray bytes;
    for (const QString &line : lines)
        bytes += ToCp1250(line) + eol;
    return bytes;
}

const Fx::TItem Coffee{u"Kawa ziarnista"_s, u"1*19,99"_s, u"19,99"_s, u'A'};
const Fx::TItem Bread{u"Chleb żytni"_s, u"2*4,50"_s, u"9,00"_s, u'B'};
const Fx::TItem Turtle{u"ŻÓŁW pluszowy"_s, u"1*5,00"_s, u"5,00"_s, u'C'};

// Copies that put the byte-level reading to the test, each beside ordinary receipts.
struct TCopyCase
{
    const char *name;
    std::function<QByteArray()> bytes;
};

// Odd-numbered receipts (1, 3, 5) hold bread and coffee, and even ones hold bread only.
QStringList Ordinary()
{
    QStringList l{u"SKLEP TESTOWY"_s};
    for (int n = 1; n <= 6; ++n)
        l += Receipt(u"0000%1"_s.arg(n), n % 2 ? std::vector<Fx::TItem>{Bread, Coffee} : std::vector<Fx::TItem>{Bread});
    return l;
}

const TCopyCase Copies[] = {
    {"ordinary", [] { return Stored(Ordinary() + Day()); }},
    {"lf_and_lone_cr", []() -> QByteArray { return Stored(Ordinary() + Day(), "\n") + Stored(Ordinary(), "\r"); }},
    {"tab_inside_the_name",
     [] {
         QStringList r = Receipt(u"00020"_s, {Coffee});
         r[2].replace(u"Kawa ziarnista   "_s, u"Kawa\tziarnista"_s);
         return Stored(Ordinary() + r + Day());
     }},
    {"name_on_the_line_before",
     [] {
         // A receipt whose sale line has no name; the name stands on the line before.
         QStringList r = Receipt(u"00021"_s, {{QString(), u"1*19,99"_s, u"19,99"_s, u'A'}});
         r.insert(2, u"KAWA ZIARNISTA EXTRA DLUGA NAZWA"_s);
         return Stored(Ordinary() + r + Day());
     }},
    {"polish_letters_in_both_cases",
     [] { return Stored(Ordinary() + Receipt(u"00022"_s, {Turtle, {u"żółw mały"_s, u"1*2,00"_s, u"2,00"_s, u'B'}}) + Day()); }},
    {"receipt_without_number_line",
     [] {
         QStringList r = Receipt(u"00023"_s, {Coffee});
         // Removes the receipt's second-to-last line.
         r.removeAt(r.size() - 2);
         return Stored(Ordinary() + r + Day());
     }},
    {"start_inside_a_printout",
     [] {
         QStringList r = Receipt(u"00024"_s, {Coffee});
         // A marked line with a date and a name inside a printout, just after its first line.
         r.insert(1, Fx::Marked(u"16-03-2024 KAWA"_s, u"\t"_s));
         return Stored(Ordinary() + r + Day());
     }},
    {"last_printout_without_end", [] { return Stored(Ordinary() + Day() + Receipt(u"00025"_s, {Coffee}, false)); }},
    {"name_outside_printouts",
     [] { return Stored(Ordinary() + QStringList{u"KAWA B "_s, Fx::Marked(u"KAWA ziarnista   1*1,00    1,00 B"_s, u" "_s)} + Day()); }},
    {"sharp_s_in_the_copy",
     [] { return Stored(Ordinary() + Receipt(u"00026"_s, {{u"KAFFEE STRAßE"_s, u"1*1,00"_s, u"1,00"_s, u'A'}}) + Day()); }},
    {"tab_before_the_letter",
     [] {
         QStringList r = Receipt(u"00027"_s, {Bread});
         r[2] = u"Chleb\t"_s + r[2].mid(8);
         return Stored(Ordinary() + r + Day());
     }},
    {"no_daily_report", [] { return Stored(Ordinary()); }},
    {"names_at_every_step_of_the_scan",
     [] {
         QStringList l = Ordinary();
         // 34 receipts numbered 00100 to 00133 shift the name by 0 to 16 'x' characters and
         // alternate its case, so matches fall at each offset of the scan.
         for (int shift = 0; shift < 34; ++shift) {
             const QString name = QString(shift % 17, u'x') + (shift % 2 ? u" kAwA 1,5L"_s : u"KAWA 1,5l"_s);
             l += Receipt(u"%1"_s.arg(100 + shift, 5, 10, QLatin1Char('0')), {{name, u"1*2,00"_s, u"2,00"_s, u'B'}, Bread});
         }
         return Stored(l + Day());
     }},
    {"match_in_the_last_bytes",
     []() -> QByteArray {
         QByteArray bytes = Stored(Ordinary() + Day() + Receipt(u"00028"_s, {Bread, Coffee}, false));
         // Drops the final CRLF and appends a sale line without a line end, so the match lies in
         // the file's last bytes.
         bytes.chop(2);
         return bytes + "\r\nKawa 1,5L 1*1,00                   1,00 B ";
     }},
};

// text serves as the name, the symbol or the rate, depending on mode. receipts asks for the
// receipt list, and whole for whole-name matching.
struct TSearchCase
{
    const char *name;
    TSearchMode mode;
    QString text;    // name, symbol or rate
    bool receipts = false;
    bool whole = false;
};

const TSearchCase Searches[] = {
    {"name", TSearchMode::Name, u"kawa"_s},
    {"two_words", TSearchMode::Name, u"kawa ziarnista"_s},
    {"polish_name", TSearchMode::Name, u"żółw"_s},
    {"whole_name", TSearchMode::Name, u"Kawa ziarnista"_s, false, true},
    {"strasse", TSearchMode::Name, u"strasse"_s},
    {"name_receipts", TSearchMode::Name, u"kawa"_s, true},
    {"digits_and_letters", TSearchMode::Name, u"1,5l"_s},
    {"symbol", TSearchMode::Symbol, u"B"_s},
    {"symbol_receipts", TSearchMode::Symbol, u"A"_s, true},
    {"rate", TSearchMode::Rate, u"8"_s},
};

// The output of the search of one copy over every line, and over what the prefilter leaves.
void Search(const TSearchCase &s, const TSearchText &text, const QString &path, TSearchOutput &out)
{
    out.ReceiptListShown = s.receipts;
    const TSearchFile file{path, 1, nullptr};
    switch (s.mode) {
    case TSearchMode::Symbol:
        SearchBySymbol(text, s.text, Period, file, out);
        break;
    case TSearchMode::Rate:
        SearchByRate(text, s.text, u"od 15-03-2024 do 16-03-2024"_s, file, out);
        break;
    default:
        SearchByName(text, QString(), QString(), s.text, Period, false, s.whole, file, out);
        break;
    }
}

class SearchPrefilterTest : public ::testing::TestWithParam<std::tuple<TCopyCase, TSearchCase>> {};

TEST_P(SearchPrefilterTest, GivesWhatReadingEveryLineGives)
{
    const auto &[copy, search] = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath(u"0045.txt"_s);
    TestSupport::WriteFile(path, copy.bytes());

    TReportText whole;
    whole.Load(path);
    TSearchOutput expected;
    // The reference run searches the whole text as both of its parts.
    Search(search, TSearchText{whole, whole}, path, expected);

    TSalesSearchRequest request;
    request.Mode = search.mode;
    request.Name = search.text;
    // Each field gets the same text, as Search uses s.text whatever the mode.
    request.Symbol = search.text;
    request.Rate = search.text;
    request.ShowReceipts = search.receipts;
    TSearchedCopy reader(request, SearchName(search.text, false));
    TSearchOutput got;
    Search(search, reader.Read(path), path, got);

    EXPECT_EQ(got.Result, expected.Result);
    EXPECT_EQ(got.Receipts, expected.Receipts);
    // The reader must still hold the whole copy, line for line.
    EXPECT_EQ(reader.Whole().Lines(), whole.Lines());
}

INSTANTIATE_TEST_SUITE_P(Copies, SearchPrefilterTest, ::testing::Combine(::testing::ValuesIn(Copies), ::testing::ValuesIn(Searches)),
                         [](const auto &info) {
                             // Test names join the copy and search names, for example
                             // "ordinary_name".
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

TEST(SearchPrefilter, LeavesOnlyThePrintoutsThatCanMatch)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"0045.txt"_s);
    TestSupport::WriteFile(path, Stored(Ordinary() + Day()));
    TSalesSearchRequest request;
    request.Name = u"kawa"_s;
    TSearchedCopy reader(request, request.Name);
    const TSearchText text = reader.Read(path);
    // Receipts 1, 3 and 5 hold the coffee: six lines each.
    EXPECT_EQ(text.Scan.Count(), 3 * 6);
    EXPECT_EQ(ReadDailyReportHeader(text.Header).Numer, u"45"_s);
}

} // namespace
