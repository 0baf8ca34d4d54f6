/*
 * Drives the archiver's main form in a test program, checking the status window shown when the
 * desktop has no notification area, how it trades places with the tray icon, how closing and the
 * Zakończ item end the program, how a report being received is shown, and how a second start
 * reaches the running one. Every fixture builds the form through Start, which hands it a callback
 * reading fTray, so a test can flip fTray and call StatusPlace()->Check() to make the form decide
 * again where it lives. A pseudo-terminal plays the printer when a test needs a live port. Tests
 * that end the program run the real event loop through RunUntilTheProgramEnds, with a timer
 * guarding against a loop that never ends.
 */
#include <atomic>
#include <functional>
#include <thread>

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "AppFixture.h"
#include "archiver/app/ArchMain_form.h"
#include "archiver/app/InstanceChannel.h"
#include "archiver/app/ReceiveProgress.h"
#include "archiver/app/SarvikVersion.h"
#include "archiver/app/Status_form.h"
#include "archiver/app/TrayIcons.h"
#include "archiver/link/TSerialLink.h"
#include "tervio-sim/PrinterFrames.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// The program on a desktop whose notification area comes and goes as fTray says.
class StatusWindowTest : public ::testing::Test
{
protected:
    // Runs before each test, so the program's version info is in place before any form is built.
    void SetUp() override { SetProgramVersionInfo(SarvikVersionInfo()); }

    std::unique_ptr<TfrmMain> Start()
    {
        // The lambda captures this, not the value of fTray, so the form sees later changes
        // whenever it asks again, as StatusPlace()->Check() makes it do.
        return std::make_unique<TfrmMain>(fSettings.Env(), TArchiverEnv{}, [this] { return fTray; });
    }

    static QString Text(const TfrmMain &form, const QString &label)
    {
        // Finds the label by object name anywhere under the status window and returns its current
        // text.
        return form.StatusWindow()->findChild<QLabel *>(label)->text();
    }

    static bool ShowsPicture(const TfrmMain &form, int index)
    {
        const QImage shown = form.StatusWindow()->findChild<QLabel *>(u"imgStatus"_s)->pixmap().toImage();
        // A label without a picture gives a null image and so never matches; otherwise the icon at
        // index is drawn at the label's own pixmap size, so the two images are compared pixel by
        // pixel at the size shown.
        return !shown.isNull() && shown == DrawStatusIcons()[size_t(index)].pixmap(shown.size()).toImage();
    }

    // Read by the callback given to every form; false means no notification area.
    bool fTray = false;
    TSettingsFile fSettings;
};

TEST_F(StatusWindowTest, WithoutTrayTheWindowShowsTheLinkStateAndTheMenu)
{
    // The test expects COM3 not to exist, giving the closed-port picture and the "nie istnieje"
    // detail.
    fSettings.Set(u"Options/COM port"_s, u"COM3"_s);
    {
        // The inner scope destroys this form before the second one is built, so the two never run
        // at once.
        const auto form = Start();
        const TfrmStatus *window = form->StatusWindow();
        ASSERT_TRUE(window->isVisible());
        EXPECT_FALSE(form->TrayIcon()->isVisible());
        EXPECT_EQ(window->windowTitle(), u"Program archiwizujący do drukarki fiskalnej Vorn Tervio 38KX"_s);
        EXPECT_TRUE(ShowsPicture(*form, IconPortClosed));
        EXPECT_EQ(Text(*form, u"lbStatus"_s), u"Port jest zamknięty."_s);
        EXPECT_EQ(Text(*form, u"lbDetails"_s), u"COM3 nie istnieje."_s);

        // The tray's own menu, every item of it.
        const QMenu *menu = window->findChild<QPushButton *>(u"btnMenu"_s)->menu();
        // The window's menu button shows the very QMenu the tray uses, so both places list the
        // same items.
        ASSERT_EQ(menu, form->TrayPopup());
        QStringList captions;
        // Hidden items and separators are skipped: of the nine actions the tray test lists,
        // mm_BaudRate and both separators drop out, leaving six captions.
        for (const QAction *action : menu->actions())
            if (action->isVisible() && !action->isSeparator())
                captions << action->text();
        EXPECT_EQ(captions, (QStringList{u"Pomoc"_s, u"O programie"_s, u"Ustawienia"_s, u"Skopiuj dysk do…"_s,
                                         u"Skopiuj kartę SD na dysk..."_s, u"Zakończ"_s}));
    }

    // The pseudo-terminal's port opens, so the picture is the silent one until the printer sends
    // something.
    const TPseudoTerminal printer;
    fSettings.Set(u"Options/COM port"_s, printer.PortName());
    const auto form = Start();
    EXPECT_TRUE(ShowsPicture(*form, IconPortSilent));
    EXPECT_EQ(Text(*form, u"lbStatus"_s), u"Port jest otwarty, drukarka nie nadaje."_s);
    EXPECT_EQ(Text(*form, u"lbDetails"_s), u"Port: "_s + printer.PortName());
    PELVARO_NEED_LINE(printer.Failure());
    printer.Write(Bytes({0x02, 0x01, 0x00, 0x00, 0x00, 0x03}));   // the printer asks for the time
    // qWaitFor keeps the event loop running, for up to five seconds by default, so the form can
    // read the bytes and change its picture.
    EXPECT_TRUE(QTest::qWaitFor([&] { return ShowsPicture(*form, IconConnected); }));
    EXPECT_EQ(Text(*form, u"lbStatus"_s), u"Drukarka jest połączona."_s);
}

