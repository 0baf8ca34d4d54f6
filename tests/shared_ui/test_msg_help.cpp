/*
 * Checks the message-box and help plumbing without real dialogs or browsers. TMsg answers come
 * from an override, and RunGuarded shows a thrown TAppError through it and returns whether the
 * action finished. OpenHelp maps a program and help context to a page and hands its URL to the
 * opener. It throws for an unknown context and falls back to its own viewer window when the opener
 * fails.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileInfo>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>

#include "shared/AppError.h"
#include "shared/ui/HelpOpener.h"
#include "shared/ui/Msg.h"

using namespace Qt::Literals::StringLiterals;

namespace {

QWidget *HelpViewer()
{
    // The viewer is found among top-level widgets by object name, so the test needs no reference
    // from OpenHelp.
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->objectName() == u"frmHelpViewer"_s)
            return w;
    }
    return nullptr;
}

TEST(Msg, AnswersComeFromTheOverrideAndErrorsAreShownByRunGuarded)
{
    QStringList shown;
    // Every box passes through the override, which records its text. A confirmation answers No and
    // everything else answers Ok.
    TMsg::TOverride answers([&](TMsgKind kind, const QString &text, QMessageBox::StandardButtons) {
        shown << text;
        return kind == TMsgKind::Confirm ? QMessageBox::No : QMessageBox::Ok;
    });
    EXPECT_EQ(TMsg::Confirm(u"Czy?"_s), QMessageBox::No);
    // A throwing body gets its message shown and returns false. A body that returns normally gives
    // true and shows nothing, so shown ends with exactly two texts.
    EXPECT_FALSE(RunGuarded([] { throw TAppError(u"Nie można otworzyć pliku"_s); }));
    EXPECT_TRUE(RunGuarded([] {}));
    EXPECT_EQ(shown, (QStringList{u"Czy?"_s, u"Nie można otworzyć pliku"_s}));
}

TEST(Help, EveryHelpContextOfTheReportsProgramHasAPage)
{
    // HelpContents plus contexts 1 to 6 must each resolve to an existing file.
    for (int context : {HelpContents, 1, 2, 3, 4, 5, 6}) {
        const QString page = HelpPagePath(u"lumeno"_s, context);
        EXPECT_TRUE(QFileInfo(page).isFile()) << context;
    }
}

TEST(Help, OpensTheContextPageAndReportsMissingPages)
{
    QList<QUrl> opened;
    TUrlOpenerOverride opener([&](const QUrl &url) { opened << url; });
    OpenHelp(u"lumeno"_s, 3);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened[0].isLocalFile());
    EXPECT_EQ(QFileInfo(opened[0].toLocalFile()).fileName(), u"context-3.html"_s);
    // An unknown context throws, and no viewer window is left behind.
    EXPECT_THROW(OpenHelp(u"lumeno"_s, 99), TAppError);
    EXPECT_EQ(HelpViewer(), nullptr);
}

TEST(Help, WithoutABrowserThePageOpensInTheProgramsOwnWindow)
{
    QList<QUrl> tried;
    // With the opener failing, the page goes to the program's own viewer.
    TUrlOpenerOverride noBrowser([&](const QUrl &url) { tried << url; }, false);
    OpenHelp(u"lumeno"_s, 3);
    ASSERT_EQ(tried.size(), 1);
    QPointer<QWidget> viewer = HelpViewer();
    ASSERT_NE(viewer, nullptr);
    EXPECT_TRUE(viewer->isVisible());
    const auto *text = viewer->findChild<QTextBrowser *>(u"HelpText"_s);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->source(), tried[0]);
    EXPECT_TRUE(text->toPlainText().contains(u"Raporty okresowe"_s));
    EXPECT_EQ(viewer->windowTitle(), text->documentTitle());
    EXPECT_FALSE(viewer->windowTitle().isEmpty());

    QTest::mouseClick(viewer->findChild<QPushButton *>(u"btnClose"_s), Qt::LeftButton);
    // The close button schedules deletion, so deferred deletes are flushed before the QPointer can
    // read null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(viewer.isNull());
}

} // namespace
