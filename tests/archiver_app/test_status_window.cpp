#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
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
#include "archiver/app/SarvikVersion.h"
#include "archiver/app/Status_form.h"
#include "archiver/app/TrayIcons.h"
#include "archiver/link/TSerialLink.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// The program on a desktop whose notification area comes and goes as fTray says.
class StatusWindowTest : public ::testing::Test
{
protected:
    void SetUp() override { SetProgramVersionInfo(SarvikVersionInfo()); }

    std::unique_ptr<TfrmMain> Start()
    {
        return std::make_unique<TfrmMain>(fSettings.Env(), TArchiverEnv{}, [this] { return fTray; });
    }

    static QString Text(const TfrmMain &form, const QString &label)
    {
        return form.StatusWindow()->findChild<QLabel *>(label)->text();
    }

    static bool ShowsPicture(const TfrmMain &form, int index)
    {
        const QImage shown = form.StatusWindow()->findChild<QLabel *>(u"imgStatus"_s)->pixmap().toImage();
        return !shown.isNull() && shown == DrawStatusIcons()[size_t(index)].pixmap(shown.size()).toImage();
    }

    bool fTray = false;
    TSettingsFile fSettings;
};

TEST_F(StatusWindowTest, WithoutTrayTheWindowShowsTheLinkStateAndTheMenu)
{
    fSettings.Set(u"Options/COM port"_s, u"COM3"_s);
    {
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
        ASSERT_EQ(menu, form->TrayPopup());
        QStringList captions;
        for (const QAction *action : menu->actions())
            if (action->isVisible() && !action->isSeparator())
                captions << action->text();
        EXPECT_EQ(captions, (QStringList{u"Pomoc"_s, u"O programie"_s, u"Ustawienia"_s, u"Skopiuj dysk do…"_s,
                                         u"Skopiuj kartę SD na dysk..."_s, u"Zakończ"_s}));
    }

    const TPseudoTerminal printer;
    fSettings.Set(u"Options/COM port"_s, printer.PortName());
    const auto form = Start();
    EXPECT_TRUE(ShowsPicture(*form, IconPortSilent));
    EXPECT_EQ(Text(*form, u"lbStatus"_s), u"Port jest otwarty, drukarka nie nadaje."_s);
    EXPECT_EQ(Text(*form, u"lbDetails"_s), u"Port: "_s + printer.PortName());
    printer.Write(Bytes({0x02, 0x01, 0x00, 0x00, 0x00, 0x03}));   // the printer asks for the time
    EXPECT_TRUE(QTest::qWaitFor([&] { return ShowsPicture(*form, IconConnected); }));
    EXPECT_EQ(Text(*form, u"lbStatus"_s), u"Drukarka jest połączona."_s);
}

TEST_F(StatusWindowTest, MovesToTheTrayWhenOneAppearsAndBackWhenItGoes)
{
    const auto form = Start();
    TfrmStatus *window = form->StatusWindow();
    ASSERT_TRUE(window->isVisible());

    fTray = true;   // the panel of the session has started
    form->StatusPlace()->Check();
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(form->TrayIcon()->isVisible());
    EXPECT_EQ(form->TrayIcon()->contextMenu(), form->TrayPopup());

    fTray = false;   // and is gone again
    form->StatusPlace()->Check();
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->isMinimized());
    EXPECT_FALSE(form->TrayIcon()->isVisible());
}

TEST_F(StatusWindowTest, StartsInTheTrayWhenThereIsOne)
{
    fTray = true;
    const auto form = Start();
    EXPECT_FALSE(form->StatusWindow()->isVisible());
    EXPECT_TRUE(form->TrayIcon()->isVisible());
}

TEST_F(StatusWindowTest, ClosingMinimisesAndOnlyZakonczQuits)
{
    const auto form = Start();
    TfrmStatus *window = form->StatusWindow();
    window->close();
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->isMinimized());
    ASSERT_NE(form->Archiver(), nullptr);

    // The user opens the window's menu and clicks "Zakończ"; the program's event loop ends.
    QTimer guard;
    guard.setSingleShot(true);
    guard.callOnTimeout([] { QCoreApplication::exit(99); });
    guard.start(std::chrono::seconds(20));
    QTimer::singleShot(0, window, [window] {
        QTest::mouseClick(window->findChild<QPushButton *>(u"btnMenu"_s), Qt::LeftButton);
    });
    QTimer::singleShot(0, window, [] {
        ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }));
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        for (QAction *action : menu->actions())
            if (action->objectName() == u"mm_Close"_s)
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
    });
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(form->Archiver(), nullptr);
}

class InstanceChannelTest : public StatusWindowTest
{
protected:
    // The second start, on a thread of its own as it would be in its own process.
    bool AskToShow()
    {
        std::atomic_bool done = false;
        bool shown = false;
        std::thread second([&] {
            shown = AskRunningInstanceToShow(fName);
            done = true;
        });
        const bool answered = QTest::qWaitFor([&] { return done.load(); }, 10000);
        second.join();
        return answered && shown;
    }

    QTemporaryDir fDir;
    QString fName = fDir.filePath(u"sarvik"_s);
};

TEST_F(InstanceChannelTest, SecondStartBringsTheRunningWindowForward)
{
    const auto form = Start();
    form->StatusWindow()->showMinimized();
    TInstanceChannel channel(fName);
    QObject::connect(&channel, &TInstanceChannel::ShowRequested, form.get(), &TfrmMain::ShowStatus);
    ASSERT_TRUE(channel.Listen());
    const QFile::Permissions othersMay = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
                                         | QFile::WriteOther | QFile::ExeOther;
    EXPECT_EQ(QFileInfo(fName).permissions() & othersMay, QFile::Permissions()) << "only the user may ask";

    EXPECT_TRUE(AskToShow());
    EXPECT_TRUE(form->StatusWindow()->isVisible());
    EXPECT_FALSE(form->StatusWindow()->isMinimized());
}

TEST_F(InstanceChannelTest, NobodyListeningLeavesTheSecondStartToSaySo)
{
    EXPECT_FALSE(AskToShow());
}

TEST_F(InstanceChannelTest, ChannelLeftByADeadArchiverIsTakenOver)
{
    {
        QFile left(fName);
        ASSERT_TRUE(left.open(QIODevice::WriteOnly));
    }
    TInstanceChannel channel(fName);
    int asked = 0;
    QObject::connect(&channel, &TInstanceChannel::ShowRequested, [&] { ++asked; });
    ASSERT_TRUE(channel.Listen());
    EXPECT_TRUE(AskToShow());
    EXPECT_EQ(asked, 1);
}

} // namespace
