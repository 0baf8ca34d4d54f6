/*
 * Tests the all-sales screen, a wizard over a generated archive of one printer with three media of
 * four days each. Next answers the folder picker through an override and presses "Dalej". The
 * tests then read the step text, the result memo, the buttons' state and the message boxes the
 * fixture recorded. Covered are walking the media, refusing a wrong or empty folder and a missing
 * report that can be resumed without doubling lines. So are a stop noticed only at report numbers
 * divisible by ten, a finished report refusing more media, and closing and reopening the screen
 * from the main window, also during a build.
 */
#include "ScreensFixture.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>

#include "reports/app/AllSales_frame.h"
#include "reports/app/Main_form.h"
#include "reports/app/ReportTabs.h"
#include "shared/ui/FolderPicker.h"

using namespace Qt::Literals::StringLiterals;

namespace {

class AllSalesTest : public ScreensFixture
{
protected:
    // Three media of four days from seed 13; the stop test relies on their reports being 1-4, 5-8
    // and 9-12.
    void SetUp() override { fArchive = AddPrinter(3, 4, 13); }

    std::unique_ptr<TframeAllSales> Open() { return std::make_unique<TframeAllSales>(Context(), &Clock()); }

    // Points the wizard at folder and presses "Dalej".
    void Next(TframeAllSales &s, const QString &folder)
    {
        // The override lives only during this call and answers the dialog SpeedButton1 opens with
        // folder.
        TFolderPickerOverride picker([folder](const QString &, const QString &) { return folder; });
        Find<QToolButton>(&s, u"SpeedButton1"_s)->click();
        auto *next = Find<QPushButton>(&s, u"Button1"_s);
        // A failed ASSERT here leaves only this helper; the test itself goes on.
        ASSERT_TRUE(next->isEnabled());
        next->click();
    }

    QString Folder(int medium) const { return fArchive.Media.at(medium - 1).Folder; }
    QString Printer() const { return fArchive.Media.first().UniqueNumber; }
    static QString Message(const TframeAllSales &s) { return Find<QLabel>(&s, u"lbMess"_s)->text(); }
    static QStringList Result(const TframeAllSales &s) { return Find<TReportMemo>(&s, u"mm"_s)->Lines(); }

    QString StepText(int step, int medium) const
    {
        return u"%1. Zmień nośnik lub wybierz folder, który zawiera dane nośnika %2 kasy rejestrującej %3 i wciśnij "
               u"przycisk „Dalej”"_s.arg(step).arg(medium).arg(Printer());
    }

    // The report of an uninterrupted wizard over the three media.
    QStringList CleanReport()
    {
        // The reference report: the last medium first, then media 1 to 3, with no error and no
        // stop.
        auto s = Open();
        Next(*s, Folder(3));
        for (int m = 1; m <= 3; ++m)
            Next(*s, Folder(m));
        return Result(*s);
    }

    // The main window over the fixture's archive, its total-report screens on the fixture's clock.
    std::unique_ptr<TformMain> MainWindow()
    {
        TParamsEnvironment env;
        const QString ini = fDir.filePath(u"settings.ini"_s);
        env.Open = [ini] { return std::make_unique<QSettings>(ini, QSettings::IniFormat); };
        env.Clock = &fClock;
        env.ExecutableDir = fDir.path();
        TScreenFactories screens = DefaultScreenFactories();
        // The AllSales factory is replaced so the screen the window builds uses the fixture's
        // clock.
        screens.AllSales = [this](const TScreenContext &ctx) -> TReportScreen * { return new TframeAllSales(ctx, &Clock()); };
        auto w = std::make_unique<TformMain>(screens, env);
        w->SetPrintPreview(&Preview());
        return w;
    }

    static TframeAllSales *OpenFrom(TformMain &w)
    {
        // Triggering the action makes the window build the screen; the cast gives nullptr if
        // another screen is current.
        w.findChild<QAction *>(u"acAllSales"_s)->trigger();
        auto *screen = qobject_cast<TframeAllSales *>(w.CurrentScreen());
        EXPECT_NE(screen, nullptr);
        return screen;
    }

    // Closed screens are freed by deferred deletion; sending those events now lets the tests see a
    // QPointer go null.
    static void FlushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    static QString Medium(const TframeAllSales &s) { return Find<QLabel>(&s, u"lbDisk"_s)->text(); }

