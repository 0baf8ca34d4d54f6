/*
 * Runs RunSalesSearch end to end over the one-medium fixture, whose copies hold reports 44 to 46
 * for 14-03 to 16-03-2024. It checks the returned caption, the title, the closing no-sales lines,
 * the receipt list and ShowReceipt.
 */
#include <gtest/gtest.h>

#include <QDir>

#include "BuilderFixture.h"
#include "reports/engine/SearchRun.h"

using namespace Qt::Literals::StringLiterals;

namespace {

class SearchRunTest : public OneMediumTest
{
protected:
    // A search over the dates 16-03 back to 14-03 (reports 44 to 46).
    TSalesSearchRequest Search(TSearchMode mode) const
    {
        TSalesSearchRequest r;
        r.MediumFolder = fMedium;
        r.MediumText = u"002"_s;
        r.Labels = &fLabels;
        r.Mode = mode;
        // The later date comes first; the caption still reads from 14-03 to 16-03.
        r.Period = PeriodOfDates(QDate(2024, 3, 16), QDate(2024, 3, 14));
        return r;
    }

    static const QStringList &NoSales()
    {
        static const QStringList lines{QString(), u"Brak sprzedaży wg wybranych kryteriów"_s};
        return lines;
    }
};

TEST_F(SearchRunTest, RateSearchNamesTheRateAndThePeriod)
{
    TSalesSearchRequest r = Search(TSearchMode::Rate);
    r.Rate = u"23"_s;
    TSearchOutput out;
    // The caption joins the rate with a percent sign and the period.
    EXPECT_EQ(RunSalesSearch(r, out), u"23% od 14-03-2024 do 16-03-2024"_s);
    EXPECT_EQ(out.Result.count(u"Nr rap. 45"_s), 1);
    EXPECT_EQ(out.Title.first(), u"Sprzedaż towaru w stawce 23,00% od 14-03-2024 do 16-03-2024"_s);
}

TEST_F(SearchRunTest, NameSearchWithoutAMatchSaysSo)
{
    TSalesSearchRequest r = Search(TSearchMode::Name);
    r.Name = u"  kawa "_s;
    TSearchOutput out;
    // The name in the caption is trimmed.
    EXPECT_EQ(RunSalesSearch(r, out), u"kawa"_s);
    EXPECT_EQ(out.Result.mid(out.Result.size() - 2), NoSales());
}

TEST_F(SearchRunTest, EmptyReceiptListLeavesOnlyTheNoSalesLines)
{
    TSalesSearchRequest r = Search(TSearchMode::Name);
    r.Name = u"kawa"_s;
    r.ShowReceipts = true;
    TSearchOutput out;
    RunSalesSearch(r, out);
    // With the receipt list on and no match, not even the title stays in Result.
    EXPECT_EQ(out.Result, NoSales());
}

TEST_F(SearchRunTest, ReceiptListShowsItsFirstReceipt)
{
    TSalesSearchRequest r = Search(TSearchMode::Name);
    r.Name = u"mleko"_s;
    r.ShowReceipts = true;
    TSearchOutput out;
    RunSalesSearch(r, out);
    ASSERT_EQ(out.Receipts.size(), 3);
    // The path in each entry uses native separators.
    EXPECT_EQ(out.Receipts.first(), u"00013 /0044|"_s + QDir::toNativeSeparators(fFiles[0]));
    QStringList expected = out.Title;
    expected << QString();
    // The result shows the first receipt: the title, an empty line and its five lines from the
    // report 44 day.
    expected += Bx::DayLines(44, u"14-03-2024"_s, u"PLN"_s).mid(2 + 5 + 4, 5);
    EXPECT_EQ(out.Result, expected);
    EXPECT_EQ(ShowReceipt(out.Receipts[1], out.Title).last(), Bx::DayLines(45, u"15-03-2024"_s, u"PLN"_s)[2 + 5 + 4 + 4]);
}

TEST_F(SearchRunTest, PeriodWithoutFilesGivesNoCaption)
{
    TSalesSearchRequest r = Search(TSearchMode::Name);
    r.Name = u"mleko"_s;
    r.ShowReceipts = true;
    r.Period = PeriodOfDates(QDate(2024, 5, 1), QDate(2024, 5, 1));
    TSearchOutput out;
    // A period with no copies leaves the caption empty.
    EXPECT_TRUE(RunSalesSearch(r, out).isEmpty()) << "no file: the caption stays";
}

} // namespace
