/*
 * Checks that each of four places that ask for help opens exactly one local file whose path ends
 * in the expected page: the tray menu's help action, F1 in the options and copy-disk dialogs, and
 * the help button of the card copy dialog. A URL opener override collects the URLs instead of
 * opening them, and each case's Ask builds its window from a fresh settings file.
 */
#include <gtest/gtest.h>

#include <functional>

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QUrl>

#include "AppFixture.h"
#include "archiver/app/ArchMain_form.h"
#include "archiver/app/ArchOptions_form.h"
#include "archiver/app/CopyCard_form.h"
#include "archiver/app/CopyDisk_form.h"
#include "archiver/app/SarvikVersion.h"
#include "shared/ui/HelpOpener.h"

using namespace Qt::Literals::StringLiterals;

namespace {

struct THelpCase
{
    const char *Name;
    std::function<void(TSettingsFile &)> Ask;
    const char16_t *Page;
};

class HelpPages : public ::testing::TestWithParam<THelpCase> {};

TEST_P(HelpPages, OpenThePageOfTheirContext)
{
    SetProgramVersionInfo(SarvikVersionInfo());
    QList<QUrl> opened;
    // Holds the override for the whole test, so every help request made in Ask lands in opened.
    const TUrlOpenerOverride opener([&](const QUrl &url) { opened.append(url); });
    TSettingsFile settings;
    GetParam().Ask(settings);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened[0].isLocalFile());
    EXPECT_TRUE(opened[0].toLocalFile().endsWith(u"sarvik/"_s + QString::fromUtf16(GetParam().Page)))
        << opened[0].toString().toStdString();
}

// F1 goes to the active window, so the dialog must be shown and active first; the ASSERT here
// returns only from PressF1, not from the test.
void PressF1(QWidget &dialog)
{
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    QTest::keyClick(&dialog, Qt::Key_F1);
}

INSTANTIATE_TEST_SUITE_P(
    Contexts, HelpPages,
    ::testing::Values(
        THelpCase{"TrayMenu",
                  [](TSettingsFile &s) {
                      TfrmMain form(s.Env());
                      form.TrayPopup()->findChild<QAction *>(u"Pomoc1"_s)->trigger();
                  },
                  u"index.html"},
        THelpCase{"Options",
                  [](TSettingsFile &s) {
                      const auto params = s.Params();
                      TfrmOptions dialog(*params);
                      PressF1(dialog);
                  },
                  u"context-3.html"},
        THelpCase{"CopyDisk",
                  [](TSettingsFile &s) {
                      const auto params = s.Params();
                      TfrmCopyDisk dialog(nullptr, *params);
                      PressF1(dialog);
                  },
                  u"context-4.html"},
        THelpCase{"CardCopy",
                  [](TSettingsFile &s) {
                      const auto params = s.Params();
                      // The drive lister returns no drives, so the dialog opens with no removable
                      // media.
                      TfrmCardToArch dialog(nullptr, *params, [] { return QList<TRemovableDrive>{}; });
                      QTest::mouseClick(dialog.findChild<QPushButton *>(u"btnHelp"_s), Qt::LeftButton);
                  },
                  u"context-5.html"}),
    [](const auto &info) { return std::string(info.param.Name); });

} // namespace
