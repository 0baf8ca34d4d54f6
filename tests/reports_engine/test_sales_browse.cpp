/*
 * Tests the sales browser over the report files set up by OneMediumTest. It checks the receipt
 * numbers offered for a day and the caption and lines for one report between receipts 14 and 12.
 * It also checks a range of three reports cut at those receipts, and the option that shows only
 * the daily report printouts.
 */
#include <gtest/gtest.h>

#include "BuilderFixture.h"
#include "reports/engine/Receipts.h"
#include "reports/engine/SalesBrowse.h"

using namespace Qt::Literals::StringLiterals;

namespace {

class SalesBrowseTest : public OneMediumTest
{
protected:
    // Receipts 14 of the first report to 12 of the last, reports by their entry positions.
    TSalesBrowseRequest Browse(int fromIndex, int toIndex) const
    {
        TSalesBrowseRequest r;
        r.ReportEntries = fEntries;
        r.FromIndex = fromIndex;
        r.ToIndex = toIndex;
        r.ReceiptFrom = u"14"_s;
        r.ReceiptTo = u"12"_s;
        return r;
    }

    static QStringList Built(const TSalesBrowseRequest &r)
    {
        QStringList lines;
        BuildSalesBrowse(r, lines);
        return lines;
    }
};

TEST_F(SalesBrowseTest, ReceiptNumbersOfADayAreItsFiscalReceipts)
{
    EXPECT_EQ(ReceiptNumberChoices(fFiles[0]), (QStringList{u"12"_s, u"13"_s, u"14"_s}));
}

TEST_F(SalesBrowseTest, OneReportShowsEverythingBetweenTheReceiptsInEitherOrder)
{
    const TSalesBrowseRequest r = Browse(1, 1);
    EXPECT_EQ(SalesBrowseCaption(r), u"Par. nr od 14/0045 do 12/0045"_s);
    const QStringList day = Bx::DayLines(45, u"15-03-2024"_s, u"PLN"_s);
    QStringList expected;
    // The expected lines are the first 21 lines of report 45's day, each cut to its 42 printed
    // columns, so nothing after column 42 is shown.
    for (const QString &line : day.mid(0, 2 + 5 + 4 + 5 + 5))
        expected << line.left(42);
    EXPECT_EQ(Built(r), expected) << "the title, the non-fiscal printout, all three receipts";
}

TEST_F(SalesBrowseTest, RangeOfReportsCutsTheFirstAndTheLastAtTheirReceipts)
{
    // A range across reports prints only from receipt 14 on in the first report and only up to
    // receipt 12 in the last.
    EXPECT_EQ(Built(Browse(0, 2)).size(), 5 + 21 + 7)
        << "receipt 14 of the first, everything of the second, up to 12 of the last";
}

TEST_F(SalesBrowseTest, ReportsOnlyShowsTheDailyReportPrintouts)
{
    TSalesBrowseRequest r = Browse(0, 0);
    r.ReportsOnly = true;
    const QStringList lines = Built(r);
    ASSERT_FALSE(lines.isEmpty());
    // Each shown line is padded with blanks to 42 columns.
    EXPECT_EQ(lines.first(), u"14-03-2024  SKLEP TESTOWY"_s.leftJustified(42, u' ')) << "the printout of the daily report";
    EXPECT_EQ(lines[1], u"       RAPORT FISKALNY DOBOWY"_s.leftJustified(42, u' '));
    EXPECT_EQ(lines.last(), u"          ABC 12345678"_s.leftJustified(42, u' '));
}

} // namespace
