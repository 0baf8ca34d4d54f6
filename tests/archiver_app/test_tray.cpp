/*
 * Checks the tray side of the archiver's main form on a desktop that always has a notification
 * area: which picture stands for each link state, how the pictures are drawn, the popup's items
 * and their order, the baud-rate check marks, the options and About dialogs, and ending the
 * session. Items are found by object name through Item, which searches the whole popup, its
 * baud-rate submenu included. Triggering an item that opens a modal dialog does not return until
 * the dialog closes, so each such test queues its dialog handling with a zero-delay timer before
 * the trigger; the handler runs inside the dialog's loop and closes it.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "AppFixture.h"
#include "archiver/app/ArchMain_form.h"
#include "archiver/app/SarvikVersion.h"
#include "archiver/app/TrayIcons.h"
#include "archiver/link/TSerialLink.h"

using namespace Qt::Literals::StringLiterals;

namespace {

struct TIconCase
{
    // What the link is doing: port open, a report kept, printer connected.
    bool Open, Report, Connected;
    int Index;
};

class StatusIconRule : public ::testing::TestWithParam<TIconCase> {};

TEST_P(StatusIconRule, PicksThePictureOfTheLinkState)
{
    const TIconCase c = GetParam();
    EXPECT_EQ(StatusIconIndex(c.Open, c.Report, c.Connected), c.Index);
}

// A closed port wins over everything; with the port open, a kept report wins over connected, and
// only then does connected choose between the silent and the connected picture.
INSTANTIATE_TEST_SUITE_P(States, StatusIconRule,
                         ::testing::Values(TIconCase{false, false, false, IconPortClosed},
                                           TIconCase{false, true, true, IconPortClosed},
                                           TIconCase{true, false, false, IconPortSilent},
                                           TIconCase{true, false, true, IconConnected},
                                           TIconCase{true, true, true, IconReportKept},
                                           TIconCase{true, true, false, IconReportKept}));

TEST(StatusIcons, AreDistinctAndDrawnAtPanelSize)
{
    const auto icons = DrawStatusIcons();
    QList<QImage> seen;
    for (const QIcon &icon : icons) {
        // Each icon is drawn at 16 by 16, the panel size.
        const QImage image = icon.pixmap(16, 16).toImage();
        ASSERT_EQ(image.size(), QSize(16, 16));
        EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0) << "corners stay transparent";
        EXPECT_EQ(image.pixelColor(8, 8).alpha(), 255);
        // Each picture must differ from all those before it, so no two states look alike.
        EXPECT_FALSE(seen.contains(image));
        seen.append(image);
    }
}

class TrayTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetProgramVersionInfo(SarvikVersionInfo());
        // Gives the application a window icon before any form is built.
        QApplication::setWindowIcon(DrawProgramIcon());
    }

    // These tests run on a desktop with a notification area.
    std::unique_ptr<TfrmMain> Start()
    {
        // The callback always answers true, so each form starts in the tray.
        return std::make_unique<TfrmMain>(fSettings.Env(), TArchiverEnv{}, [] { return true; });
    }

    QAction *Item(TfrmMain &form, const QString &name)
    {
        // findChildren searches recursively, so speed items inside the baud-rate submenu are found
        // too; the first match is returned, null if none.
        for (QAction *action : form.TrayPopup()->findChildren<QAction *>(name))
            return action;
        return nullptr;
    }

    TSettingsFile fSettings;
};

TEST_F(TrayTest, MenuHoldsEveryItemInOrder)
{
    const auto form = Start();
    struct TItem { QString Name, Caption; bool Visible; };
    const QList<TItem> expected{
        {u"Pomoc1"_s, u"Pomoc"_s, true},
        {u"Oprogramie1"_s, u"O programie"_s, true},
        {u"N1"_s, QString(), true},
        {u"mm_Options"_s, u"Ustawienia"_s, true},
        {u"mm_BaudRate"_s, u"Prędkość transmisji"_s, false},
        {u"mmCopyDisk"_s, u"Skopiuj dysk do…"_s, true},
        {u"SkopiujkartSDnadysk1"_s, u"Skopiuj kartę SD na dysk..."_s, true},
        {u"N2"_s, QString(), false},
        {u"mm_Close"_s, u"Zakończ"_s, true},
    };
    const QList<QAction *> actions = form->TrayPopup()->actions();
    ASSERT_EQ(actions.size(), expected.size());
    for (int i = 0; i < actions.size(); ++i) {
        SCOPED_TRACE(expected[i].Name.toStdString());
        EXPECT_EQ(actions[i]->objectName(), expected[i].Name);
        EXPECT_EQ(actions[i]->text(), expected[i].Caption);
        // An empty expected caption marks a separator, so each row checks both.
        EXPECT_EQ(actions[i]->isSeparator(), expected[i].Caption.isEmpty());
        // mm_BaudRate and the second separator exist but are hidden.
        EXPECT_EQ(actions[i]->isVisible(), expected[i].Visible);
    }
    EXPECT_EQ(form->TrayIcon()->contextMenu(), form->TrayPopup());
    EXPECT_TRUE(form->TrayIcon()->toolTip().isEmpty());

    // By the order checked above, actions[4] is mm_BaudRate; its submenu holds the speeds.
    const QList<QAction *> speeds = actions[4]->menu()->actions();
    const QStringList names{u"mm_9600"_s, u"mm_19200"_s, u"mm_38400"_s, u"mm_57600"_s, u"mm_115200"_s, u"mm_512000"_s};
    ASSERT_EQ(speeds.size(), names.size());
    for (int tag = 0; tag < speeds.size(); ++tag) {
        EXPECT_EQ(speeds[tag]->objectName(), names[tag]);
        // Captions are the object names without their three-character prefix, so mm_9600 shows
        // 9600.
        EXPECT_EQ(speeds[tag]->text(), names[tag].mid(3));
        // Each speed carries its position as data, 0 for 9600 up to 5 for 512000, and only 9600
        // starts checked.
        EXPECT_EQ(speeds[tag]->data().toInt(), tag);
        EXPECT_EQ(speeds[tag]->isChecked(), tag == 0);
    }
    EXPECT_NE(speeds[0]->actionGroup(), nullptr);
    EXPECT_EQ(speeds[5]->actionGroup(), nullptr) << "512000 is no radio item";
}

TEST_F(TrayTest, IconFollowsPortAndPrinter)
{
    fSettings.Set(u"Options/COM port"_s, u"COM3"_s);
    {
        const auto form = Start();
        EXPECT_EQ(form->StatusIndex(), IconPortClosed);
        // The port error names the configured port.
        EXPECT_EQ(form->Params()->ComPortError(), u"COM3 nie istnieje."_s);
    }

    const TPseudoTerminal printer;
    fSettings.Set(u"Options/COM port"_s, printer.PortName());
    const auto form = Start();
    EXPECT_EQ(form->StatusIndex(), IconPortSilent);
    PELVARO_NEED_LINE(printer.Failure());
    printer.Write(Bytes({0x02, 0x01, 0x00, 0x00, 0x00, 0x03}));   // the printer asks for the time
    // The wait lets the form read the bytes on its event loop.
    EXPECT_TRUE(QTest::qWaitFor([&] { return form->StatusIndex() == IconConnected; }));
}

TEST_F(TrayTest, SpeedCheckMarkFollowsMenuAndPrinter)
{
    const TPseudoTerminal printer;
    fSettings.Set(u"Options/COM port"_s, printer.PortName());
    const auto form = Start();
    // Lists the object names of the checked speed items, in menu order.
    const auto checked = [&] {
        QStringList names;
        for (QAction *speed : Item(*form, u"mm_BaudRate"_s)->menu()->actions())
            if (speed->isChecked())
                names << speed->objectName();
        return names;
    };

    // 512000 is outside the exclusive group, so the group alone could not clear 9600; the single
    // check mark expected shows the form clears the other items itself.
    Item(*form, u"mm_512000"_s)->trigger();
    EXPECT_TRUE(QTest::qWaitFor([&] { return checked() == QStringList{u"mm_512000"_s}; })) << checked().join(u',').toStdString();
    Item(*form, u"mm_57600"_s)->trigger();
    EXPECT_TRUE(QTest::qWaitFor([&] { return checked() == QStringList{u"mm_57600"_s}; })) << checked().join(u',').toStdString();

    // The printer announces index 2 and switches to it.
    PELVARO_NEED_LINE(printer.Failure());
    printer.Write(Bytes({0x02, 0xA5, 0x00, 0x01, 0x00, 0x02, 0x03}));
    // Each reply of the program is read and compared byte for byte before the next frame is sent.
    EXPECT_EQ(printer.Read(8), Bytes({0x02, 0xA5, 0x80, 0x01, 0x00, 0xAA, 0x02, 0x03}));
    printer.Write(Bytes({0x02, 0xA6, 0x00, 0x00, 0x00, 0x03}));
    EXPECT_EQ(printer.Read(7), Bytes({0x02, 0xA6, 0x80, 0x01, 0x00, 0xAA, 0x03}));
    // mm_38400 carries tag 2 in the speed list.
    EXPECT_TRUE(QTest::qWaitFor([&] { return checked() == QStringList{u"mm_38400"_s}; })) << checked().join(u',').toStdString();
}

TEST_F(TrayTest, OptionsConfirmedReopenThePort)
{
    const TPseudoTerminal printer;
    fSettings.Set(u"Options/COM port"_s, printer.PortName());
    const auto form = Start();
    ASSERT_EQ(form->StatusIndex(), IconPortSilent);

    // The user clears the port choice and confirms: the port closes and the icon says so.
    QTimer::singleShot(0, [] {
        // Runs inside the modal options dialog opened by the trigger below.
        QWidget *dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        // Index -1 leaves the port box with no choice.
        dialog->findChild<QComboBox *>(u"cbxCom"_s)->setCurrentIndex(-1);
        // Button1 confirms the dialog.
        QTest::mouseClick(dialog->findChild<QPushButton *>(u"Button1"_s), Qt::LeftButton);
    });
    Item(*form, u"mm_Options"_s)->trigger();
    // Checked right after trigger returns, with no wait: confirming closes the port before the
    // dialog call ends.
    EXPECT_EQ(form->StatusIndex(), IconPortClosed);
    EXPECT_FALSE(form->Archiver()->IsPortOpen());
    EXPECT_FALSE(form->Params()->ComPortError().isEmpty());
    // The cleared choice is stored as an empty port name.
    EXPECT_EQ(fSettings.Stored(u"Options/COM port"_s).toString(), QString());
}

TEST_F(TrayTest, PortVanishingWhileOptionsAreOpenClosesIt)
{
#ifdef Q_OS_WIN
    GTEST_SKIP() << "Windows has no device links: a COM port cannot be made to vanish under a name of its own";
#endif
    // Held in a unique_ptr so it can be destroyed from inside the dialog.
    auto printer = std::make_unique<TPseudoTerminal>();
    // The port is reached through a name of its own, as a USB adapter's: a test running beside
    // this one may get the same pseudo-terminal number once it is freed, never this name.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString port = dir.filePath(u"ttyUSB0"_s);
    // A symbolic link in a private folder gives the port a name of its own.
    ASSERT_TRUE(QFile::link(printer->PortName(), port));
    fSettings.Set(u"Options/COM port"_s, port);
    const auto form = Start();
    ASSERT_EQ(form->StatusIndex(), IconPortSilent);

    QTimer::singleShot(0, [&] {
        QWidget *dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        // The adapter is pulled out while the user looks at the dialog.
        QFile::remove(port);
        // The link and the pseudo-terminal are both gone before the click, so the port has
        // vanished when the options are applied.
        printer.reset();
        QTest::mouseClick(dialog->findChild<QPushButton *>(u"Button1"_s), Qt::LeftButton);
    });
    Item(*form, u"mm_Options"_s)->trigger();
    EXPECT_EQ(form->StatusIndex(), IconPortClosed);
    // The error starts with the link's path, the name in the settings.
    EXPECT_TRUE(form->Params()->ComPortError().startsWith(port)) << form->Params()->ComPortError().toStdString();
}

TEST_F(TrayTest, AboutShowsTheProgramWithItsIcon)
{
    const auto form = Start();
    QString name;
    QSize icon;
    QTimer::singleShot(0, [&] {
        QWidget *box = QApplication::activeModalWidget();
        ASSERT_NE(box, nullptr);
        name = box->findChild<QLabel *>(u"ProductName"_s)->text();
        const auto *image = box->findChild<QLabel *>(u"Image1"_s);
        // A hidden image is recorded as an empty size, so the check below fails unless the picture
        // is shown.
        icon = image->isVisible() ? image->size() : QSize();
        QTest::mouseClick(box->findChild<QPushButton *>(u"OKButton"_s), Qt::LeftButton);
    });
    Item(*form, u"Oprogramie1"_s)->trigger();
    // The product name carries the version on a second line.
    EXPECT_EQ(name, u"Program archiwizujący do drukarki fiskalnej Vorn Tervio 38KX\nwersja 1.5.2.0"_s);
    EXPECT_EQ(icon, QSize(128, 128));
}

TEST_F(TrayTest, OptionsCancelledLeavePortOpen)
{
    const TPseudoTerminal printer;
    fSettings.Set(u"Options/COM port"_s, printer.PortName());
    const auto form = Start();
    QTimer::singleShot(0, [] {
        QWidget *dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        // Button2 cancels, so clearing the port choice has no effect.
        dialog->findChild<QComboBox *>(u"cbxCom"_s)->setCurrentIndex(-1);
        QTest::mouseClick(dialog->findChild<QPushButton *>(u"Button2"_s), Qt::LeftButton);
    });
    Item(*form, u"mm_Options"_s)->trigger();
    EXPECT_EQ(form->StatusIndex(), IconPortSilent);
    // The port setting is unchanged.
    EXPECT_EQ(form->Params()->ComPort(), printer.PortName());
}

TEST_F(TrayTest, EndOfSessionFreesArchiverThenSettingsAndCloses)
{
    const TPseudoTerminal printer;
    fSettings.Set(u"Options/COM port"_s, printer.PortName());
    const auto form = Start();
    // EndSession frees both the archiver and the settings object and leaves the closed-port
    // picture.
    form->EndSession();
    EXPECT_EQ(form->Archiver(), nullptr);
    EXPECT_EQ(form->Params(), nullptr);
    EXPECT_EQ(form->StatusIndex(), IconPortClosed);
    // The menu stays usable and harmless until the program has closed.
    Item(*form, u"mm_57600"_s)->trigger();
    // processEvents runs any work the trigger queued, so that too happens after the session ended.
    QCoreApplication::processEvents();
}

TEST_F(TrayTest, EndOfSessionWithOptionsOpenStoresNothing)
{
    // 40 is stored beforehand; the dialog will hold 5 when the session ends.
    fSettings.Set(u"Options/Minimal free disk space"_s, 40);
    const auto form = Start();
    QTimer::singleShot(0, [&] {
        QWidget *dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        dialog->findChild<QLineEdit *>(u"edFreeSpace"_s)->setText(u"5"_s);
        // The session ends while the dialog is still open, before the edited value is applied.
        form->EndSession();
    });
    Item(*form, u"mm_Options"_s)->trigger();
    EXPECT_EQ(form->Params(), nullptr);
    // The stored value is read straight from the settings file and is still 40.
    EXPECT_EQ(fSettings.Params()->FreeDiskSpace(), 40);
}

} // namespace
