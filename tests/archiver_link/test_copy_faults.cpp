/*
 * Drives an archiver through report copies, labels and key files while its disk fills, files are
 * cut short or replaced, or the program restarts, and checks the answer to each step.
 * CopyFaultTest sends report text through fWriteText, which writes at most fRoom bytes and then
 * fails. It opens medium 7 before every test. One parameterised suite lets the disk fill at
 * different points; another brings a copy to different states before a 0x0006 keep. Plain tests
 * cover keeping labels with 0x0012, keeping key files with 0x000A, and text sent after a restart.
 */
#include "LinkFixture.h"

#include <functional>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "shared/DigestSeal.h"
#include "shared/DurableFile.h"
#include "TestSupport.h"

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int Report = 12;
// 23 bytes; Padded fills it with zero bytes to whole cipher blocks before sending.
const QByteArray DayText = "DAY TEXT OF REPORT 12\r\n";

// A report copy, a label and a key file as the printer stores them, on a disk that may fill up
// and with files that a failed or foreign write left behind.
class CopyFaultTest : public TLinkFixture
{
public:
    using TLinkFixture::fArch;
    using TLinkFixture::Poll;
    using TLinkFixture::Status;
    using TLinkFixture::StoreReport;

    void SetUp() override
    {
        // fWriteText is set before MakeArchiver so that the archiver made there writes report text
        // through it.
        TLinkFixture::SetUp();
        // Bytes the disk still takes for report text; unlimited while negative.
        fWriteText = [this](QFile &file, QByteArrayView bytes) {
            // A negative fRoom means no limit: every byte goes to the system.
            if (fRoom < 0)
                return WriteToSystem(file, bytes);
            // With fRoom 5 and an 8-byte frame, 5 bytes are written, fRoom drops to 0 and the call
            // returns false because 5 is not 8; after that every call writes nothing.
            const qint64 fits = qMin(fRoom, qint64(bytes.size()));
            fRoom -= fits;
            // Returns false on a short write even when the system accepted the bytes it was given.
            return WriteToSystem(file, bytes.first(fits)) && fits == bytes.size();
        };
        MakeArchiver();
        OpenMedium(7);
    }
    // Report 12 of 2012-03-05 lives in the day folder 2012/03/05 as 0012.txt, with its digest
    // beside it as 0012.skt.
    QString DayFile() const { return Medium() + u"2012/03/05/0012.txt"_s; }
    QString DayDigest() const { return Medium() + u"2012/03/05/0012.skt"_s; }
    QByteArray Open(quint32 length = 0) { return Send(0x0003, ReportOpen(Report, 2012, 3, 5, length, 0)); }
    QByteArray Text(const QByteArray &text) { return Send(0x0004, Padded(text)); }
    QByteArray Close(qsizetype length) { return Send(0x0005, ReportClose(Report, 2012, 3, 5, quint32(length))); }
    // The keep or discard control goes as a one-byte payload that is not enciphered.
    QByteArray KeepReport(quint8 control) { return SendPlain(0x0006, QByteArray(1, char(control))); }
    // Open, text, close and the digest task's end: the copy waits for 0x0006.
    void Digest(const QByteArray &text = DayText)
    {
        ASSERT_EQ(Open(), Status(0x8003, st_ok));
        ASSERT_EQ(Text(text), Status(0x8004, st_ok));
        // A close answer is longer than a status, so only its first 7 bytes are compared while the
        // digest task runs.
        ASSERT_EQ(Close(text.size()).left(7), Status(0x8005, st_wait));
        fArch->WaitForTasks();
        // The poll after the task is a data answer: a 7-byte status followed by 52 bytes of data.
        ASSERT_EQ(Poll().size(), 59);
    }
    // A new archiver on the stored settings, as after a restart of the program.
    void Restart() { MakeArchiver(); }

    qint64 fRoom = -1;
};

struct TFillCase
{
    const char *name;
    qint64 room;   // bytes of text the disk takes
    friend void PrintTo(const TFillCase &c, std::ostream *os) { *os << c.name; }
};

