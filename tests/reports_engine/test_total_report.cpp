/*
 * Tests the total-report builder, a wizard that takes the last medium first and then every medium
 * from 1 onward, gathering the report lines. Each test writes two card folders into a temporary
 * directory and drives Start and AddMedium on a fixed clock. It then checks the step returned, the
 * message or error text and the lines. Start on the last card gives the medium count, so in every
 * full run that card is passed twice. Covered are the order of media and a wrong folder, a
 * finished builder, the currency split, a missing daily report that throws and can be retried, a
 * folder without labels, progress callbacks and the user's stop.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "BuilderFixture.h"
#include "Fixtures.h"
#include "reports/engine/TotalReport.h"
#include "shared/AppError.h"
#include "shared/Clock.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// Two copies of one printer's media: card1 holds medium 1 (reports 1, 2), card2 the label of
// medium 1 and medium 2 (reports 3, and 4 in EUR).
class TotalReportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fFirst = fRoot.path() + u"/card1/"_s;
        fLast = fRoot.path() + u"/card2/"_s;
        Fx::WriteLabel(fFirst, Fx::ClosedLabel(1, 1, u"01-03-2024"_s, 2, u"02-03-2024"_s));
        // The last card carries medium 1's closed label beside medium 2's open label; Start on it
        // reports two media.
        Fx::WriteLabel(fLast, Fx::ClosedLabel(1, 1, u"01-03-2024"_s, 2, u"02-03-2024"_s));
        Fx::WriteLabel(fLast, Fx::OpenLabel(2, 3, u"03-03-2024"_s));
        Bx::WriteDay(fFirst, 1, u"01-03-2024"_s);
        // The path of report 2's file is kept so the missing-report test can delete it and write
        // it again.
        fMissing = Bx::WriteDay(fFirst, 2, u"02-03-2024"_s);
        Bx::WriteDay(fLast, 3, u"03-03-2024"_s);
        Bx::WriteDay(fLast, 4, u"04-03-2024"_s, u"EUR"_s);
    }

    // A builder that has taken both media.
    void BuildWhole(TTotalReportBuilder &b) const
    {
        // The last card first gives the count; then media 1 and 2 follow in order, so fLast is
        // passed twice.
        ASSERT_EQ(b.Start(fLast), TTotalReportBuilder::TStep::NextMedium);
        ASSERT_EQ(b.AddMedium(fFirst), TTotalReportBuilder::TStep::NextMedium);
        ASSERT_EQ(b.AddMedium(fLast), TTotalReportBuilder::TStep::Done);
    }

    QTemporaryDir fRoot;
    QString fFirst, fLast, fMissing;
    // A fixed clock makes summary times exact; the progress test moves it with Set.
    TFixedClock fClock{QDateTime(QDate(2024, 5, 6), QTime(13, 14, 15))};
};

TEST_F(TotalReportTest, AsksForTheMediaInOrderAndRejectsAnotherFolder)
{
    TTotalReportBuilder b(true, &fClock);
    EXPECT_TRUE(b.Message().startsWith(u"1. Wskaż folder"_s));
    ASSERT_EQ(b.Start(fLast), TTotalReportBuilder::TStep::NextMedium);
    EXPECT_EQ(b.DiskCount(), 2);
    EXPECT_EQ(b.Message(), u"2. Zmień nośnik lub wybierz folder, który zawiera dane nośnika 1 kasy rejestrującej "
                           u"ABC 12345678 i wciśnij przycisk „Dalej”"_s);
    // Card2 when medium 1 is expected is refused; the builder stays at medium 1, as the next call
    // with card1 succeeding shows.
    EXPECT_EQ(b.AddMedium(fLast), TTotalReportBuilder::TStep::WrongFolder);
    EXPECT_EQ(b.ErrorText(), u"Ten folder nie zawiera informacji kasy ABC 12345678 i nośnika o numerze 1."_s);
    ASSERT_EQ(b.AddMedium(fFirst), TTotalReportBuilder::TStep::NextMedium);
    EXPECT_TRUE(b.Message().startsWith(u"3. Zmień nośnik"_s));
    ASSERT_EQ(b.AddMedium(fLast), TTotalReportBuilder::TStep::Done);
    EXPECT_TRUE(b.Done());
}

TEST_F(TotalReportTest, FinishedReportTakesNoMediumAgain)
{
    TTotalReportBuilder b(true, &fClock);
    BuildWhole(b);
    const QStringList done = b.Lines();
    bool accepted = false;
    // After Done, AddMedium answers Done again, leaves the lines as they were and never runs the
    // accepted callback; the progress argument is left empty.
    EXPECT_EQ(b.AddMedium(fLast, {}, [&] { accepted = true; }), TTotalReportBuilder::TStep::Done);
    EXPECT_EQ(b.Lines(), done);
    EXPECT_FALSE(accepted);
}

TEST_F(TotalReportTest, ReportSplitsWhereTheCurrencyChanges)
{
    TTotalReportBuilder b(true, &fClock);
    BuildWhole(b);
    const QStringList &lines = b.Lines();
    EXPECT_EQ(lines.first(), u"  SKLEP \"POD LIPĄ\"\t"_s);
    // One title per part: PLN over reports 1 to 3 (01-03 to 03-03), then EUR from report 4
    // (04-03).
    EXPECT_EQ(lines.count(u"          ŁĄCZNY RAPORT OKRESOWY"_s), 2) << "the currency changes on medium 2";
    EXPECT_TRUE(lines.contains(u"       Od 01-03-2024 do 03-03-2024"_s));
    EXPECT_TRUE(lines.contains(u"       Od 04-03-2024 do 04-03-2024"_s));
    EXPECT_EQ(lines.count(u"            Nr rap.  Od 1 do 3"_s), 2) << "slot and summary";
}

TEST_F(TotalReportTest, MissingReportStopsAndTheMediumCanBeAddedAgain)
{
    TTotalReportBuilder b(false, &fClock);
    // Deleting report 2's file leaves card1 incomplete before it is ever added.
    QDir().remove(fMissing);
    ASSERT_EQ(b.Start(fLast), TTotalReportBuilder::TStep::NextMedium);
    try {
        b.AddMedium(fFirst);
        FAIL() << "no error";
    } catch (const TAppError &e) {
        EXPECT_EQ(e.Message(), u"Brak raportu fiskalnego numer 2 na nośniku numer 1 drukarki fiskalnej ABC 12345678"_s);
    }
    // The failed medium adds no lines, so adding it again later cannot double the report.
    EXPECT_TRUE(b.Lines().isEmpty());
    Bx::WriteDay(fFirst, 2, u"02-03-2024"_s);
    ASSERT_EQ(b.AddMedium(fFirst), TTotalReportBuilder::TStep::NextMedium);
    // With the file written back, card1 is accepted and report 1's line appears exactly once.
    EXPECT_EQ(b.Lines().count(Fx::Right(u"01-03-2024     RAPORT NR"_s, u"0001"_s)), 1);
}

TEST_F(TotalReportTest, FolderWithoutLabelsIsRefused)
{
    TTotalReportBuilder empty(false, &fClock);
    // The root holds only the card subfolders; Start does not take labels from them and answers
    // NoLabels.
    EXPECT_EQ(empty.Start(fRoot.path()), TTotalReportBuilder::TStep::NoLabels);
    EXPECT_EQ(empty.ErrorText(), u"Folder \"%1\" nie zawiera informacji o nośnikach."_s.arg(fRoot.path()));
}

TEST_F(TotalReportTest, ProgressCountsReportNumbersAndSummariesTakeTheirOwnTime)
{
    TTotalReportBuilder b(true, &fClock);
    ASSERT_EQ(b.Start(fLast), TTotalReportBuilder::TStep::NextMedium);
    EXPECT_EQ(b.MediumFirstReport(), 1);
    const QDateTime start = fClock.Now();
    QList<int> reports;
    // done counts reports finished on the current medium, so adding MediumFirstReport gives the
    // report number; the clock then stands one minute per report past 13:14:15, e.g. report 4 at
    // 13:18:15. Returning true lets the build go on.
    const auto progress = [&](int done, int) {
        const int report = b.MediumFirstReport() + done;
        reports << report;
        fClock.Set(start.addSecs(60 * report));
        return true;
    };
    int acceptedAt = 0;
    // Runs once a medium is taken, so CurrentDisk names the medium just accepted: 1 after card1, 2
    // after card2.
    const auto accepted = [&] { acceptedAt = b.CurrentDisk(); };
    ASSERT_EQ(b.AddMedium(fFirst, progress, accepted), TTotalReportBuilder::TStep::NextMedium);
    EXPECT_EQ(acceptedAt, 1);
    // Medium 1 held reports 1 and 2, so the next medium starts at report 3.
    EXPECT_EQ(b.MediumFirstReport(), 3);
    ASSERT_EQ(b.AddMedium(fLast, progress, accepted), TTotalReportBuilder::TStep::Done);
    EXPECT_EQ(acceptedAt, 2);
    // Each report is reported once: 1 and 2 from card1, 3 and 4 from card2.
    EXPECT_EQ(reports, (QList<int>{1, 2, 3, 4}));
    // PLN closes at report 4 (EUR), the EUR part at the end.
    EXPECT_EQ(Bx::SummaryTimes(b.Lines()), (QStringList{u"13:18:15"_s, u"13:18:15"_s}));
}

TEST_F(TotalReportTest, StopByUserEndsTheWizard)
{
    TTotalReportBuilder b(true, &fClock);
    b.Start(fLast);
    // The callback returns false once done reaches 1, so card1 stops after its first report and
    // the stop line ends the lines.
    EXPECT_EQ(b.AddMedium(fFirst, [](int done, int) { return done < 1; }), TTotalReportBuilder::TStep::Interrupted);
    EXPECT_EQ(b.Lines().last(), u"Przerwane przez użytkownika."_s);
    // An interrupted builder answers Interrupted to any later medium and appends the stop line
    // again, making two.
    EXPECT_EQ(b.AddMedium(fLast), TTotalReportBuilder::TStep::Interrupted);
    EXPECT_EQ(b.Lines().count(u"Przerwane przez użytkownika."_s), 2);
}

} // namespace
