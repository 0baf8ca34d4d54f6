#include <gtest/gtest.h>

#include <QFileInfo>

#include "shared/AppError.h"
#include "shared/ui/HelpOpener.h"
#include "shared/ui/Msg.h"

using namespace Qt::Literals::StringLiterals;

namespace {

TEST(Msg, AnswersComeFromTheOverrideAndErrorsAreShownByRunGuarded)
{
    QStringList shown;
    TMsg::TOverride answers([&](TMsgKind kind, const QString &text, QMessageBox::StandardButtons) {
        shown << text;
        return kind == TMsgKind::Confirm ? QMessageBox::No : QMessageBox::Ok;
    });
    EXPECT_EQ(TMsg::Confirm(u"Czy?"_s), QMessageBox::No);
    EXPECT_FALSE(RunGuarded([] { throw TAppError(u"Nie można otworzyć pliku"_s); }));
    EXPECT_TRUE(RunGuarded([] {}));
    EXPECT_EQ(shown, (QStringList{u"Czy?"_s, u"Nie można otworzyć pliku"_s}));
}

TEST(Help, EveryHelpContextOfTheReportsProgramHasAPage)
{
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
    EXPECT_THROW(OpenHelp(u"lumeno"_s, 99), TAppError);
}

} // namespace