class TextOnFillingDiskTest : public CopyFaultTest, public ::testing::WithParamInterface<TFillCase> {};

struct TKeepCase
{
    const char *name;
    std::function<void(CopyFaultTest &)> before;   // brings the copy to the state kept
    quint8 state;                                   // the answer to 0x0006 keep
    friend void PrintTo(const TKeepCase &c, std::ostream *os) { *os << c.name; }
};

class KeepReportTest : public CopyFaultTest, public ::testing::WithParamInterface<TKeepCase> {};

} // namespace

TEST_P(TextOnFillingDiskTest, EveryAcknowledgedFrameIsInTheFileAndTheBrokenCopyAnswersError)
{
    const qint64 room = GetParam().room;
    const QList<QByteArray> frames{"AAAAAAAA", "BBBBBBBB", "CCCCCCCC", "DDDDDDDD"};
    fRoom = room;
    ASSERT_EQ(Open(), Status(0x8003, st_ok));
    QByteArray acknowledged;
    bool failed = false;
    for (const QByteArray &frame : frames) {
        // A frame counts only if nothing failed before it and it ends within room. With room 20,
        // AAAAAAAA and BBBBBBBB fit, and CCCCCCCC (24 bytes) fails after 4 of its bytes were
        // written.
        const bool fits = !failed && acknowledged.size() + frame.size() <= room;
        const QByteArray answer = Text(frame);
        EXPECT_EQ(answer, Status(0x8004, fits ? st_ok : st_error)) << frame.constData();
        if (fits)
            acknowledged += frame;
        // After the first refused frame, every later frame is expected to be refused too.
        failed = !fits;
        // What was acknowledged is in the file, read by another handle, before the next frame.
        EXPECT_TRUE(TestSupport::ReadFile(DayFile()).startsWith(acknowledged));
    }
    // The file holds the first room bytes of the frames: for room 20 that is AAAAAAAABBBBBBBBCCCC.
    EXPECT_EQ(TestSupport::ReadFile(DayFile()), frames.join().left(int(room)));
    // A frame fed raw after the failure is refused too.
    EXPECT_EQ(Feed(QByteArray::fromHex("020400000003")), Status(0x8004, st_error));
    // Even a length that matches the file is refused, and the answer's 52 data bytes are all zero.
    EXPECT_EQ(Close(TestSupport::ReadFile(DayFile()).size()), Status(0x8005, st_error) + QByteArray(52, '\0'));
    EXPECT_EQ(Poll(), Status(0x8005, st_error));
    EXPECT_FALSE(QFileInfo::exists(DayDigest()));
    // The broken copy can't be kept, but discarding it removes its file and clears the current
    // report in the settings.
    EXPECT_EQ(KeepReport(ctl_keep), Status(0x8006, st_invalid));
    EXPECT_EQ(KeepReport(ctl_discard), Status(0x8006, st_ok));
    EXPECT_FALSE(QFileInfo::exists(DayFile()));
    EXPECT_TRUE(ReadSettings()->CurrentReportFile().isEmpty());

    // Room again: the next copy starts afresh.
    fRoom = -1;
    Digest();
    EXPECT_EQ(KeepReport(ctl_keep), Status(0x8006, st_ok));
    EXPECT_EQ(TestSupport::ReadFile(DayFile()), DayText);
}

