/*
 * Checks the periodic report built across a device's media. With only the current medium it equals
 * the one-medium report, a missing folder for an earlier medium raises TAppError, and an earlier
 * medium's daily reports come before the current one's in the output.
 */
#include <gtest/gtest.h>

#include <vector>

#include "BuilderFixture.h"
#include "Fixtures.h"
#include "reports/engine/PeriodicReportMedia.h"
#include "shared/AppError.h"

using namespace Qt::Literals::StringLiterals;

namespace {

using PeriodicReportOverMediaTest = OneMediumTest;

TEST_F(PeriodicReportOverMediaTest, CurrentMediumAloneIsTheSingleMediumReport)
{
    const TPeriodicRequest r = Request(TPeriodicType::Month);
    EXPECT_EQ(BuildPeriodicReportOverMedia(r, fRoot.path(), 2).Lines, BuildPeriodicReport(r).Lines);
}

TEST_F(PeriodicReportOverMediaTest, MissingMediumFolderIsRefused)
{
    EXPECT_THROW(BuildPeriodicReportOverMedia(Request(TPeriodicType::Month), fRoot.path(), 1), TAppError)
        << "medium 001 has no folder";
}

TEST_F(PeriodicReportOverMediaTest, EarlierMediumIsReadFirst)
{
    // Puts report 43 of 13-03-2024 into the folder for medium 001, which the call below reads
    // together with the fixture's reports.
    Bx::WriteDay(fRoot.path() + u"/ABC_12345678.001/"_s, 43, u"13-03-2024"_s);
    std::vector<int> totals;
    const TPeriodicResult both =
        BuildPeriodicReportOverMedia(Request(TPeriodicType::Month), fRoot.path(), 1, [&](int, int total) {
            totals.push_back(total);
            return true;
        });
    EXPECT_EQ(both.Status, TPeriodicStatus::Built);
    // There are four progress calls, each passing a total of 4; with the "Od 43 do 46" line this
    // shows that report 43 joined the fixture's reports.
    EXPECT_EQ(totals, (std::vector<int>{4, 4, 4, 4}));
    EXPECT_TRUE(both.Lines.contains(u"           Nr rap.  Od 43 do 46"_s));
    const qsizetype first = both.Lines.indexOf(Fx::Right(u"13-03-2024     RAPORT NR"_s, u"0043"_s));
    ASSERT_GE(first, 0);
    EXPECT_LT(first, both.Lines.indexOf(Fx::Right(u"14-03-2024     RAPORT NR"_s, u"0044"_s)));
}

} // namespace