TEST_F(StatusWindowTest, MovesToTheTrayWhenOneAppearsAndBackWhenItGoes)
{
    const auto form = Start();
    TfrmStatus *window = form->StatusWindow();
    ASSERT_TRUE(window->isVisible());

    // Flipping fTray changes nothing by itself; Check makes the form ask the callback again and
    // move.
    fTray = true;   // the panel of the session has started
    form->StatusPlace()->Check();
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(form->TrayIcon()->isVisible());
    // In the tray the same popup serves as the icon's context menu.
    EXPECT_EQ(form->TrayIcon()->contextMenu(), form->TrayPopup());

    fTray = false;   // and is gone again
    form->StatusPlace()->Check();
    EXPECT_TRUE(window->isVisible());
    // Coming back, the window is shown normal, not minimised.
    EXPECT_FALSE(window->isMinimized());
    EXPECT_FALSE(form->TrayIcon()->isVisible());
}

TEST_F(StatusWindowTest, StartsInTheTrayWhenThereIsOne)
{
    fTray = true;
    const auto form = Start();
    // With a tray there from the start, the window is never shown.
    EXPECT_FALSE(form->StatusWindow()->isVisible());
    EXPECT_TRUE(form->TrayIcon()->isVisible());
}

TEST_F(StatusWindowTest, ClosingAsksWhetherToEndAndNieKeepsTheWindow)
{
    const auto form = Start();
    TfrmStatus *window = form->StatusWindow();
    {
        // The log answers each message box with Nie and records it; its scope ends before events
        // are processed, so only the close prompt is counted.
        const TMessageLog log(QMessageBox::No);
        window->close();
        ASSERT_EQ(log.Entries.size(), 1);
        EXPECT_EQ(log.Entries[0].Kind, TMsgKind::Confirm);
        EXPECT_EQ(log.Entries[0].Text, u"Zakończyć archiwizację?"_s);
    }
    // Lets any queued handling of the refused close run before the window's state is checked.
    QCoreApplication::processEvents();
    // Without a tray a minimised window may have nowhere to come back from: it stays as it was.
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->isMinimized());
    // Answering Nie keeps the archiver running.
    EXPECT_NE(form->Archiver(), nullptr);
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowMinimizeButtonHint)) << "minimise stays in the title bar";
}

// Runs the program's event loop until it ends (or 20 seconds pass), with start run inside it.
int RunUntilTheProgramEnds(QObject *context, const std::function<void()> &start)
{
    // The guard exits the loop with 99 after 20 seconds, so a program that never ends fails the
    // test instead of hanging it; 0 means the program ended its own loop.
    QTimer guard;
    guard.setSingleShot(true);
    guard.callOnTimeout([] { QCoreApplication::exit(99); });
    guard.start(std::chrono::seconds(20));
    // start is queued, not called, so it runs once exec has started the loop; context ties it to
    // an object of the form.
    QTimer::singleShot(0, context, start);
    return QApplication::exec();
}

TEST_F(StatusWindowTest, ClosingWithTakEndsTheArchiving)
{
    const auto form = Start();
    TfrmStatus *window = form->StatusWindow();
    const TMessageLog log(QMessageBox::Yes);
    // The log answers Tak, and the loop returning 0 shows the program ended by itself.
    EXPECT_EQ(RunUntilTheProgramEnds(window, [window] { window->close(); }), 0);
    EXPECT_EQ(log.Entries.size(), 1);
    EXPECT_FALSE(window->isVisible());
    // Ending the program frees the archiver.
    EXPECT_EQ(form->Archiver(), nullptr);
}