    TSampleArchive fArchive;
};

const QString FirstStepText =
    u"1. Wskaż folder, który zawiera dane ostatniego nośnika kasy rejestrującej i wciśnij przycisk „Dalej”"_s;

TEST_F(AllSalesTest, WalksThreeMediaAndRefusesTheWrongFolder)
{
    auto s = Open();
    EXPECT_EQ(Message(*s), FirstStepText);
    EXPECT_FALSE(Find<QPushButton>(s.get(), u"Button1"_s)->isEnabled());
    Next(*s, Folder(3));
    // Reading the last medium shows the count 3 and locks the radio group.
    EXPECT_EQ(Find<QLabel>(s.get(), u"lbDiskCnt"_s)->text(), u"3"_s);
    EXPECT_FALSE(Find<QGroupBox>(s.get(), u"RadioGroup1"_s)->isEnabled());
    EXPECT_EQ(Message(*s), StepText(2, 1));

    Next(*s, Folder(1));
    EXPECT_EQ(Message(*s), StepText(3, 2));
    EXPECT_EQ(Find<QLabel>(s.get(), u"lbDisk"_s)->text(), u"1"_s);

    // Medium 3 where medium 2 is expected.
    Next(*s, Folder(3));
    // One box, Dalej disabled again and the step text unchanged: the wizard still waits for medium
    // 2.
    ASSERT_EQ(fMessages.size(), 1);
    EXPECT_EQ(fMessages.first().Text,
              u"Ten folder nie zawiera informacji kasy %1 i nośnika o numerze 2."_s.arg(Printer()));
    EXPECT_FALSE(Find<QPushButton>(s.get(), u"Button1"_s)->isEnabled());
    EXPECT_EQ(Message(*s), StepText(3, 2));

    Next(*s, Folder(2));
    EXPECT_EQ(Message(*s), StepText(4, 3));
    EXPECT_TRUE(Result(*s).isEmpty());
    Next(*s, Folder(3));
    const QStringList report = Result(*s);
    EXPECT_FALSE(report.isEmpty());
    // Every medium's last report number appears somewhere in the report.
    for (const TSampleMedium &m : fArchive.Media)
        EXPECT_FALSE(report.filter(QString::number(m.ReportTo)).isEmpty());
    EXPECT_TRUE(Find<QToolButton>(s.get(), u"SpeedButton2"_s)->isEnabled());
    EXPECT_FALSE(Find<QPushButton>(s.get(), u"Button1"_s)->isEnabled());
    EXPECT_FALSE(Find<QPushButton>(s.get(), u"Button2"_s)->isEnabled());
    // After the last medium only Print is enabled; its click opens the preview, which
    // ClosesPreview rejects.
    EXPECT_TRUE(ClosesPreview([&] { Find<QToolButton>(s.get(), u"SpeedButton2"_s)->click(); }));
}

TEST_F(AllSalesTest, FolderWithoutLabelsIsRefusedAtTheStart)
{
    auto s = Open();
    const QString empty = fDir.filePath(u"pusty"_s) + QDir::separator();
    QDir().mkpath(empty);
    Next(*s, empty);
    ASSERT_EQ(fMessages.size(), 1);
    EXPECT_EQ(fMessages.first().Text, u"Folder \"%1\" nie zawiera informacji o nośnikach."_s.arg(QDir::toNativeSeparators(empty)));
    EXPECT_TRUE(Find<QGroupBox>(s.get(), u"RadioGroup1"_s)->isEnabled());
}

TEST_F(AllSalesTest, MissingReportStopsTheMediumAndItCanBeResumedWithoutDoubling)
{
    const QStringList expected = CleanReport();
    const TSampleMedium &first = fArchive.Media.first();
    // Index 2 is medium 1's third report file, so its report number is ReportFrom + 2.
    const QString missing = first.ReportFiles.at(2);
    const int missingNumber = first.ReportFrom + 2;
    // Renaming hides the file without losing it, so it can be brought back.
    ASSERT_TRUE(QFile::rename(missing, missing + u".bak"_s));

    auto s = Open();
    Next(*s, Folder(3));
    Next(*s, Folder(1));
    ASSERT_EQ(fMessages.size(), 1);
    EXPECT_EQ(fMessages.first().Text,
              u"Brak raportu fiskalnego numer %1 na nośniku numer 1 drukarki fiskalnej %2"_s.arg(missingNumber).arg(Printer()));
    EXPECT_FALSE(Find<QPushButton>(s.get(), u"Button1"_s)->isEnabled());
    EXPECT_EQ(Message(*s), StepText(2, 1));
    EXPECT_EQ(Medium(*s), u"1"_s) << "the medium being added, also when adding it failed";

    // The file is back: the same medium again, then the rest.
    ASSERT_TRUE(QFile::rename(missing + u".bak"_s, missing));
    // Medium 1 again from the start, then 2 and 3; equality with the clean report shows nothing of
    // the failed attempt was kept twice.
    for (int m = 1; m <= 3; ++m)
        Next(*s, Folder(m));
    EXPECT_EQ(Result(*s), expected);
}

TEST_F(AllSalesTest, StopIsNoticedAtReportNumbersDivisibleByTen)
{
    // Reports 1-4, 5-8 and 9-12: only report 10 lets the window answer.
    ASSERT_EQ(fArchive.Media.at(0).ReportFrom, 1);
    ASSERT_EQ(fArchive.Media.at(2).ReportFrom, 9);
    auto s = Open();
    Next(*s, Folder(3));
    auto *stop = Find<QPushButton>(s.get(), u"Button2"_s);
    // Fires the first time the event loop runs during a build; the window lets events through only
    // at report 10 on medium 3, so media 1 and 2 are read whole, report 9 is in and report 10 is
    // not.
    QTimer::singleShot(0, stop, [stop] { stop->click(); });
    Next(*s, Folder(1));
    Next(*s, Folder(2));
    EXPECT_EQ(Message(*s), StepText(4, 3)) << "media 1 and 2 are read whole";
    Next(*s, Folder(3));
    const QStringList report = Result(*s);
    EXPECT_EQ(report.last(), u"Przerwane przez użytkownika."_s);
    EXPECT_FALSE(report.filter(u"RAPORT NR 0009"_s).isEmpty());
    EXPECT_TRUE(report.filter(u"RAPORT NR 0010"_s).isEmpty());
    EXPECT_TRUE(Find<QToolButton>(s.get(), u"SpeedButton2"_s)->isEnabled());
}

TEST_F(AllSalesTest, FinishedReportTakesNoMediumAgain)
{
    const QStringList expected = CleanReport();
    auto s = Open();
    Next(*s, Folder(3));
    for (int m = 1; m <= 3; ++m)
        Next(*s, Folder(m));
    ASSERT_EQ(Result(*s), expected);
    EXPECT_FALSE(Message(*s).contains(u"Dalej"_s)) << "Dalej is disabled: the text asks for it no more";
    EXPECT_TRUE(Message(*s).contains(u"„Drukuj”"_s));

    // A folder chosen after Done leaves Dalej disabled; calling Button1Click directly changes no
    // line and shows no box.
    TFolderPickerOverride picker([this](const QString &, const QString &) { return Folder(3); });
    Find<QToolButton>(s.get(), u"SpeedButton1"_s)->click();
    EXPECT_FALSE(Find<QPushButton>(s.get(), u"Button1"_s)->isEnabled());
    s->Button1Click();
    EXPECT_EQ(Result(*s), expected);
    EXPECT_TRUE(fMessages.isEmpty());
}

TEST_F(AllSalesTest, ClosedScreenIsFreedAndReopeningStartsANewWizard)
{
    const QStringList expected = CleanReport();
    auto w = MainWindow();
    QPointer<TframeAllSales> first = OpenFrom(*w);
    ASSERT_TRUE(first);
    Next(*first, Folder(3));
    for (int m = 1; m <= 3; ++m)
        Next(*first, Folder(m));
    ASSERT_EQ(Result(*first), expected);

    // Closing gives the window its own title back; the screen is freed only once deferred deletes
    // run.
    Find<QToolButton>(first.data(), u"spbClose"_s)->click();
    EXPECT_EQ(w->windowTitle(), u"Lumeno Tervio 38KX"_s);
    FlushDeletes();
    EXPECT_TRUE(first.isNull());

    TframeAllSales *second = OpenFrom(*w);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(Message(*second), FirstStepText);
    EXPECT_TRUE(Result(*second).isEmpty());
    EXPECT_FALSE(Find<QPushButton>(second, u"Button1"_s)->isEnabled());
    EXPECT_TRUE(Find<QGroupBox>(second, u"RadioGroup1"_s)->isEnabled());
    // The new screen starts with a medium count of 0.
    EXPECT_EQ(Find<QLabel>(second, u"lbDiskCnt"_s)->text(), u"0"_s);

    // The last medium's folder and "Dalej" once more: the first step of the new wizard.
    Next(*second, Folder(3));
    EXPECT_EQ(Message(*second), StepText(2, 1));
    EXPECT_TRUE(Result(*second).isEmpty());
    for (int m = 1; m <= 3; ++m)
        Next(*second, Folder(m));
    EXPECT_EQ(Result(*second), expected);
}

TEST_F(AllSalesTest, ClosingDuringABuildStopsItAndFreesTheScreenAfterwards)
{
    auto w = MainWindow();
    QPointer<TframeAllSales> s = OpenFrom(*w);
    ASSERT_TRUE(s);
    Next(*s, Folder(3));
    Next(*s, Folder(1));
    Next(*s, Folder(2));
    // Closed while medium 3 is read: the window answers at report 10.
    auto *close = Find<QToolButton>(s.data(), u"spbClose"_s);
    // Close is clicked when the build on medium 3 first lets events through; the screen must
    // outlive its own build.
    QTimer::singleShot(0, close, [close] { close->click(); });
    Next(*s, Folder(3));
    ASSERT_TRUE(s) << "not freed under its own build";
    EXPECT_EQ(Result(*s).last(), u"Przerwane przez użytkownika."_s);
    FlushDeletes();
    EXPECT_TRUE(s.isNull());
    // Once freed no screen is current, and opening again starts at the first step.
    EXPECT_EQ(w->CurrentScreen(), nullptr);
    EXPECT_EQ(Message(*OpenFrom(*w)), FirstStepText);
}

} // namespace
