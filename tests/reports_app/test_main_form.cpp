/*
 * Widget tests of the reports program's main window, run on a settings file in a temporary folder.
 * They cover its actions, menus and Alt keys, and how screens are shown, kept, recreated and
 * freed. They also cover the settings screen's save, default, browse and cancel, the help pages,
 * and how a bad setting, a first start and a missing reports folder are reported. The screen
 * factories are wrapped so they count creations and can be made to fail, and message boxes are
 * captured instead of shown. Each test can therefore check what the window created and what it
 * said.
 */
#include <gtest/gtest.h>

#include "QtPrint.h"

#include <QAction>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "CaptionSupport.h"
#include "reports/app/Main_form.h"
#include "reports/app/Params_frame.h"
#include "reports/engine/ReportsFolder.h"
#include "shared/AppError.h"
#include "shared/Clock.h"
#include "shared/ProjectUtils.h"
#include "shared/ui/FolderPicker.h"
#include "shared/ui/HelpOpener.h"
#include "shared/ui/Msg.h"
#include "shared/ui/ProgramSetup.h"
#include "TestSupport.h"

using namespace Qt::Literals::StringLiterals;

namespace {

const QString Caption = u"Lumeno Tervio 38KX"_s;

class MainFormTest : public ::testing::Test
{
protected:
    // Each test starts with the reports folder created and stored in the settings file, so the
    // window finds an empty archive rather than no folder at all.
    void SetUp() override
    {
        fIni = fDir.filePath(u"settings.ini"_s);
        QDir().mkpath(StoredFolder());
        QSettings ini(fIni, QSettings::IniFormat);
        ini.setValue(u"Directories/Reports"_s, StoredFolder());
        ini.sync();
    }

    QString DataFolder() const { return QDir::toNativeSeparators(fDir.filePath(u"dane"_s)); }
    // The folder uses native separators and ends with a separator, matching the form in which the
    // tests below expect the window to keep it.
    QString StoredFolder() const { return QDir::toNativeSeparators(fDir.filePath(u"archiwum"_s)) + QDir::separator(); }

    // The settings point at the given file, the clock at the fixed one, and the program and data
    // folders into the temporary folder.
    TParamsEnvironment Env(const QString &ini) const
    {
        TParamsEnvironment env;
        env.Open = [ini] { return std::make_unique<QSettings>(ini, QSettings::IniFormat); };
        env.Clock = &fClock;
        env.ExecutableDir = fDir.path();
        env.DataDir = DataFolder();
        return env;
    }

    // Factories that count the screens they create and can be made to fail.
    TScreenFactories CountingFactories()
    {
        // Each real factory is wrapped. While fFail is set, the wrapper throws a TAppError before
        // counting; otherwise it counts a creation under its key and then calls the real factory.
        const TScreenFactories real = DefaultScreenFactories();
        const auto wrap = [this](TScreenFactory f, const QString &key) {
            return [this, f, key](const TScreenContext &ctx) {
                if (fFail)
                    throw TAppError(u"Nie można utworzyć ekranu."_s);
                ++fCreated[key];
                return f(ctx);
            };
        };
        // The four wrapped factories are given by position, so they must follow the order of
        // TScreenFactories' members.
        return TScreenFactories{wrap(real.MonthReport, u"month"_s), wrap(real.AllSales, u"all"_s),
                                wrap(real.ShowSale, u"show"_s), wrap(real.SearchDetail, u"search"_s)};
    }

    std::unique_ptr<TformMain> MakeWindow()
    {
        // The window is sized and shown so that visibility checks and clicks act on a laid-out
        // window.
        auto w = std::make_unique<TformMain>(CountingFactories(), Env(fIni));
        w->resize(900, 600);
        w->show();
        return w;
    }

    static void Trigger(TformMain &w, const QString &action)
    {
        // An action with this object name must exist in the window.
        w.findChild<QAction *>(action)->trigger();
    }

