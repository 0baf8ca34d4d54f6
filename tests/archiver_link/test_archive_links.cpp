#include "LinkFixture.h"

#include <functional>
#include <map>
#include <vector>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include "shared/DigestSeal.h"
#include "TestSupport.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// Links in the archive that point at a folder standing for the rest of the disk: whatever the
// printer asks, nothing there is written, changed or deleted.
class ArchiveLinksTest : public TLinkFixture
{
protected:
    void SetUp() override
    {
        TLinkFixture::SetUp();
        fOutside = fTemp.filePath(u"inne"_s);
        TestSupport::WriteFile(fOutside + u"/tajne.txt"_s, "poza archiwum");
        TestSupport::WriteFile(fOutside + u"/folder/dane.txt"_s, "dane");
        PELVARO_LINK(fOutside, fTemp.filePath(u"probny-link"_s));
        QFile::remove(fTemp.filePath(u"probny-link"_s));
        MakeArchiver();
        fBefore = Snapshot();
    }
    void TearDown() override
    {
        if (!IsSkipped()) {
            EXPECT_EQ(Snapshot(), fBefore) << "a file outside the archive changed";
        }
        TLinkFixture::TearDown();
    }
    // Every file and folder below the outside folder, with the files' bytes.
    std::map<QString, QByteArray> Snapshot() const
    {
        std::map<QString, QByteArray> tree;
        QDirIterator it(fOutside, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            tree[path] = it.fileInfo().isDir() ? QByteArray("<folder>") : TestSupport::ReadFile(path);
        }
        return tree;
    }
    void Link(const QString &target, const QString &path)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        PELVARO_LINK(target, path);
    }
    // Moves a real folder of the archive out and leaves a link to it in its place.
    void ReplaceByLink(const QString &folder, const QString &outsideName)
    {
        const QString moved = fOutside + u'/' + outsideName;
        ASSERT_TRUE(QDir().rename(QDir::cleanPath(folder), moved));
        Link(moved, QDir::cleanPath(folder));
        fBefore = Snapshot();
    }
    QByteArray MediumCommand(int disk, int keep)
    {
        return Send(0x0002, TPayload().Text(TestPrinter, 13).U16(disk).U8(keep).bytes);
    }
    QByteArray Discard(quint16 command) { return SendPlain(command, QByteArray(1, char(ctl_discard))); }
    // Opens label 1, sends its text and closes it; returns the poll after the label task.
    QByteArray SendLabel()
    {
        const QByteArray name = "etykieta_001.txt";
        EXPECT_EQ(Send(0x0013, TPayload().Text(TestPrinter, 13).U16(7).Text(name, 17).bytes),
                  Status(0x8013, st_ok));
        EXPECT_EQ(Send(0x0014, Padded("Nośnik 7")), Status(0x8014, st_ok));
        EXPECT_EQ(Send(0x0015, TPayload().Raw(fKey24).Text(TestPrinter, 13).U16(7).Text(name, 17).bytes),
                  Status(0x8015, st_wait));
        fArch->WaitForTasks();
        return Poll();
    }

    QString fOutside;
    std::map<QString, QByteArray> fBefore;
};

struct TWriteCase
{
    const char *what;
    std::function<void(const QString &medium)> prepare;
};

} // namespace