TEST_F(StatusWindowTest, ZakonczInTheWindowMenuEndsTheProgram)
{
    const auto form = Start();
    TfrmStatus *window = form->StatusWindow();
    // The user opens the window's menu and clicks "Zakończ"; the program's event loop ends.
    const int exitCode = RunUntilTheProgramEnds(window, [window] {
        // Queued before the click below: clicking a button with a menu runs the popup in a nested
        // loop and does not return until it closes, so this lambda runs inside that loop, waits
        // for the popup and clicks mm_Close in it.
        QTimer::singleShot(0, window, [] {
            ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }));
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            ASSERT_NE(menu, nullptr);
            for (QAction *action : menu->actions())
                if (action->objectName() == u"mm_Close"_s)
                    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
        });
        QTest::mouseClick(window->findChild<QPushButton *>(u"btnMenu"_s), Qt::LeftButton);
    });
    EXPECT_EQ(exitCode, 0);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(form->Archiver(), nullptr);
}

TEST_F(StatusWindowTest, AReportArrivingShowsItsNumberAndSizeInTheWindowAndTheTooltip)
{
    using namespace TervioLink;
    const TPseudoTerminal printer;
    PELVARO_NEED_LINE(printer.Failure());
    fSettings.Set(u"Options/COM port"_s, printer.PortName());
    const auto form = Start();
    const TFrameCodec codec("0123456789ABCDEF");
    // Each exchange writes one frame and reads the program's fixed-size status answer, which must
    // be the OK answer for the same command; the command is printed on failure.
    const auto exchange = [&](const QByteArray &frame, quint16 command) {
        printer.Write(frame);
        EXPECT_EQ(printer.Read(StatusAnswerSize), codec.StatusAnswer(command, StateOk)) << command;
    };
    const QString device = u"ABC 12345678"_s;
    // Each line is 41 letters and a newline; in megabytes of a million bytes the total rounds from
    // 0,168 up to the 0,2 expected below.
    const QByteArray text = QByteArray(41, 'A').append('\n').repeated(4000);   // 168,000 bytes
    const QByteArray date = DateField(2024, 3, 5);
    // The medium first, then report 12 of it, then its text in chunks; the report number shows as
    // 0012 in the line.
    exchange(codec.Command(CmdOpenMedium, OpenMediumPayload(device, 1, true), true, true), CmdOpenMedium);
    exchange(codec.Command(CmdOpenReport, OpenReportPayload(device, 1, 12, date, quint32(text.size()), 0), true, true),
             CmdOpenReport);
    for (const QByteArray &chunk : TextPayloads(text))
        exchange(codec.Command(CmdReportText, chunk, true, true), CmdReportText);

    // The last frames may wait for the next quarter of a second: then the line says the whole copy.
    const QString receiving = u"Odbieranie kopii raportu 0012: 0,2 MB"_s;
    EXPECT_TRUE(QTest::qWaitFor([&] { return Text(*form, u"lbDetails"_s) == receiving; }))
        << Text(*form, u"lbDetails"_s).toStdString();
    // The tray tooltip carries the same line even though no tray is shown here.
    EXPECT_EQ(form->TrayIcon()->toolTip(), receiving);

    // The printer turns to something else: the line is the port again.
    printer.Write(codec.Bare(CmdPcTime));
    // The answer is read so it does not stay in the pseudo-terminal; its content is not checked.
    printer.Read(PcTimeAnswerSize);
    EXPECT_TRUE(QTest::qWaitFor([&] { return Text(*form, u"lbDetails"_s) == u"Port: "_s + printer.PortName(); }));
    // Back at the port, the tooltip is emptied, not set to the port line.
    EXPECT_TRUE(form->TrayIcon()->toolTip().isEmpty());
}

// One receiving-line case: a byte count and the exact line expected for it.
struct TReceivingCase
{
    qint64 Bytes;
    const char16_t *Text;
};

class ReceivingLine : public ::testing::TestWithParam<TReceivingCase> {};

TEST_P(ReceivingLine, SaysTheReportAndItsMegabytesWithADecimalComma)
{
    // The report number comes from the file's base name, 0012, not from the folders above it.
    EXPECT_EQ(ReceivingText(u"/archiwum/ABC_12345678.001/2024/03/05/0012.txt"_s, GetParam().Bytes),
              QString::fromUtf16(GetParam().Text));
}

// Megabytes here are millions of bytes with one decimal and a comma: 1,200,000 gives 1,2 where
// 1,048,576-byte megabytes would give 1,1, and 1,249,999 stays at 1,2.
INSTANTIATE_TEST_SUITE_P(Sizes, ReceivingLine,
                         ::testing::Values(TReceivingCase{0, u"Odbieranie kopii raportu 0012: 0,0 MB"},
                                           TReceivingCase{1'200'000, u"Odbieranie kopii raportu 0012: 1,2 MB"},
                                           TReceivingCase{1'249'999, u"Odbieranie kopii raportu 0012: 1,2 MB"},
                                           TReceivingCase{12'345'678, u"Odbieranie kopii raportu 0012: 12,3 MB"}));