    // Screens freed with deleteLater disappear only when deferred deletes are delivered, so tests
    // that expect a QPointer to go null call this first.
    static void FlushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    QTemporaryDir fDir;
    QString fIni;
    TFixedClock fClock{QDateTime(QDate(2024, 2, 15), QTime(12, 0))};
    // Counts how many screens each factory key has created.
    std::map<QString, int> fCreated;
    bool fFail = false;
    QStringList fErrors;
    // The note that the (empty) test archive holds no media is not an error.
    TMsg::TOverride fMsg{[this](TMsgKind kind, const QString &text, QMessageBox::StandardButtons) {
        // Only boxes other than Info count as errors, and every box is answered Ok without being
        // shown.
        if (kind != TMsgKind::Info)
            fErrors << text;
        return QMessageBox::Ok;
    }};
};

TEST_F(MainFormTest, HasEveryActionWithItsCaptionInTheMenusAndTheToolBar)
{
    auto w = MakeWindow();
    // With no screen open, the caption is the bare program caption and the help context is 1.
    EXPECT_EQ(w->windowTitle(), Caption);
    EXPECT_EQ(ApplicationTitle(), Caption);
    EXPECT_EQ(w->HelpContext(), 1);

    // Each action must exist, carry this text and be enabled.
    const std::map<QString, QString> captions{
        {u"acExit"_s, u"Zakończ"_s},
        {u"acParams"_s, u"Ustawienia"_s},
        {u"acMonthReport"_s, u"Raporty okresowe"_s},
        {u"acSearchDetail"_s, u"Wyszukiwanie sprzedaży"_s},
        {u"acAllSales"_s, u"Łączny raport okresowy"_s},
        {u"acShowSale"_s, u"Przeglądanie sprzedaży"_s},
        {u"acShowHelp"_s, u"Wyświetl Pomoc\tF1"_s},
        {u"acAbout"_s, u"Lumeno Tervio 38KX - informacje"_s}};
    for (const auto &[name, caption] : captions) {
        const QAction *a = w->findChild<QAction *>(name);
        ASSERT_NE(a, nullptr) << name.toStdString();
        EXPECT_EQ(a->text(), caption);
        EXPECT_TRUE(a->isEnabled());
    }
    EXPECT_EQ(w->findChild<QAction *>(u"acShowHelp"_s)->iconText(), u"Pomoc"_s);
    EXPECT_EQ(w->findChild<QAction *>(u"acAbout"_s)->iconText(), u"Informacja"_s);

    // Each menu is flattened to "title: names", with "-" for a separator, so order and grouping
    // are compared in one list.
    QStringList menus;
    for (QAction *menu : w->menuBar()->actions()) {
        QStringList entries;
        for (QAction *a : menu->menu()->actions())
            entries << (a->isSeparator() ? u"-"_s : a->objectName());
        menus << menu->text() + u": "_s + entries.join(u' ');
    }
    EXPECT_EQ(menus, (QStringList{u"&Plik: acParams - acExit"_s,
                                  u"&Raporty: acMonthReport acAllSales - acShowSale acSearchDetail"_s,
                                  u"&Pomoc: acShowHelp - acAbout"_s}));
}

TEST_F(MainFormTest, MenusOpenWithTheirAltKeys)
{
    auto w = MakeWindow();
    // The window must be active for Alt shortcuts to reach the menu bar.
    QApplication::setActiveWindow(w.get());
    const QList<QAction *> menus = w->menuBar()->actions();
    ASSERT_EQ(menus.size(), 3);
    // Alt+R opens the second menu, the one whose title is marked with &R.
    QTest::keyClick(w.get(), Qt::Key_R, Qt::AltModifier);
    EXPECT_TRUE(menus[1]->menu()->isVisible());
    menus[1]->menu()->close();
    // "&Plik" and "&Pomoc" share Alt+P: each press opens the next of the two.
    QStringList opened;
    // Pressing twice and then sorting makes the check independent of which of the two menus opens
    // first.
    for (int press = 0; press < 2; ++press) {
        QTest::keyClick(w.get(), Qt::Key_P, Qt::AltModifier);
        for (QAction *m : menus)
            if (m->menu()->isVisible()) {
                opened << m->text();
                m->menu()->close();
            }
    }
    opened.sort();
    EXPECT_EQ(opened, (QStringList{u"&Plik"_s, u"&Pomoc"_s}));
}

struct TScreenCase
{
    const char *Action;
    const char *Heading;
    int HelpContext;
};

// Runs the main-form fixture once for each screen case below.
class MainFormScreens : public MainFormTest, public ::testing::WithParamInterface<TScreenCase> {};

TEST_P(MainFormScreens, ShowingAScreenSetsTheCaptionAndHelpContextAndClosingRestoresThem)
{
    auto w = MakeWindow();
    Trigger(*w, QString::fromLatin1(GetParam().Action));
    const QString heading = QString::fromUtf8(GetParam().Heading);
    // The caption becomes the program caption, a dash and the screen heading, and the application
    // title follows it.
    EXPECT_EQ(w->windowTitle(), Caption + u" - "_s + heading);
    EXPECT_EQ(ApplicationTitle(), w->windowTitle());
    EXPECT_FALSE(TestSupport::DisplayNameSet());   // nothing appended to the other windows' captions
    EXPECT_EQ(w->HelpContext(), GetParam().HelpContext);
    ASSERT_NE(w->CurrentScreen(), nullptr);
    EXPECT_EQ(w->CurrentScreen()->Heading(), heading);
    EXPECT_TRUE(w->isEnabled());

    // Closing through the screen's own button restores the bare caption and help context 1, leaves
    // no current screen and removes the panel frame.
    QTest::mouseClick(w->CurrentScreen()->findChild<QToolButton *>(u"spbClose"_s), Qt::LeftButton);
    EXPECT_EQ(w->windowTitle(), Caption);
    EXPECT_EQ(w->HelpContext(), 1);
    EXPECT_EQ(w->CurrentScreen(), nullptr);
    EXPECT_EQ(w->findChild<QFrame *>(u"panFrame"_s)->frameShape(), QFrame::NoFrame);
}

// Help contexts run from 2 for settings to 6 for the sales search, with 1 belonging to the main
// window alone.
INSTANTIATE_TEST_SUITE_P(
    Table, MainFormScreens,
    ::testing::Values(TScreenCase{"acParams", "Ustawienia", 2},
                      TScreenCase{"acMonthReport", "Raporty okresowe", 3},
                      TScreenCase{"acAllSales", "Łączny raport okresowy", 4},
                      TScreenCase{"acShowSale", "Przeglądanie sprzedaży", 5},
                      TScreenCase{"acSearchDetail", "Wyszukiwanie sprzedaży", 6}));

TEST_F(MainFormTest, KeptScreensAreCreatedOnceWithTheWaitWindowOnlyTheFirstTime)
{
    auto w = MakeWindow();
    // Counting this signal tells a first creation apart from a reused screen.
    QSignalSpy waits(w.get(), &TformMain::waitWindowShown);
    Trigger(*w, u"acMonthReport"_s);
    TReportScreen *month = w->CurrentScreen();
    // A shown screen gives the panel a styled frame.
    EXPECT_EQ(w->findChild<QFrame *>(u"panFrame"_s)->frameShape(), QFrame::StyledPanel);
    Trigger(*w, u"acShowSale"_s);
    // Switching away hides a kept screen instead of freeing it, so choosing it again returns the
    // same pointer and its factory runs only once.
    EXPECT_TRUE(month->isHidden());
    Trigger(*w, u"acMonthReport"_s);
    EXPECT_EQ(w->CurrentScreen(), month);
    EXPECT_EQ(fCreated[u"month"_s], 1);
    EXPECT_EQ(waits.count(), 2);   // month report and sales browsing, once each
}

TEST_F(MainFormTest, TotalReportStartsAfreshAfterAnyOtherScreen)
{
    auto w = MakeWindow();
    Trigger(*w, u"acAllSales"_s);
    // A QPointer goes null when its screen is deleted, which is how freeing is observed here.
    QPointer<TReportScreen> first = w->CurrentScreen();
    Trigger(*w, u"acAllSales"_s);
    EXPECT_EQ(w->CurrentScreen(), first.data()) << "chosen again while shown: the same screen";
    Trigger(*w, u"acParams"_s);
    // Settings here, and the sales search below, both free the total report.
    FlushDeletes();
    EXPECT_TRUE(first.isNull());
    Trigger(*w, u"acAllSales"_s);
    // A second creation shows that the earlier screen was not reused.
    EXPECT_EQ(fCreated[u"all"_s], 2);
    QPointer<TReportScreen> second = w->CurrentScreen();
    Trigger(*w, u"acSearchDetail"_s);
    FlushDeletes();
    EXPECT_TRUE(second.isNull());
}

TEST_F(MainFormTest, FailedScreenCreationIsShownAndLeavesTheWindowUsable)
{
    auto w = MakeWindow();
    // From here the factories throw. The error must reach a box exactly once, and the window must
    // stay enabled with updates on, no screen and no wait dialog left.
    fFail = true;
    Trigger(*w, u"acMonthReport"_s);
    EXPECT_EQ(fErrors, QStringList{u"Nie można utworzyć ekranu."_s});
    EXPECT_TRUE(w->isEnabled());
    EXPECT_TRUE(w->updatesEnabled());
    EXPECT_EQ(w->CurrentScreen(), nullptr);
    EXPECT_TRUE(w->findChildren<QDialog *>(u"frmWait"_s).isEmpty());
    // Clearing the flag shows that the failure left nothing behind that blocks a later creation.
    fFail = false;
    Trigger(*w, u"acMonthReport"_s);
    EXPECT_NE(w->CurrentScreen(), nullptr);
}

TEST_F(MainFormTest, SavingAnotherFolderFreesTheScreensThatReadIt)
{
    auto w = MakeWindow();
    // Each screen is opened once, so a reused screen adds nothing to the counts later.
    for (const QString &a : {u"acMonthReport"_s, u"acSearchDetail"_s, u"acShowSale"_s})
        Trigger(*w, a);
    // Saves a folder through the settings screen, flushes deletes and reopens all three screens,
    // so the counts show which of them were recreated.
    const auto save = [&](const QString &folder) {
        Trigger(*w, u"acParams"_s);
        w->CurrentScreen()->findChild<QLineEdit *>(u"edArchDir"_s)->setText(folder);
        QTest::mouseClick(w->CurrentScreen()->findChild<QPushButton *>(u"btnSave"_s), Qt::LeftButton);
        FlushDeletes();
        for (const QString &a : {u"acMonthReport"_s, u"acSearchDetail"_s, u"acShowSale"_s})
            Trigger(*w, a);
    };
    // Once the blanks are trimmed this is the same folder, so no screen is freed and both counts
    // stay at 1.
    save(u"  "_s + StoredFolder() + u" "_s);   // the same folder, with blanks around it
    EXPECT_EQ(fCreated[u"month"_s], 1);
    EXPECT_EQ(fCreated[u"search"_s], 1);

    const QString other = QDir::toNativeSeparators(fDir.filePath(u"inny"_s));
    QDir().mkpath(other);
    // A different folder frees the month report and the sales search but keeps sales browsing. The
    // new folder is kept with a trailing separator, both in memory and in the file.
    save(other);
    EXPECT_EQ(fCreated[u"month"_s], 2);
    EXPECT_EQ(fCreated[u"search"_s], 2);
    EXPECT_EQ(fCreated[u"show"_s], 1);
    EXPECT_EQ(w->Params().ReportsDirectory(), other + QDir::separator());
    EXPECT_EQ(QSettings(fIni, QSettings::IniFormat).value(u"Directories/Reports"_s).toString(),
              other + QDir::separator());
}

TEST_F(MainFormTest, DefaultThenCancelLeavesTheFolderAsItWas)
{
    auto w = MakeWindow();
    Trigger(*w, u"acParams"_s);
    TReportScreen *params = w->CurrentScreen();
    auto *edit = params->findChild<QLineEdit *>(u"edArchDir"_s);
    EXPECT_EQ(edit->text(), StoredFolder());
    // Default fills both the edit and the folder in memory; which folder it chooses depends on the
    // platform.
    QTest::mouseClick(params->findChild<QPushButton *>(u"btnDefault"_s), Qt::LeftButton);
#ifdef Q_OS_WIN
    EXPECT_EQ(edit->text(), EnsureTrailingChar(QDir::toNativeSeparators(QCoreApplication::applicationDirPath())));
#else
    // No archiver folder stored: the user's data folder, not the program's.
    EXPECT_EQ(edit->text(), EnsureTrailingChar(DataFolder()));
#endif
    EXPECT_EQ(w->Params().ReportsDirectory(), edit->text()) << "Domyślne sets the folder in memory";
    // Cancel puts the stored folder back in memory, leaves the file untouched and hides the
    // settings screen, returning to the bare caption.
    QTest::mouseClick(params->findChild<QPushButton *>(u"btnCancel"_s), Qt::LeftButton);
    EXPECT_EQ(w->Params().ReportsDirectory(), StoredFolder());
    EXPECT_EQ(QSettings(fIni, QSettings::IniFormat).value(u"Directories/Reports"_s).toString(), StoredFolder());
    EXPECT_TRUE(params->isHidden());
    EXPECT_EQ(w->windowTitle(), Caption);
}

TEST_F(MainFormTest, FolderBrowserPutsTheChosenFolderInTheEditOnly)
{
    auto w = MakeWindow();
    Trigger(*w, u"acParams"_s);
    QString title;
    // The picker is replaced by one that records its title and returns a fixed folder.
    TFolderPickerOverride picker([&](const QString &t, const QString &) {
        title = t;
        return std::optional<QString>(u"/srv/kopie"_s);
    });
    QTest::mouseClick(w->CurrentScreen()->findChild<QPushButton *>(u"btnDir"_s), Qt::LeftButton);
    EXPECT_EQ(title, u"Wybierz folder z kopiami raportów fiskalnych"_s);
    // The chosen folder gets native separators and a trailing separator, and it goes into the edit
    // only; the folder in memory is unchanged until a save.
    EXPECT_EQ(w->CurrentScreen()->findChild<QLineEdit *>(u"edArchDir"_s)->text(),
              QDir::toNativeSeparators(u"/srv/kopie"_s) + QDir::separator());
    EXPECT_EQ(w->Params().ReportsDirectory(), StoredFolder());
}

TEST_F(MainFormTest, FailedSaveKeepsTheSettingsScreenOpen)
{
    // The settings file sits below a plain file, so it cannot be written.
    TestSupport::WriteFile(fDir.filePath(u"plik"_s), "x");
    // The window opens on the unwritable path, so only the save is expected to fail.
    auto w = std::make_unique<TformMain>(CountingFactories(), Env(fDir.filePath(u"plik/settings.ini"_s)));
    w->show();
    Trigger(*w, u"acParams"_s);
    TReportScreen *params = w->CurrentScreen();
    QTest::mouseClick(params->findChild<QPushButton *>(u"btnSave"_s), Qt::LeftButton);
    // The failure gives exactly one error box, the settings screen stays shown, and the help
    // context stays at 2, the settings value.
    EXPECT_EQ(fErrors.size(), 1);
    EXPECT_FALSE(params->isHidden());
    EXPECT_EQ(w->HelpContext(), 2);
}

TEST_F(MainFormTest, F1OpensTheHelpPageOfTheCurrentScreen)
{
    auto w = MakeWindow();
    QStringList opened;
    // URLs are captured instead of opened, and only their file names are compared.
    TUrlOpenerOverride opener([&](const QUrl &url) { opened << QFileInfo(url.toLocalFile()).fileName(); });
    const auto pressF1 = [&] {
        QApplication::setActiveWindow(w.get());
        QTest::keyClick(w.get(), Qt::Key_F1);
    };
    // F1 with no screen open gives context 1, after the sales search is opened it gives context 6,
    // and the help action gives the index page.
    pressF1();
    Trigger(*w, u"acSearchDetail"_s);
    pressF1();
    Trigger(*w, u"acShowHelp"_s);
    EXPECT_EQ(opened, (QStringList{u"context-1.html"_s, u"context-6.html"_s, u"index.html"_s}));
}

} // namespace