// The operator keeps medium 7 on another disk through a link in its place. Started afresh, only
// the link goes (what it points to stays as it was) and a real folder takes its place; kept, the
// copies go through it, but through no link below it.
TEST_F(ArchiveLinksTest, MediumFolderThatIsALinkIsReplacedWhenStartedAfreshAndWrittenThroughWhenKept)
{
    const QString medium = QDir::cleanPath(Medium(7));
    const QString otherDisk = fTemp.filePath(u"drugi-dysk/nosnik7"_s);
    TestSupport::WriteFile(otherDisk + u"/2012/03/05/0001.txt"_s, "stary dzień");

    Link(otherDisk, medium);
    EXPECT_EQ(MediumCommand(7, 1), Status(0x8002, st_ok));
    EXPECT_EQ(ReadSettings()->CurrentDiskDirectory(), QDir::toNativeSeparators(Medium(7)));
    StoreReport(12, 2012, 3, 6, "abcdefgh");
    EXPECT_TRUE(QFileInfo(medium).isSymLink());
    EXPECT_EQ(TestSupport::ReadFile(otherDisk + u"/2012/03/06/0012.txt"_s), "abcdefgh");
    EXPECT_EQ(TestSupport::ReadFile(otherDisk + u"/2012/03/06/0012.skt"_s).size(), DigestFileSize);
    // A label and its task, and a reopen that removes the digest, go through it too.
    EXPECT_EQ(SendLabel().size(), 59);
    EXPECT_TRUE(QFileInfo::exists(otherDisk + u"/etykieta_001.skt"_s));
    EXPECT_EQ(Send(0x0003, ReportOpen(12, 2012, 3, 6, 8, 0)), Status(0x8003, st_ok));
    EXPECT_FALSE(QFileInfo::exists(otherDisk + u"/2012/03/06/0012.skt"_s));
    EXPECT_EQ(Discard(0x0006), Status(0x8006, st_ok));
    EXPECT_FALSE(QFileInfo::exists(otherDisk + u"/2012/03/06/0012.txt"_s));
    // A link below the medium's own one is not followed.
    Link(fOutside, medium + u"/2012/03/07"_s);
    fBefore = Snapshot();
    EXPECT_EQ(Send(0x0003, ReportOpen(13, 2012, 3, 7, 8, 0)), Status(0x8003, st_error));
    QFile::remove(medium + u"/2012/03/07"_s);

    EXPECT_EQ(MediumCommand(7, 0), Status(0x8002, st_ok));
    EXPECT_FALSE(QFileInfo(medium).isSymLink());
    EXPECT_TRUE(QFileInfo(medium).isDir());
    EXPECT_TRUE(QDir(medium).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
    EXPECT_EQ(TestSupport::ReadFile(otherDisk + u"/2012/03/05/0001.txt"_s), "stary dzień");
    EXPECT_TRUE(QFileInfo::exists(otherDisk + u"/etykieta_001.txt"_s));
    EXPECT_EQ(ReadSettings()->CurrentDiskDirectory(), QDir::toNativeSeparators(Medium(7)));
}

TEST_F(ArchiveLinksTest, LinkedMediumThatLeadsNowhere)
{
    // Kept: there is nothing to write to, st_error; started afresh: the dangling link is replaced.
    const QString medium = QDir::cleanPath(Medium(7));
    Link(fTemp.filePath(u"odlaczony-dysk"_s), medium);
    EXPECT_EQ(MediumCommand(7, 1), Status(0x8002, st_error));
    EXPECT_TRUE(QFileInfo(medium).isSymLink());
    EXPECT_FALSE(QFileInfo::exists(fTemp.filePath(u"odlaczony-dysk"_s)));
    // No room: the link stays, as a folder that could not be started afresh would.
    fFreeSpace = 0;
    EXPECT_EQ(MediumCommand(7, 0), Status(0x8002, st_no_space));
    EXPECT_TRUE(QFileInfo(medium).isSymLink());
    fFreeSpace = qint64(1) << 40;
    EXPECT_EQ(MediumCommand(7, 0), Status(0x8002, st_ok));
    EXPECT_TRUE(QFileInfo(medium).isDir());
    EXPECT_FALSE(QFileInfo(medium).isSymLink());
    EXPECT_FALSE(QFileInfo::exists(fTemp.filePath(u"odlaczony-dysk"_s)));
}

TEST_F(ArchiveLinksTest, StartingAfreshRemovesLinksInsideAsLinks)
{
    OpenMedium(7);
    TestSupport::WriteFile(Medium() + u"2012/03/05/0001.txt"_s, "stary");
    Link(fOutside + u"/folder"_s, Medium() + u"2013"_s);
    Link(fOutside + u"/tajne.txt"_s, Medium() + u"0012.txt"_s);
    Link(fOutside + u"/folder/dane.txt"_s, Medium() + u"2012/03/05/0002.txt"_s);
    Link(fOutside, Medium() + u"2012/03/06"_s);
    EXPECT_EQ(MediumCommand(7, 0), Status(0x8002, st_wait));
    fArch->WaitForTasks();
    EXPECT_EQ(Poll(), Status(0x8002, st_ok));
    EXPECT_FALSE(QFileInfo(QDir::cleanPath(Medium())).isSymLink());
    EXPECT_TRUE(QFileInfo(Medium()).isDir());
    EXPECT_TRUE(QDir(Medium()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
}

TEST_F(ArchiveLinksTest, ReportCopyIsNeverCreatedThroughALink)
{
    const std::vector<TWriteCase> cases{
        {"date folder", [this](const QString &medium) { Link(fOutside + u"/folder"_s, medium + u"2012"_s); }},
        {"day folder", [this](const QString &medium) { Link(fOutside, medium + u"2012/03/05"_s); }},
        {"report file",
         [this](const QString &medium) { Link(fOutside + u"/tajne.txt"_s, medium + u"2012/03/05/0012.txt"_s); }},
    };
    int disk = 10;
    for (const TWriteCase &c : cases) {
        SCOPED_TRACE(c.what);
        OpenMedium(++disk);
        c.prepare(Medium(disk));
        fBefore = Snapshot();
        EXPECT_EQ(Send(0x0003, ReportOpen(12, 2012, 3, 5, 8, 0, disk)), Status(0x8003, st_error));
        EXPECT_EQ(Send(0x0004, Padded("abcdefgh")), Status(0x8004, st_invalid));
        EXPECT_EQ(Snapshot(), fBefore);
    }
}

TEST_F(ArchiveLinksTest, PartSendCopyReplacesATargetThatIsALinkByItself)
{
    OpenMedium(7);
    Link(fOutside + u"/tajne.txt"_s, Medium() + u"2012/03/05/0012.txt"_s);
    EXPECT_EQ(Send(0x0003, ReportOpen(12, 2012, 3, 5, 8, 2)), Status(0x8003, st_ok));
    EXPECT_EQ(Send(0x0004, Padded("abcdefgh")), Status(0x8004, st_ok));
    EXPECT_EQ(Send(0x0005, ReportClose(12, 2012, 3, 5, 8)).left(7), Status(0x8005, st_wait));
    fArch->WaitForTasks();
    EXPECT_EQ(OpenData(Poll(), 0x8005, st_ok), fKey24 + Sha1("abcdefgh") + QByteArray(4, '\0'));
    EXPECT_FALSE(QFileInfo(Medium() + u"2012/03/05/0012.txt"_s).isSymLink());
    EXPECT_EQ(TestSupport::ReadFile(Medium() + u"2012/03/05/0012.txt"_s), "abcdefgh");
}

TEST_F(ArchiveLinksTest, TasksFailRatherThanWriteThroughALink)
{
    // A part-send copy whose date folder turns into a link before it is moved there.
    OpenMedium(7);
    EXPECT_EQ(Send(0x0003, ReportOpen(12, 2012, 3, 5, 8, 2)), Status(0x8003, st_ok));
    EXPECT_EQ(Send(0x0004, Padded("abcdefgh")), Status(0x8004, st_ok));
    Link(fOutside + u"/folder"_s, Medium() + u"2012"_s);
    fBefore = Snapshot();
    EXPECT_EQ(Send(0x0005, ReportClose(12, 2012, 3, 5, 8)).left(7), Status(0x8005, st_wait));
    fArch->WaitForTasks();
    EXPECT_EQ(Poll(), Status(0x8005, st_error));
    EXPECT_EQ(TestSupport::ReadFile(Medium() + u"0012.txt"_s), "abcdefgh");

    // A label whose file is a link.
    Link(fOutside + u"/tajne.txt"_s, Medium() + u"etykieta_001.txt"_s);
    fBefore = Snapshot();
    EXPECT_EQ(SendLabel(), Status(0x8015, st_error));
}

TEST_F(ArchiveLinksTest, DiscardsRemoveLinksAsLinksAndNothingBehindALinkedFolder)
{
    OpenMedium(7);
    // Report copy: its day folder moved out and replaced by a link before the discard.
    EXPECT_EQ(Send(0x0003, ReportOpen(12, 2012, 3, 5, 8, 0)), Status(0x8003, st_ok));
    EXPECT_EQ(Send(0x0004, Padded("abcdefgh")), Status(0x8004, st_ok));
    EXPECT_EQ(Send(0x0005, ReportClose(12, 2012, 3, 5, 8)).left(7), Status(0x8005, st_wait));
    fArch->WaitForTasks();
    ASSERT_EQ(Poll().size(), 59);
    ReplaceByLink(Medium() + u"2012/03/05"_s, u"dzien"_s);
    EXPECT_EQ(Discard(0x0006), Status(0x8006, st_error));
    EXPECT_EQ(TestSupport::ReadFile(fOutside + u"/dzien/0012.txt"_s), "abcdefgh");
    EXPECT_EQ(TestSupport::ReadFile(fOutside + u"/dzien/0012.skt"_s).size(), DigestFileSize);

    // Label: its file replaced by a link to a file outside; the link goes, the file stays.
    ASSERT_EQ(SendLabel().size(), 59);
    const QString label = Medium() + u"etykieta_001.txt"_s;
    QFile::remove(label);
    Link(fOutside + u"/tajne.txt"_s, label);
    EXPECT_EQ(Discard(0x0012), Status(0x8012, st_ok));
    EXPECT_FALSE(QFileInfo(label).isSymLink());
    EXPECT_FALSE(QFileInfo::exists(Medium() + u"etykieta_001.skt"_s));
}

TEST_F(ArchiveLinksTest, KeyFileAndLeftoversThatAreLinksAreRemovedAsLinks)
{
    OpenMedium(7);
    StoreReport(1, 2012, 3, 5, "day one");
    Link(fOutside + u"/tajne.txt"_s, Medium() + u"0013.txt"_s);
    TestSupport::WriteFile(Medium() + u"0014.txt"_s, "leftover");
    Link(fOutside + u"/folder/dane.txt"_s, Medium() + u"0014.skt"_s);
    EXPECT_EQ(Send(0x0017, TPayload().Text(TestPrinter, 13).U16(7).U16(1).Date(2012, 3, 1).U16(1)
                               .Date(2012, 3, 31).Zeros(5).bytes),
              Status(0x8017, st_ok));
    EXPECT_EQ(SendPlain(0x0009), Status(0x8009, st_wait));
    fArch->WaitForTasks();
    ASSERT_EQ(Poll().size(), 59);
    const QByteArray stored = Send(0x0019, TPayload().Raw(fKey24).Text(TestPrinter, 13).U16(7).U8(0).bytes);
    EXPECT_EQ(OpenData(stored, 0x8019, st_ok), fKey24 + Sha1(Sha1("day one")) + QByteArray(4, '\0'));
    for (const auto *name : {"0013.txt", "0014.txt", "0014.skt"})
        EXPECT_FALSE(QFileInfo(Medium() + QString::fromLatin1(name)).isSymLink()) << name;
    EXPECT_FALSE(QFileInfo::exists(Medium() + u"0014.txt"_s));

    const QString keyFile = Medium() + u"ABC_12345678_007.skt"_s;
    ASSERT_TRUE(QFile::remove(keyFile));
    Link(fOutside + u"/tajne.txt"_s, keyFile);
    EXPECT_EQ(Discard(0x000A), Status(0x800A, st_ok));
    EXPECT_FALSE(QFileInfo(keyFile).isSymLink());
}