TEST(ReceiveProgress, UpdatesAtMostEveryQuarterSecondAndClearsAtOnce)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(u"0007.txt"_s);
    QFile copy(file);
    // Unbuffered, so each write reaches the file at once and the size the progress reports grows
    // with every frame.
    ASSERT_TRUE(copy.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    TReceiveProgress progress;
    QStringList shown;
    QObject::connect(&progress, &TReceiveProgress::Changed, [&](const QString &text) { shown << text; });
    // Fifty frames of 100,000 bytes each, 5,000,000 bytes in all, written in a tight loop well
    // inside one quarter second.
    for (int frame = 0; frame < 50; ++frame) {
        copy.write(QByteArray(100'000, 'x'));
        progress.FrameAnswered(0x0004, 0xAA, file);
    }
    // The first frame at once, the 49 after it within one interval: one more update when it ends.
    EXPECT_EQ(shown, QStringList{u"Odbieranie kopii raportu 0007: 0,1 MB"_s});
    // The held update arrives after the interval, through the event loop qWaitFor runs, and shows
    // the whole 5,0 MB.
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown.size() == 2; }));
    EXPECT_EQ(shown.last(), u"Odbieranie kopii raportu 0007: 5,0 MB"_s);
    progress.FrameAnswered(0x7FFF, 0xAA, file);
    EXPECT_EQ(shown.size(), 2) << "a repeated answer says nothing about the copy";
    // Another command with another status clears the line at once, with no wait for the interval.
    progress.FrameAnswered(0x0005, 0x00, file);
    EXPECT_EQ(shown.last(), QString());
    EXPECT_EQ(progress.Text(), QString());
}

class InstanceChannelTest : public StatusWindowTest
{
protected:
    // The second start, on a thread of its own as it would be in its own process.
    bool AskToShow()
    {
        // done is atomic because the other thread sets it while this one polls it; shown is read
        // only after join.
        std::atomic_bool done = false;
        bool shown = false;
        std::thread second([&] {
            shown = AskRunningInstanceToShow(fName);
            done = true;
        });
        // The main thread keeps its event loop running for up to ten seconds so the channel, which
        // lives here, can take the request and answer; join comes before the return either way.
        const bool answered = QTest::qWaitFor([&] { return done.load(); }, 10000);
        second.join();
        // False if no answer came in time or the running side did not confirm.
        return answered && shown;
    }

    QTemporaryDir fDir;
    // Initialised from fDir, which must stay declared above it so it exists first.
    QString fName = fDir.filePath(u"sarvik"_s);
};

TEST_F(InstanceChannelTest, SecondStartBringsTheRunningWindowForward)
{
    const auto form = Start();
    // Minimised first, so the checks below show the request restored it.
    form->StatusWindow()->showMinimized();
    TInstanceChannel channel(fName);
    QObject::connect(&channel, &TInstanceChannel::ShowRequested, form.get(), &TfrmMain::ShowStatus);
    ASSERT_TRUE(channel.Listen());
    // Every group and other bit is masked; the channel's file must have none of them.
    const QFile::Permissions othersMay = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
                                         | QFile::WriteOther | QFile::ExeOther;
    EXPECT_EQ(QFileInfo(fName).permissions() & othersMay, QFile::Permissions()) << "only the user may ask";

    EXPECT_TRUE(AskToShow());
    EXPECT_TRUE(form->StatusWindow()->isVisible());
    EXPECT_FALSE(form->StatusWindow()->isMinimized());
}

TEST_F(InstanceChannelTest, NobodyListeningLeavesTheSecondStartToSaySo)
{
    // With no channel listening the request fails instead of waiting.
    EXPECT_FALSE(AskToShow());
}

TEST_F(InstanceChannelTest, ChannelLeftByADeadArchiverIsTakenOver)
{
    {
        // A plain file left at the channel's name, as after an archiver that ended without
        // removing it; Listen must still succeed over it.
        QFile left(fName);
        ASSERT_TRUE(left.open(QIODevice::WriteOnly));
    }
    TInstanceChannel channel(fName);
    int asked = 0;
    QObject::connect(&channel, &TInstanceChannel::ShowRequested, [&] { ++asked; });
    ASSERT_TRUE(channel.Listen());
    EXPECT_TRUE(AskToShow());
    // Exactly one show request reaches the new channel.
    EXPECT_EQ(asked, 1);
}

} // namespace
