#include "ScreensFixture.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QPushButton>

#include "reports/app/MediumSelector.h"
#include "reports/app/MonthReport_frame.h"
#include "reports/app/ReportTabs.h"
#include "TestSupport.h"

#ifndef Q_OS_WIN
#include <sys/stat.h>
#endif

using namespace Qt::Literals::StringLiterals;

namespace {

// Files the report screens could not read. Permissions do not stop a test run as root, so the
// file is replaced by a link to nothing: it is listed like the file and cannot be opened.
class BadFilesTest : public ScreensFixture
{
protected:
    void MakeUnreadable(const QString &path)
    {
        fUnreadable = std::make_unique<TestSupport::TUnreadableFile>(path);
        ASSERT_TRUE(fUnreadable->Made()) << path.toStdString();
    }

    // The one message of a file that could not be opened, naming it (and why, where that is known).
    void ExpectCannotOpen(const QString &text) const
    {
        EXPECT_TRUE(text.startsWith(fUnreadable->CannotOpenMessage())) << text.toStdString();
    }

    std::unique_ptr<TestSupport::TUnreadableFile> fUnreadable;

    // Every entry of the archive with its size and time: what "nothing written" is checked on.
    QStringList ArchiveState() const
    {
        QStringList state;
        QDirIterator it(ArchiveRoot(), QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QFileInfo info = it.nextFileInfo();
            state << u"%1 %2 %3"_s.arg(info.filePath()).arg(info.size()).arg(
                         info.lastModified().toMSecsSinceEpoch());
        }
        state.sort();
        return state;
    }

    std::unique_ptr<TframeMonthReport> Open()
    {
        auto screen = std::make_unique<TframeMonthReport>(Context(), &Clock());
        fPanel->show();
        return screen;
    }
};

TEST_F(BadFilesTest, UnreadableReportFileStopsTheReportWithOneMessage)
{
    const TSampleArchive archive = AddPrinter(1, 8, 5);
    const QString bad = archive.Media.first().ReportFiles.at(3);
    MakeUnreadable(bad);
    const QStringList before = ArchiveState();

    auto screen = Open();
    auto *show = Find<QPushButton>(screen.get(), u"BitBtn1"_s);
    show->click();

    ASSERT_EQ(fMessages.size(), 1);
    EXPECT_EQ(fMessages.first().Kind, TMsgKind::Error);
    ExpectCannotOpen(fMessages.first().Text);
    EXPECT_TRUE(show->isEnabled());
    EXPECT_TRUE(screen->Selector()->isEnabled());
    if (screen->Tabs()->count() > 0) {
        EXPECT_TRUE(screen->Tabs()->ActiveTab()->Text()->Lines().isEmpty()) << "no half-built report";
    }
    EXPECT_EQ(ArchiveState(), before);
}

TEST_F(BadFilesTest, UnreadableLabelIsShownOnceAndTheMediumStaysUsable)
{
    const TSampleArchive archive = AddPrinter(1, 8, 5);
    const TSampleMedium &medium = archive.Media.first();
    MakeUnreadable(medium.LabelFile);
    const QStringList before = ArchiveState();

    auto screen = Open();
    ASSERT_EQ(fMessages.size(), 1);
    EXPECT_EQ(fMessages.first().Kind, TMsgKind::Error);
    ExpectCannotOpen(fMessages.first().Text);
    EXPECT_EQ(Find<QLabel>(screen.get(), u"lbRepCount"_s)->text(), QString::number(medium.ReportFiles.size()));

    Find<QPushButton>(screen.get(), u"BitBtn1"_s)->click();
    EXPECT_EQ(fMessages.size(), 1);
    ASSERT_EQ(screen->Tabs()->count(), 1);
    EXPECT_FALSE(screen->Tabs()->ActiveTab()->Text()->Lines().isEmpty());
    EXPECT_EQ(ArchiveState(), before);
}

// A pipe or a link to a device where a report or a label belongs: the screen neither waits for
// ever nor reads without end; it says which file is not a regular one, once.
TEST_F(BadFilesTest, PipeOrDeviceInPlaceOfAFileIsNamedWithoutWaiting)
{
    const TSampleArchive archive = AddPrinter(1, 8, 5);
    const TSampleMedium &medium = archive.Media.first();
    const QString report = medium.ReportFiles.at(2);
    ASSERT_TRUE(QFile::remove(report));
#ifndef Q_OS_WIN
    ASSERT_EQ(mkfifo(QFile::encodeName(report).constData(), 0600), 0);
#else
    GTEST_SKIP() << "no pipes in the file system here";
#endif
    ASSERT_TRUE(QFile::remove(medium.LabelFile));
    ASSERT_TRUE(QFile::link(u"/dev/zero"_s, medium.LabelFile));
    const auto notRegular = [](const QString &path) {
        return u"Nie można otworzyć pliku %1: to nie jest zwykły plik (potok, gniazdo lub urządzenie)."_s.arg(
            QDir::toNativeSeparators(path));
    };

    auto screen = Open();
    ASSERT_EQ(fMessages.size(), 1);
    EXPECT_EQ(fMessages.first().Text, notRegular(medium.LabelFile));

    Find<QPushButton>(screen.get(), u"BitBtn1"_s)->click();
    ASSERT_EQ(fMessages.size(), 2);
    EXPECT_EQ(fMessages.last().Kind, TMsgKind::Error);
    EXPECT_EQ(fMessages.last().Text, notRegular(report));
}

} // namespace
