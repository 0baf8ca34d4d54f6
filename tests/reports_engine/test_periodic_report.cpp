/*
 * Tests BuildPeriodicReport end to end on the OneMediumTest fixture's medium, for month,
 * date-range and report-range requests. Each test adjusts a request from Request(type) and checks
 * the result's status, caption, message or lines. Some tests pass a progress callback that
 * receives the files done and the total, and returns whether to go on. Errors such as a month that
 * does not exist or a broken report file arrive as a thrown TAppError.
 */
#include <gtest/gtest.h>

#include <vector>

#include <QDir>

#include "BuilderFixture.h"
#include "Fixtures.h"
#include "reports/engine/PeriodicReport.h"
#include "shared/AppError.h"
#include "TestSupport.h"

using namespace Qt::Literals::StringLiterals;

namespace {

using PeriodicReportTest = OneMediumTest;

TEST_F(PeriodicReportTest, MonthlyReportAsksFirstWhenAnEarlierMediumHoldsThePeriod)
{
    TPeriodicRequest r = Request(TPeriodicType::Month);
    // With CurrentMediumOnly off, a month reaching back to medium 1 returns a question instead of
    // lines, with that medium's number and a caption of device, medium and month.
    r.CurrentMediumOnly = false;
    const TPeriodicResult asked = BuildPeriodicReport(r);
    EXPECT_EQ(asked.Status, TPeriodicStatus::AskEarlierMedia);
    EXPECT_EQ(asked.EarlierMedium, 1);
    EXPECT_EQ(asked.Message, u"Dane raportu znajdują się na więcej niż jeden nośnik. Czy wygenerować raport tylko z beżącego nośnika?"_s);
    EXPECT_EQ(asked.Caption, u"ABC 12345678 [002]: 2024\\03"_s);
    EXPECT_TRUE(asked.Lines.isEmpty());
}

TEST_F(PeriodicReportTest, MonthlyReportOfTheCurrentMediumCopiesEachReport)
{
    // The fixture's March reports 44 to 46 sum to 57,00, and the summary time comes from the
    // fixture clock.
    const TPeriodicResult built = BuildPeriodicReport(Request(TPeriodicType::Month));
    ASSERT_EQ(built.Status, TPeriodicStatus::Built);
    EXPECT_EQ(built.Lines.mid(0, 9), (QStringList{
        u"  SKLEP \"POD LIPĄ\"\t"_s, u"  NIP 521-000-12-34"_s, u"06-05-2024"_s, Bx::Dashes,
        u"       R A P O R T   F I S K A L N Y"_s, u"   O K R E S O W Y   M I E S I Ę C Z N Y"_s, QString(),
        u"Miesiąć: 03-2024"_s, u"           Nr rap.  Od 44 do 46"_s}));
    EXPECT_EQ(built.Lines[9], Bx::Dashes + u"\t"_s);
    EXPECT_TRUE(built.Lines.contains(Fx::Right(u"ŁĄCZNA NALEŻNOŚĆ"_s, u"57,00"_s)));
    EXPECT_TRUE(built.Lines.contains(u"#                                 13:14:15"_s));
    // Each report's copy appears exactly once in the full form.
    EXPECT_EQ(built.Lines.count(Fx::Right(u"15-03-2024     RAPORT NR"_s, u"0045"_s)), 1) << "full form copies each report";
}

TEST_F(PeriodicReportTest, DateRangeReadsTheSameInEitherOrder)
{
    TPeriodicRequest r = Request(TPeriodicType::Dates);
    const TPeriodicResult swapped = BuildPeriodicReport(r);
    // Swapping From and To gives the same lines, and the caption shows the dates in ascending
    // order.
    std::swap(r.Period.From, r.Period.To);
    const TPeriodicResult ordered = BuildPeriodicReport(r);
    EXPECT_EQ(swapped.Lines, ordered.Lines);
    EXPECT_EQ(swapped.Caption, u"ABC 12345678 [002]: 14-03-2024 - 16-03-2024"_s);
    EXPECT_TRUE(swapped.Lines.contains(u"       Od 14-03-2024 do 16-03-2024"_s));
}

TEST_F(PeriodicReportTest, DateRangeSplitsWhereTheCurrencyChanges)
{
    TPeriodicRequest r = Request(TPeriodicType::Dates);
    // Widening the range into April crosses PLN, EUR and PLN again, so three sub-period summaries
    // appear, with six NIEFISKALNY lines in all.
    r.Period.To = QDate(2024, 4, 30);
    r.Short = true;
    const TPeriodicResult split = BuildPeriodicReport(r);
    EXPECT_EQ(split.Lines.count(u"          ŁĄCZNY RAPORT OKRESOWY"_s), 3) << "PLN, EUR, PLN again";
    EXPECT_EQ(split.Lines.count(u"             # NIEFISKALNY #"_s), 6);
}

TEST_F(PeriodicReportTest, MonthlyReportRefusesAMonthOfTwoCurrencies)
{
    TPeriodicRequest month = Request(TPeriodicType::Month);
    month.Period.Month = u"2024\\04"_s;
    // April holds two currencies, so the monthly form refuses it, and the message becomes the only
    // line.
    const TPeriodicResult refused = BuildPeriodicReport(month);
    EXPECT_EQ(refused.Status, TPeriodicStatus::MixedCurrencies);
    EXPECT_EQ(refused.Lines, QStringList{refused.Message});
    EXPECT_TRUE(refused.Message.startsWith(u"Wykonanie raportu miesięcznego jest niemożliwe"_s));
}

TEST_F(PeriodicReportTest, ReportRangeOfOneReport)
{
    TPeriodicRequest one = Request(TPeriodicType::Reports);
    one.Period = PeriodOfReports(45, 45);
    const TPeriodicResult single = BuildPeriodicReport(one);
    EXPECT_EQ(single.Caption, u"ABC 12345678 [002]: 0045 - 0045"_s);
    EXPECT_TRUE(single.Lines.contains(u"           Nr rap.  Od 45 do 45"_s));
}

TEST_F(PeriodicReportTest, ReportRangeWithoutTheCallersEntriesScansTheMedium)
{
    TPeriodicRequest scanned = Request(TPeriodicType::Reports);
    // The range is given high first, 46 to 44. With ReportEntries cleared the build scans the
    // medium itself and must produce the same lines as with the caller's list.
    scanned.Period = PeriodOfReports(46, 44);
    TPeriodicRequest given = scanned;
    scanned.ReportEntries.clear();
    EXPECT_EQ(BuildPeriodicReport(scanned).Lines, BuildPeriodicReport(given).Lines);
}

TEST_F(PeriodicReportTest, PeriodWithoutFilesHasNoSales)
{
    TPeriodicRequest empty = Request(TPeriodicType::Month);
    empty.Period.Month = u"2024\\05"_s;
    // A month with no report files gives a single notice line rather than an error.
    EXPECT_EQ(BuildPeriodicReport(empty).Lines, QStringList{u"Brak sprzedaży wg wybranych kryteriów"_s});
}

TEST_F(PeriodicReportTest, MediumWithoutReportsBuildsNothing)
{
    TPeriodicRequest empty = Request(TPeriodicType::Month);
    // NoReportsOnMedium ends the build with a status and a message.
    empty.NoReportsOnMedium = true;
    const TPeriodicResult none = BuildPeriodicReport(empty);
    EXPECT_EQ(none.Status, TPeriodicStatus::NoReports);
    EXPECT_EQ(none.Message, u"Brak raportów fiskalnych na tym nośniku."_s);
}

TEST_F(PeriodicReportTest, MonthThatIsNoneIsRefused)
{
    TPeriodicRequest r = Request(TPeriodicType::Month);
    // Month 13 does not exist, so the build throws an error naming the requested month.
    r.Period.Month = u"2024\\13"_s;
    try {
        BuildPeriodicReport(r);
        FAIL() << "no error";
    } catch (const TAppError &e) {
        EXPECT_EQ(e.Message(), u"Nieprawidłowy miesiąc raportu „2024\\13”."_s);
    }
}

TEST_F(PeriodicReportTest, StoppedReportSumsTheFilesRead)
{
    TPeriodicRequest all = Request(TPeriodicType::Reports);
    all.Period = PeriodOfReports(48, 44);
    std::vector<int> calls;
    // Five files are planned. The callback sees 0, 1 and 2 files done and returns false at 2,
    // which stops the build; the summary after the interruption line covers only the files read,
    // 14-03 to 15-03.
    const TPeriodicResult stopped = BuildPeriodicReport(all, [&](int done, int total) {
        calls.push_back(done);
        EXPECT_EQ(total, 5);
        return done < 2;
    });
    EXPECT_TRUE(stopped.Interrupted);
    EXPECT_EQ(calls, (std::vector<int>{0, 1, 2}));
    const qsizetype at = stopped.Lines.indexOf(u"Przerwane przez użytkownika."_s);
    ASSERT_GT(at, 0);
    EXPECT_EQ(stopped.Lines[at + 4], u"       Od 14-03-2024 do 15-03-2024"_s) << "summary of the files read";
}

TEST_F(PeriodicReportTest, SummariesShowTheTimeTheyAreWritten)
{
    // The clock moves on by a minute for every file read: PLN 14.03-16.03, EUR 01.04, PLN 02.04.
    TPeriodicRequest r = Request(TPeriodicType::Dates);
    r.Period = PeriodOfDates(QDate(2024, 3, 14), QDate(2024, 4, 30));
    r.Short = true;
    const QDateTime start = fClock.Now();
    // Each call moves the fixed clock one minute past the start for every file done, so each
    // summary time reflects when its part closed, not the start.
    const TPeriodicResult built = BuildPeriodicReport(r, [&](int done, int) {
        fClock.Set(start.addSecs(60 * (done + 1)));
        return true;
    });
    EXPECT_EQ(Bx::SummaryTimes(built.Lines), (QStringList{u"13:18:15"_s, u"13:19:15"_s, u"13:19:15"_s}))
        << "each summary when it closes its part, not when the build began";
}

TEST_F(PeriodicReportTest, BrokenFileStopsWithItsName)
{
    // The second file holds a title line and one marked line only; reading it throws an error
    // whose message contains the file's native path.
    TestSupport::WriteFile(fFiles[1], QByteArray("only a title\r\n") + Fx::Marked(u"x"_s, u"\t\t"_s).toLatin1());
    try {
        BuildPeriodicReport(Request(TPeriodicType::Dates));
        FAIL() << "no error";
    } catch (const TAppError &e) {
        EXPECT_TRUE(e.Message().contains(QDir::toNativeSeparators(fFiles[1]))) << e.Message().toStdString();
    }
}

} // namespace
