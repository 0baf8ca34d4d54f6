/*
 * Tests copying one medium folder from a memory card into the archive folder. Each case starts
 * from a card holding a report and a label file, and an archive holding an older copy of the same
 * medium whose report differs and which has a year the card lacks. CopyWithFree gives
 * CopyCardMedium a fixed free-space amount, so room checks never depend on the real disk.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "archiver/copy/CardCopy.h"
#include "TestSupport.h"

using namespace Qt::Literals::StringLiterals;

namespace {

const QString Medium = u"ABC_12345678.001"_s;

class CardCopyTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TestSupport::WriteFile(Card(Medium + u"/2024/01/31/0001.txt"_s), "z karty");
        TestSupport::WriteFile(Card(Medium + u"/etykieta_001.txt"_s), "etykieta");
        TestSupport::WriteFile(Archive(Medium + u"/2024/01/31/0001.txt"_s), "stara kopia");
        TestSupport::WriteFile(Archive(Medium + u"/2023/12/01/0000.txt"_s), "tylko w archiwum");
    }

    // Paths under one temporary folder; with no argument they give the card or archive root.
    QString Card(const QString &relative = {}) const { return fTemp.filePath(u"karta/"_s + relative); }
    QString Archive(const QString &relative = {}) const { return fTemp.filePath(u"archiwum/"_s + relative); }
    TCopyOutcome CopyWithFree(qint64 free) const
    {
        return CopyCardMedium(Card(), Medium, Archive(), [free](const QString &) { return free; });
    }

    QTemporaryDir fTemp;
};

} // namespace

TEST_F(CardCopyTest, ListsTheMediumFoldersAtTheRoot)
{
    ASSERT_TRUE(QDir().mkpath(Card(u"AB _12345678.002"_s)));
    ASSERT_TRUE(QDir().mkpath(Card(u"System Volume Information"_s)));
    ASSERT_TRUE(QDir().mkpath(Card(u"xABC_12345678.003"_s))) << "a name with a medium inside is no medium";
    ASSERT_TRUE(QDir().mkpath(Card(u"ABC_12345678.004 kopia"_s)));
    TestSupport::WriteFile(Card(u"XYZ_00000001.001"_s), "a file, not a medium");
    QStringList folders = CardMediumFolders(Card());
    folders.sort();
    // Sorted because the listing order is not checked; only folders named like a medium count, and
    // a missing root gives an empty list.
    EXPECT_EQ(folders, (QStringList{u"AB _12345678.002"_s, Medium}));
    EXPECT_TRUE(CardMediumFolders(fTemp.filePath(u"brak"_s)).isEmpty());
}

TEST_F(CardCopyTest, ReplacesTheArchiveCopyWhole)
{
    const TCopyOutcome outcome = CopyWithFree(-1);
    EXPECT_TRUE(outcome.Ok) << outcome.Reason.toStdString();
    EXPECT_TRUE(outcome.Reason.isEmpty());
    EXPECT_EQ(TestSupport::ReadFile(Archive(Medium + u"/2024/01/31/0001.txt"_s)), "z karty");
    EXPECT_EQ(TestSupport::ReadFile(Archive(Medium + u"/etykieta_001.txt"_s)), "etykieta");
    // The old copy is replaced whole, so the year only in the archive is gone.
    EXPECT_FALSE(QFileInfo::exists(Archive(Medium + u"/2023"_s)));
}

TEST_F(CardCopyTest, OldCopyBytesCountAsRoom)
{
    // 115 bytes on the card, none free, 117 in the old copy: emptying it makes the room.
    TestSupport::WriteFile(Card(Medium + u"/2024/02/01/0002.txt"_s), QByteArray(100, 'n'));
    // Card: 7 + 8 + 100 = 115 bytes; old copy: 11 + 16 + 90 = 117 bytes.
    TestSupport::WriteFile(Archive(Medium + u"/2024/01/30/0001.txt"_s), QByteArray(90, 'o'));
    EXPECT_TRUE(CopyWithFree(0).Ok);
}

TEST_F(CardCopyTest, RefusalsLeaveTheArchiveUntouched)
{
    // About 2 MB on the card against 1 MB free: the message gives megabytes of 1,048,576 bytes
    // with two decimals and a point.
    TestSupport::WriteFile(Card(Medium + u"/2024/02/01/0002.txt"_s), QByteArray(2 * 1048576, 'n'));
    const TCopyOutcome full = CopyWithFree(1048576);
    EXPECT_FALSE(full.Ok);
    EXPECT_EQ(full.Reason, u"Za mało miejsca w folderze archiwizacji: potrzeba 2.00 MB, dostępne 1.00 MB."_s);

    // No free-space function is given; the card root and the archive root are one folder.
    const TCopyOutcome same = CopyCardMedium(Archive(), Medium, Archive());
    EXPECT_FALSE(same.Ok);
    EXPECT_EQ(same.Reason, u"Folder archiwizacji jest tym samym folderem co nośnik."_s);

    ASSERT_TRUE(QDir(Card(Medium)).removeRecursively());
    const TCopyOutcome gone = CopyWithFree(-1);
    EXPECT_FALSE(gone.Ok);
    EXPECT_EQ(gone.Reason, u"Nośnik %1 nie jest dostępny (karta została wyjęta?)."_s.arg(
                               QDir::toNativeSeparators(Card(Medium))));

    // After all three refusals the old copy is as it was.
    EXPECT_EQ(TestSupport::ReadFile(Archive(Medium + u"/2024/01/31/0001.txt"_s)), "stara kopia");
    EXPECT_TRUE(QFileInfo::exists(Archive(Medium + u"/2023/12/01/0000.txt"_s)));
}