// Room 0 fails the first frame outright, 5 cuts into it, 16 takes exactly two frames so the third
// writes nothing, and 20 cuts into the third.
INSTANTIATE_TEST_SUITE_P(Fill, TextOnFillingDiskTest,
                         ::testing::Values(TFillCase{"full_at_open", 0}, TFillCase{"full_in_first_frame", 5},
                                           TFillCase{"full_after_two_frames", 16},
                                           TFillCase{"full_in_third_frame", 20}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_P(KeepReportTest, KeepAnswersOkOnlyForACopyWhoseDigestThisCopyGot)
{
    const TKeepCase &c = GetParam();
    c.before(*this);
    const QByteArray answer = KeepReport(ctl_keep);
    EXPECT_EQ(answer, Status(0x8006, c.state));
    // After an accepted keep, the archiver still reports a report copy.
    if (c.state == st_ok) {
        EXPECT_TRUE(fArch->IsReport());
    }
    // The current report file in the settings is cleared exactly when the keep is accepted; on
    // refusal it stays, so a discard can still find the copy.
    EXPECT_EQ(ReadSettings()->CurrentReportFile().isEmpty(), c.state == st_ok);
    if (c.state != st_ok) {
        // Refused: the printer may still discard what is there.
        EXPECT_EQ(KeepReport(ctl_discard), Status(0x8006, st_ok));
        EXPECT_FALSE(QFileInfo::exists(DayFile()));
        EXPECT_FALSE(QFileInfo::exists(DayDigest()));
    }
}

namespace {

// A digest file as a write that was cut short leaves it.
void ShortDigest(CopyFaultTest &t, int size)
{
    // Opened read-write, which keeps the contents, then resized, so the first size bytes of the
    // real digest remain.
    QFile file(t.DayDigest());
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.resize(size));
}

// The digest task cannot write: a folder lies where its file is put together. The copy is sent
// and closed, and the task has ended.
void DigestWriteFails(CopyFaultTest &t)
{
    // A folder in place of the digest's temporary file means the task can't create that file.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(t.DayDigest()).absolutePath() + u"/.0012.skt.tmp"_s));
    // The answers are not checked here; the cases that use this check the poll themselves.
    t.Open();
    t.Text(DayText);
    t.Close(DayText.size());
    t.fArch->WaitForTasks();
}

} // namespace

INSTANTIATE_TEST_SUITE_P(
    States, KeepReportTest,
    ::testing::Values(
        TKeepCase{"digested", [](CopyFaultTest &t) { t.Digest(); }, st_ok},
        TKeepCase{"still_open", [](CopyFaultTest &t) { t.Open(); t.Text(DayText); }, st_invalid},
        TKeepCase{"close_refused",
                  [](CopyFaultTest &t) {
                      // The close states one byte fewer than was sent, so it is refused and no
                      // digest is made.
                      t.Open();
                      t.Text(DayText);
                      t.Close(DayText.size() - 1);
                  },
                  st_invalid},
        TKeepCase{"reopened_after_digest",
                  [](CopyFaultTest &t) {
                      t.Digest();
                      // Reopening a digested copy removes its digest at once, and the new text has
                      // no digest, so keep is refused.
                      EXPECT_EQ(t.Open(), CopyFaultTest::Status(0x8003, st_ok));
                      // The earlier digest is gone before any new text arrives.
                      EXPECT_FALSE(QFileInfo::exists(t.DayDigest()));
                      t.Text("NEW");
                  },
                  st_invalid},
        TKeepCase{"reopened_after_keep",
                  [](CopyFaultTest &t) {
                      // A stored and kept copy, reopened, loses its digest in the same way.
                      t.StoreReport(Report, 2012, 3, 5, DayText);
                      t.Open();
                      EXPECT_FALSE(QFileInfo::exists(t.DayDigest()));
                      t.Text(DayText);
                  },
                  st_invalid},
        TKeepCase{"digest_write_failed",
                  [](CopyFaultTest &t) {
                      DigestWriteFails(t);
                      EXPECT_EQ(t.Poll(), CopyFaultTest::Status(0x8005, st_error));
                      // Nothing, not an empty file, where the digest belongs.
                      EXPECT_FALSE(QFileInfo::exists(t.DayDigest()));
                      // Removes the blocking folder so that only the copy is left for the keep and
                      // discard that follow.
                      QDir(QFileInfo(t.DayDigest()).absolutePath() + u"/.0012.skt.tmp"_s).removeRecursively();
                  },
                  st_invalid},
        TKeepCase{"digest_write_failed_beside_an_empty_digest",
                  [](CopyFaultTest &t) {
                      DigestWriteFails(t);
                      // An empty file where the digest belongs must not count as a digest.
                      TestSupport::WriteFile(t.DayDigest(), "");
                  },
                  st_invalid},
        TKeepCase{"digest_cut_short", [](CopyFaultTest &t) { t.Digest(); ShortDigest(t, 20); }, st_invalid},
        TKeepCase{"restart_with_whole_digest", [](CopyFaultTest &t) { t.Digest(); t.Restart(); }, st_ok},
        TKeepCase{"restart_with_empty_digest",
                  [](CopyFaultTest &t) {
                      t.Digest();
                      ShortDigest(t, 0);
                      t.Restart();
                  },
                  st_invalid},
        TKeepCase{"restart_with_digest_of_other_text",
                  [](CopyFaultTest &t) {
                      t.Digest();
                      // The text changes after the digest was made, so after the restart the
                      // digest matches other text.
                      TestSupport::WriteFile(t.DayFile(), "DAY TEXT OF REPORT 13\r\n");
                      t.Restart();
                  },
                  st_invalid},
        TKeepCase{"restart_while_open",
                  [](CopyFaultTest &t) {
                      t.Open();
                      t.Text(DayText);
                      // A copy that was still open when the program restarted never got a digest.
                      t.Restart();
                  },
                  st_invalid}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(CopyFaultTest, TextAfterARestartHasNoOpenCopyToGoTo)
{
    ASSERT_EQ(Open(), Status(0x8003, st_ok));
    ASSERT_EQ(Text("BEFORE"), Status(0x8004, st_ok));
    // The new archiver has no open copy, so later text is refused and the file keeps only what
    // came before.
    Restart();
    EXPECT_EQ(Text("AFTER"), Status(0x8004, st_error));
    EXPECT_EQ(Feed(QByteArray::fromHex("020400000003")), Status(0x8004, st_error));
    EXPECT_EQ(TestSupport::ReadFile(DayFile()), "BEFORE");
}

namespace {

struct TFileCase
{
    const char *name;
    // Applied after the label task ended, to the label file and its digest.
    std::function<void(const QString &label, const QString &digest)> damage;   // after the task
    quint8 state;
};

} // namespace

TEST_F(CopyFaultTest, LabelIsKeptOnlyWhenItsTaskWroteBothFilesWhole)
{
    // Makes a damage step that cuts the digest to size bytes, keeping its start.
    const auto cut = [](int size) {
        return [size](const QString &, const QString &digest) {
            QFile file(digest);
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            ASSERT_TRUE(file.resize(size));
        };
    };
    // Only the whole case is kept; an empty digest, a 47-byte digest or a rewritten label file
    // makes the keep fail.
    const std::vector<TFileCase> cases{
        {"whole", [](const QString &, const QString &) {}, st_ok},
        {"empty digest", cut(0), st_error},
        {"short digest", cut(47), st_error},
        {"short label", [](const QString &label, const QString &) { TestSupport::WriteFile(label, "LABEL"); },
         st_error},
    };
    int number = 0;
    for (const TFileCase &c : cases) {
        // etykieta_001.txt up to etykieta_004.txt; numbers below 10 keep the three-digit form.
        const QByteArray name = "etykieta_00" + QByteArray::number(++number) + ".txt";
        const QString label = Medium() + QString::fromLatin1(name);
        // chopped(3) drops "txt", so the digest is the label's name ending in .skt.
        const QString digest = label.chopped(3) + u"skt"_s;
        const QByteArray open = TPayload().Text(TestPrinter, 13).U16(7).Text(name, 17).bytes;
        ASSERT_EQ(Send(0x0013, open), Status(0x8013, st_ok));
        ASSERT_EQ(Send(0x0014, Padded("LABEL TEXT")), Status(0x8014, st_ok));
        // The label task's payload is the 24-byte key followed by the same fields as the open.
        ASSERT_EQ(Send(0x0015, fKey24 + open), Status(0x8015, st_wait));
        fArch->WaitForTasks();
        ASSERT_EQ(Poll().size(), 59) << c.name;
        c.damage(label, digest);
        EXPECT_EQ(SendPlain(0x0012, QByteArray(1, char(ctl_keep))), Status(0x8012, c.state)) << c.name;
        if (c.state != st_ok) {
            // A refused label can still be discarded, which frees the name for the next case.
            EXPECT_EQ(SendPlain(0x0012, QByteArray(1, char(ctl_discard))), Status(0x8012, st_ok)) << c.name;
        }
    }

    // Whole files of an earlier label do not stand for a new one whose task failed or never ran.
    const QByteArray open = TPayload().Text(TestPrinter, 13).U16(7).Text("etykieta_001.txt", 17).bytes;
    // The whole label of the first case was kept, so its files are on the medium.
    ASSERT_TRUE(QFileInfo::exists(Medium() + u"etykieta_001.skt"_s));
    ASSERT_EQ(Send(0x0013, open), Status(0x8013, st_ok));
    // Reopening the same name means that label's files no longer count: keep is refused before any
    // task has run.
    EXPECT_EQ(SendPlain(0x0012, QByteArray(1, char(ctl_keep))), Status(0x8012, st_error));
    ASSERT_EQ(Send(0x0014, Padded("NEW TEXT")), Status(0x8014, st_ok));
    // A folder where the label's temporary file goes makes the new task fail.
    ASSERT_TRUE(QDir().mkpath(Medium() + u".etykieta_001.txt.tmp"_s));
    ASSERT_EQ(Send(0x0015, fKey24 + open), Status(0x8015, st_wait));
    fArch->WaitForTasks();
    EXPECT_EQ(Poll(), Status(0x8015, st_error));
    EXPECT_EQ(SendPlain(0x0012, QByteArray(1, char(ctl_keep))), Status(0x8012, st_error));
    // The failed task left the earlier label's text untouched.
    EXPECT_EQ(TestSupport::ReadFile(Medium() + u"etykieta_001.txt"_s), "LABEL TEXT");
}

TEST_F(CopyFaultTest, KeyFileIsKeptOnlyWhole)
{
    StoreReport(1, 2012, 3, 5, "day one");
    const QString keyFile = Medium() + u"ABC_12345678_007.skt"_s;
    // Each call asks for the key file of medium 7 over 2012-03-05, waits for the task and fetches
    // the 59-byte answer, which writes the key file whole.
    const auto storeKey = [&] {
        ASSERT_EQ(Send(0x0017, TPayload().Text(TestPrinter, 13).U16(7).U16(1).Date(2012, 3, 5).U16(1)
                                   .Date(2012, 3, 5).Zeros(5).bytes),
                  Status(0x8017, st_ok));
        fArch->WaitForTasks();
        ASSERT_EQ(Send(0x0019, TPayload().Raw(fKey24).Text(TestPrinter, 13).U16(7).U8(0).bytes).size(), 59);
        ASSERT_EQ(QFileInfo(keyFile).size(), DigestFileSize);
    };
    // Only a whole key file is kept; an emptied, 24-byte or removed file answers st_invalid.
    const std::vector<TFileCase> cases{
        {"whole", [](const QString &, const QString &) {}, st_ok},
        {"empty", [](const QString &, const QString &key) { TestSupport::WriteFile(key, ""); }, st_invalid},
        {"short", [](const QString &, const QString &key) { TestSupport::WriteFile(key, QByteArray(24, 'k')); },
         st_invalid},
        {"missing", [](const QString &, const QString &key) { QFile::remove(key); }, st_invalid},
    };
    for (const TFileCase &c : cases) {
        // Each case stores the key file again, so the damage of the one before has no effect.
        storeKey();
        c.damage({}, keyFile);
        EXPECT_EQ(SendPlain(0x000A, QByteArray(1, char(ctl_keep))), Status(0x800A, c.state)) << c.name;
    }
    // No key file written in this run: nothing to look at, the printer's word stands.
    MakeArchiver();
    EXPECT_EQ(SendPlain(0x000A, QByteArray(1, char(ctl_keep))), Status(0x800A, st_ok));
}
