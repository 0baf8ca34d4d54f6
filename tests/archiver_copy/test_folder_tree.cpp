/*
 * Exercises the folder-tree helpers on a temporary medium folder: MeasureTree counts files and
 * bytes, CopyTree copies with a progress callback and error texts, and RemoveTree and EmptyFolder
 * delete. SetUp builds a fresh folder for each test. It includes a link pointing to a folder
 * outside the tree, so each test can check that nothing behind the link is counted, copied or
 * removed. Error texts are compared using native separators, because the helpers are expected to
 * report paths that way.
 */
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "archiver/copy/FolderTree.h"
#include "TestSupport.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// A medium folder as the copies find it: date folders, a label, a hidden file and a linked
// folder that is not part of the tree.
class FolderTreeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // These four files are the only ones inside the tree, at 8, 48, 8 and 1 bytes, which sum
        // to the 65 expected by MeasuresFilesOfTheTreeOnly.
        TestSupport::WriteFile(Source(u"2024/01/31/0001.txt"_s), "raport 1");
        TestSupport::WriteFile(Source(u"2024/01/31/0001.skt"_s), QByteArray(48, 'k'));
        TestSupport::WriteFile(Source(u"etykieta_001.txt"_s), "etykieta");
        TestSupport::WriteFile(Source(u".ukryty"_s), "x");
        // This file is outside the medium folder and can be reached from inside only through the
        // link made next, so the tests can check that it survives.
        TestSupport::WriteFile(Path(u"poza/obcy.txt"_s), "spoza nośnika");
        // Wine makes no links: the tree is then copied and removed without one there.
        [[maybe_unused]] const bool linked = TestSupport::MakeLink(Path(u"poza"_s), Source(u"link"_s));
#ifndef Q_OS_WIN
        // Where links work, a missing link would let the link checks pass without testing
        // anything.
        ASSERT_TRUE(linked);
#endif
    }

    QString Path(const QString &relative) const { return fTemp.filePath(relative); }
    // Source and Target end in the same medium folder name, with Target one level under cel, so a
    // copy builds a parallel tree.
    QString Source(const QString &relative = {}) const { return Path(u"ABC_12345678.001/"_s + relative); }
    QString Target(const QString &relative = {}) const { return Path(u"cel/ABC_12345678.001/"_s + relative); }

    QTemporaryDir fTemp;
};

} // namespace

TEST_F(FolderTreeTest, MeasuresFilesOfTheTreeOnly)
{
    // Four files and 65 bytes: the file behind the link is not counted, even though the link sits
    // inside the tree.
    const TTreeSize size = MeasureTree(Source());
    EXPECT_EQ(size.Files, 4);
    EXPECT_EQ(size.Bytes, 8 + 48 + 8 + 1);
    // A missing folder measures as zero files rather than failing.
    EXPECT_EQ(MeasureTree(Path(u"brak"_s)).Files, 0);
    // 13,107,200 bytes divided by 1,048,576 is 12.5, shown with two decimals and a point.
    EXPECT_EQ(MegabytesText(13'107'200), u"12.50"_s);
}

TEST_F(FolderTreeTest, CopyReplacesFilesAndKeepsTheirTimes)
{
    const QDateTime stamp(QDate(2024, 2, 1), QTime(10, 0), Qt::UTC);
    {
        QFile file(Source(u"2024/01/31/0001.txt"_s));
        // Opening in Append mode keeps the content while giving a handle for setFileTime.
        ASSERT_TRUE(file.open(QIODevice::Append));
        ASSERT_TRUE(file.setFileTime(stamp, QFileDevice::FileModificationTime));
    }
    // The target starts with a longer, read-only file, so the copy must replace it entirely rather
    // than overwrite its first bytes.
    TestSupport::WriteFile(Target(u"2024/01/31/0001.txt"_s), "stara, dłuższa kopia raportu");
    QFile::setPermissions(Target(u"2024/01/31/0001.txt"_s), QFile::ReadOwner);

    QList<qint64> steps;
    QString error;
    // The callback records each done and total pair, and returning true lets the copy go on.
    ASSERT_TRUE(CopyTree(Source(), Target(), error, [&steps](qint64 done, qint64 total) {
        steps << done << total;
        return true;
    })) << error.toStdString();
    EXPECT_EQ(TestSupport::ReadFile(Target(u"2024/01/31/0001.txt"_s)), "raport 1");
    EXPECT_EQ(QFileInfo(Target(u"2024/01/31/0001.txt"_s)).lastModified(), stamp);
    EXPECT_EQ(TestSupport::ReadFile(Target(u".ukryty"_s)), "x");
    EXPECT_FALSE(QFileInfo::exists(Target(u"link"_s))) << "a linked folder is not copied";
    // There is one call per file, with done counting up to the four files; the link adds no step.
    EXPECT_EQ(steps, (QList<qint64>{1, 4, 2, 4, 3, 4, 4, 4}));
}

TEST_F(FolderTreeTest, CopyFailuresSayWhy)
{
    QString error;
    // A missing source fails before any copying.
    EXPECT_FALSE(CopyTree(Path(u"brak"_s), Target(), error));
    EXPECT_EQ(error, u"Folder %1 nie istnieje."_s.arg(QDir::toNativeSeparators(Path(u"brak"_s))));

    // A callback returning false stops the copy with the user-abort text.
    EXPECT_FALSE(CopyTree(Source(), Target(), error, [](qint64, qint64) { return false; }));
    EXPECT_EQ(error, u"Przerwano na życzenie użytkownika."_s);

    // A folder standing where a file must go cannot be replaced, and the error names that path.
    ASSERT_TRUE(QDir().mkpath(Target(u"etykieta_001.txt"_s)));
    EXPECT_FALSE(CopyTree(Source(), Target(), error));
    EXPECT_EQ(error, u"W miejscu pliku %1 jest folder."_s.arg(QDir::toNativeSeparators(Target(u"etykieta_001.txt"_s))));
}

TEST_F(FolderTreeTest, RemoveTreeTakesEverythingButFollowsNoLink)
{
    // A read-only file inside the tree must be removed as well.
    QFile::setPermissions(Source(u"etykieta_001.txt"_s), QFile::ReadOwner);
    QString error;
    ASSERT_TRUE(RemoveTree(Source(), error)) << error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(Source()));
    // The file behind the link survives, so the link was removed without descending into it.
    EXPECT_EQ(TestSupport::ReadFile(Path(u"poza/obcy.txt"_s)), "spoza nośnika");

    // Removing the folder again, now that it is missing, fails and says so.
    EXPECT_FALSE(RemoveTree(Source(), error));
    EXPECT_EQ(error, u"Folder %1 nie istnieje."_s.arg(QDir::toNativeSeparators(Source())));
}

TEST_F(FolderTreeTest, EmptyFolderKeepsTheFolderItself)
{
    // EmptyFolder returns nothing, so its effect is checked on disk: the folder remains and has no
    // entries, not even hidden or system ones.
    EmptyFolder(Source());
    EXPECT_TRUE(QFileInfo(Source()).isDir());
    EXPECT_TRUE(QDir(Source()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
                    .isEmpty());
    EXPECT_EQ(TestSupport::ReadFile(Path(u"poza/obcy.txt"_s)), "spoza nośnika");
}