TEST_F(MainFormTest, SettingOfTheWrongTypeIsShownOnceAndTheWindowWorksOnDefaults)
{
    {
        QSettings ini(fIni, QSettings::IniFormat);
        // A QPoint cannot be read as the mode, so the stored setting has the wrong type.
        ini.setValue(u"Options/Peroid reports/Mode"_s, QPoint(1, 2));
    }
    // The file's bytes are kept to show, at the end, that the window never rewrites it.
    const QByteArray stored = TestSupport::ReadFile(fIni);
    auto w = MakeWindow();
    // Events are processed so that any box raised after construction is captured before the check.
    QCoreApplication::processEvents();
    EXPECT_EQ(fErrors, QStringList{u"Ustawienie „Mode” w sekcji „Options/Peroid reports” ma niedozwolony "
                                   u"typ danych."_s});
    EXPECT_EQ(w->Params().ReportsDirectory(), StoredFolder()) << "read before the bad value";
    // The mode whose stored value is invalid reads as 2.
    EXPECT_EQ(w->Params().ReportMode(), 2);

    // The screens still open, no further error appears and nothing is written to the file.
    for (const QString &a : {u"acMonthReport"_s, u"acShowSale"_s, u"acParams"_s}) {
        Trigger(*w, a);
        EXPECT_NE(w->CurrentScreen(), nullptr) << a.toStdString();
    }
    EXPECT_EQ(fErrors.size(), 1);
    EXPECT_EQ(TestSupport::ReadFile(fIni), stored);
}

TEST_F(MainFormTest, FirstStartWithoutAReportsFolderWelcomesAndPointsToTheSettings)
{
    // Nothing stored, and the user's data folder is not made yet: the archiver has written nothing.
    const QString fresh = fDir.filePath(u"fresh.ini"_s);
    // fresh.ini does not exist, so no reports folder is stored.
    auto w = std::make_unique<TformMain>(CountingFactories(), Env(fresh));
    w->resize(900, 600);
    w->show();
#ifdef Q_OS_WIN
    // Windows keeps the archive beside the programs.
    const QString folder = QDir::toNativeSeparators(fDir.path()) + QDir::separator();
#else
    const QString folder = DataFolder() + QDir::separator();
#endif
    const QLabel *welcome = w->findChild<QLabel *>(u"lbWelcome"_s);
    ASSERT_NE(welcome, nullptr);
    EXPECT_TRUE(welcome->isVisible());
    EXPECT_EQ(welcome->text(), NoMediaMessage(folder));
    EXPECT_TRUE(welcome->text().contains(u"„Ustawieniach”"_s));

    QStringList notes;
    bool waitShownMeanwhile = false;
    // A second override, declared here, keeps Info notes apart from errors. At every box it also
    // records whether a wait dialog was visible at that moment.
    const TMsg::TOverride boxes([&](TMsgKind kind, const QString &text, QMessageBox::StandardButtons) {
        (kind == TMsgKind::Info ? notes : fErrors) << text;
        for (const QDialog *wait : w->findChildren<QDialog *>(u"frmWait"_s))
            waitShownMeanwhile = waitShownMeanwhile || wait->isVisible();
        return QMessageBox::Ok;
    });
    Trigger(*w, u"acMonthReport"_s);
    EXPECT_TRUE(fErrors.isEmpty()) << fErrors.join(u" | "_s).toStdString();
    // Opening a screen on the missing folder gives exactly one note, with the same text as the
    // welcome label.
    EXPECT_EQ(notes, QStringList{NoMediaMessage(folder)});
    EXPECT_FALSE(waitShownMeanwhile) << "the wait window gives way to the note";
    ASSERT_NE(w->CurrentScreen(), nullptr) << "the screens open on an empty archive";
    EXPECT_FALSE(welcome->isVisible());
#ifndef Q_OS_WIN   // the program's own folder, on Windows, exists already
    EXPECT_FALSE(QFileInfo::exists(folder)) << "the reports program makes no folder";
#endif

    // Closing the only open screen brings the welcome label back.
    w->CurrentScreen()->CloseScreen();
    EXPECT_TRUE(welcome->isVisible());
}

TEST_F(MainFormTest, WelcomeNamesWhereToStartWhenTheArchiveHoldsMedia)
{
    // A single medium folder in the archive changes the welcome text to point at the report
    // buttons.
    QDir().mkpath(StoredFolder() + u"ABC_12345678.001"_s);
    auto w = MakeWindow();
    EXPECT_EQ(w->findChild<QLabel *>(u"lbWelcome"_s)->text(),
              u"Wybierz raport przyciskiem po lewej stronie albo w menu „Raporty”."_s);
}

TEST_F(MainFormTest, ReportsFolderOnAVanishedDriveIsShownAndTheWindowStaysUsable)
{
    // Removing the stored folder stands in for a drive that is no longer there.
    ASSERT_TRUE(QDir(StoredFolder()).removeRecursively());
    const QByteArray stored = TestSupport::ReadFile(fIni);
    auto w = MakeWindow();
    Trigger(*w, u"acMonthReport"_s);
    // The error names the stored folder; no screen opens and no wait dialog is left behind.
    EXPECT_EQ(fErrors, QStringList{u"Folder raportów %1 nie istnieje lub jego dysk jest niedostępny. "
                                   u"Sprawdź folder w „Ustawieniach”."_s.arg(StoredFolder())});
    EXPECT_EQ(w->CurrentScreen(), nullptr);
    EXPECT_TRUE(w->isEnabled());
    EXPECT_TRUE(w->findChildren<QDialog *>(u"frmWait"_s).isEmpty());
    // The settings screen stays reachable, and the settings file is not rewritten.
    Trigger(*w, u"acParams"_s);
    EXPECT_NE(w->CurrentScreen(), nullptr);
    EXPECT_EQ(TestSupport::ReadFile(fIni), stored);

    // The drive is back: the same screen opens without a word.
    QDir().mkpath(StoredFolder());
    // With the folder back, the month screen opens and the error count stays at 1.
    Trigger(*w, u"acMonthReport"_s);
    EXPECT_NE(w->CurrentScreen(), nullptr);
    EXPECT_EQ(fErrors.size(), 1);
}
