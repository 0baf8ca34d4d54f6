/*
 * Tests the disk key. Command 0x0017 starts a background task that takes the reports in a number
 * range on the current medium and hashes their SHA-1 digests, joined in number order, into one
 * 20-byte key. 0x0009 answers st_wait, and Poll fetches the result once the task has ended. 0x0019
 * then writes the computed key into a key file at the top of the medium. Each test starts with
 * medium 7 open, so StoreReport places its reports under Medium(). A failed key comes back as 20
 * zero bytes with status 0x02 and a tail that names the faulty report.
 */
#include "LinkFixture.h"

#include <QDir>
#include <QFileInfo>

#include "shared/DigestSeal.h"
#include "TestSupport.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// Every test runs against an archiver that already has medium 7 open. The helpers build request
// payloads field by field, with printer text padded to 13 bytes.
class DiskKeyTest : public TLinkFixture
{
protected:
    void SetUp() override
    {
        TLinkFixture::SetUp();
        MakeArchiver();
        OpenMedium(7);
    }
    // The defaults ask for disk 7 over 1 to 31 March 2012, so reports stored on 5, 6 and 7 March
    // fall inside the dates. The answer carries only the 0x8017 status, and the key itself arrives
    // through KeyPoll.
    QByteArray AskKey(int first, int last, int disk = 7, int fromDay = 1, int toDay = 31)
    {
        return Send(0x0017, TPayload().Text(TestPrinter, 13).U16(disk).U16(first).Date(2012, 3, fromDay)
                                .U16(last).Date(2012, 3, toDay).Zeros(5).bytes);
    }
    // Polls the key after 0x0009 once the task has ended.
    QByteArray KeyPoll()
    {
        // KeyPoll expects st_wait from 0x0009 even when no task ran, as the zero-number test
        // shows. Only the repeat fetched after WaitForTasks carries the outcome.
        EXPECT_EQ(SendPlain(0x0009), Status(0x8009, st_wait));
        fArch->WaitForTasks();
        return Poll();
    }
    // fKey24 goes first and comes back unchanged in the answer and in the key file. Any disk other
    // than the open one is refused.
    QByteArray StoreKey(int disk = 7)
    {
        return Send(0x0019, TPayload().Raw(fKey24).Text(TestPrinter, 13).U16(disk).U8(0).bytes);
    }
    // These are the bytes after the 20-byte key in a poll answer: printer, disk 7, the faulty
    // report number, its date, its length, then 3 zero bytes. With the defaults (report 0, empty
    // date, length 0) it is the tail of a successful key.
    static QByteArray KeyTail(int report = 0, TDF_Date date = {}, quint32 length = 0)
    {
        return TPayload().Text(TestPrinter, 13).U16(7).U16(report).Date(date.Year, date.Month, date.Day)
            .U32(length).Zeros(3).bytes;
    }
    // These are reports 1 to 3, dated 5 to 7 March 2012. Their texts feed the expected digests in
    // the tests below.
    void StoreThreeReports()
    {
        StoreReport(1, 2012, 3, 5, "day one");
        StoreReport(2, 2012, 3, 6, "day two");
        StoreReport(3, 2012, 3, 7, "day three");
    }
};

} // namespace

TEST_F(DiskKeyTest, KeyIsTheDigestOfTheReportDigestsInNumberOrder)
{
    StoreThreeReports();
    EXPECT_EQ(AskKey(1, 3), Status(0x8017, st_ok));
    // The three 20-byte digests are joined into 60 bytes, in report-number order, and that is
    // hashed again.
    const QByteArray key = Sha1(Sha1("day one") + Sha1("day two") + Sha1("day three"));
    EXPECT_EQ(OpenData(KeyPoll(), 0x8009, st_ok), key + KeyTail());
}

TEST_F(DiskKeyTest, OneReportAndAnEmptyRange)
{
    StoreThreeReports();
    AskKey(2, 2);
    // A range of one still hashes once more, so the key is SHA-1 of the digest and not the
    // report's own digest.
    EXPECT_EQ(OpenData(KeyPoll(), 0x8009, st_ok).left(20), Sha1(Sha1("day two")));
    // A first number above the last selects no report, yet the task succeeds with SHA-1 of empty
    // input.
    AskKey(5, 4);
    EXPECT_EQ(OpenData(KeyPoll(), 0x8009, st_ok).left(20), Sha1(QByteArray()));
}

TEST_F(DiskKeyTest, MissingOrAlteredReportIsNamedInThePoll)
{
    StoreReport(1, 2012, 3, 5, "day one");
    StoreReport(3, 2012, 3, 7, "day three");
    AskKey(1, 3);
    // Report 2 was never stored, so the tail names number 2 with an empty date and length 0.
    EXPECT_EQ(OpenData(KeyPoll(), 0x8009, 0x02), QByteArray(20, '\0') + KeyTail(2));

    // Rewriting report 3 after it was stored makes its text disagree with its kept digest. The
    // tail then names 3, 7 March 2012 and the new length: "day 3, altered" is 14 bytes.
    TestSupport::WriteFile(Medium() + u"2012/03/07/0003.txt"_s, "day 3, altered");
    AskKey(3, 3);
    EXPECT_EQ(OpenData(KeyPoll(), 0x8009, 0x02), QByteArray(20, '\0') + KeyTail(3, {2012, 3, 7}, 14));
}

// A kept copy reopened by 0x0003 loses its digest at once; until the printer sends it again, the
// key names it as a digest that does not match: its number, date and (emptied) size.
TEST_F(DiskKeyTest, ReopenedCopyWithoutItsDigestIsNamedForResending)
{
    StoreThreeReports();
    // Reopening report 2 with 0x0003 removes its .skt digest file before any new text arrives.
    EXPECT_EQ(Send(0x0003, ReportOpen(2, 2012, 3, 6, 0, 0)), Status(0x8003, st_ok));
    EXPECT_FALSE(QFileInfo::exists(Medium() + u"2012/03/06/0002.skt"_s));
    AskKey(1, 3);
    EXPECT_EQ(OpenData(KeyPoll(), 0x8009, 0x02), QByteArray(20, '\0') + KeyTail(2, {2012, 3, 6}, 0));

    // Sent again, the copy seals the key once more.
    EXPECT_EQ(Send(0x0004, Padded("day two")), Status(0x8004, st_ok));
    // The close starts a task, and its result is polled after WaitForTasks. 0x0006 with ctl_keep
    // then keeps the copy, so its digest exists again.
    EXPECT_EQ(Send(0x0005, ReportClose(2, 2012, 3, 6, 7)).left(7), Status(0x8005, st_wait));
    fArch->WaitForTasks();
    ASSERT_EQ(Poll().size(), 59);
    EXPECT_EQ(SendPlain(0x0006, QByteArray(1, char(ctl_keep))), Status(0x8006, st_ok));
    AskKey(1, 3);
    // With report 2's digest restored, the key equals the one from the three-report test.
    EXPECT_EQ(OpenData(KeyPoll(), 0x8009, st_ok).left(20), Sha1(Sha1("day one") + Sha1("day two") + Sha1("day three")));
}

TEST_F(DiskKeyTest, ZeroReportNumberStartsNothingAndInvalidDateFailsTheTask)
{
    // First number 0 is accepted by 0x0017 but starts no task, so the poll answers status 0x01.
    EXPECT_EQ(AskKey(0, 5), Status(0x8017, st_ok));
    EXPECT_EQ(KeyPoll(), Status(0x8009, 0x01));
    EXPECT_EQ(AskKey(1, 5, 7, 1, 0), Status(0x8017, st_ok));   // day 0 passes the check, not the calendar
    // Day 0 passes the request check, but the task itself fails and reports st_error.
    EXPECT_EQ(KeyPoll(), Status(0x8009, st_error));
    // Last number 2201 and disk 1000 are refused at once with st_invalid, before any task starts.
    EXPECT_EQ(AskKey(1, 2201), Status(0x8017, st_invalid));
    EXPECT_EQ(AskKey(1, 2, 1000), Status(0x8017, st_invalid));
}

TEST_F(DiskKeyTest, NewRequestReplacesARunningTaskWithoutMixingResults)
{
    StoreThreeReports();
    // The second request replaces the first. The polled key covers only reports 2 and 3, so
    // nothing from the first range leaks into it.
    AskKey(1, 3);
    AskKey(2, 3);
    EXPECT_EQ(OpenData(KeyPoll(), 0x8009, st_ok).left(20), Sha1(Sha1("day two") + Sha1("day three")));
}

TEST_F(DiskKeyTest, StoringTheKeyFileRemovesPartSendLeftovers)
{
    StoreThreeReports();
    // Numbered .txt and .skt files at the medium's top level, in either letter case, count as
    // leftovers of a partial send. The same name inside a date folder and an unnumbered name are
    // left alone.
    TestSupport::WriteFile(Medium() + u"0012.txt"_s, "leftover");
    TestSupport::WriteFile(Medium() + u"0012.skt"_s, "leftover digest");
    TestSupport::WriteFile(Medium() + u"9999.TXT"_s, "unknown number");
    TestSupport::WriteFile(Medium() + u"2012/03/05/0012.txt"_s, "kept");
    TestSupport::WriteFile(Medium() + u"notes.txt"_s, "kept");

    // No key has been computed yet, so storing is refused.
    EXPECT_EQ(StoreKey(), Status(0x8019, st_invalid));
    AskKey(1, 3);
    KeyPoll();
    // Even after a key exists, a disk other than the open medium is refused.
    EXPECT_EQ(StoreKey(8), Status(0x8019, st_invalid));
    const QByteArray key = Sha1(Sha1("day one") + Sha1("day two") + Sha1("day three"));
    // The answer repeats fKey24, then the key and 4 zero bytes.
    EXPECT_EQ(OpenData(StoreKey(), 0x8019, st_ok), fKey24 + key + QByteArray(4, '\0'));

    // The key file is named after the printer number and disk 007. It holds fKey24 in clear,
    // followed by the enciphered key.
    const QByteArray keyFile = TestSupport::ReadFile(Medium() + u"ABC_12345678_007.skt"_s);
    ASSERT_EQ(keyFile.size(), DigestFileSize);
    EXPECT_EQ(keyFile.left(24), fKey24);
    EXPECT_EQ(Deciphered(keyFile.mid(24)), key + QByteArray(4, '\0'));
    EXPECT_FALSE(QFileInfo::exists(Medium() + u"0012.txt"_s));
    EXPECT_FALSE(QFileInfo::exists(Medium() + u"0012.skt"_s));
    EXPECT_FALSE(QFileInfo::exists(Medium() + u"9999.TXT"_s));
    EXPECT_TRUE(QFileInfo::exists(Medium() + u"2012/03/05/0012.txt"_s));
    EXPECT_TRUE(QFileInfo::exists(Medium() + u"notes.txt"_s));
    // Storing the key answers at once and leaves nothing to poll.
    EXPECT_TRUE(Poll().isEmpty());

    // 0x000A with ctl_discard deletes the key file, so a second discard finds nothing and answers
    // st_invalid.
    EXPECT_EQ(SendPlain(0x000A, QByteArray(1, char(ctl_discard))), Status(0x800A, st_ok));
    EXPECT_FALSE(QFileInfo::exists(Medium() + u"ABC_12345678_007.skt"_s));
    EXPECT_EQ(SendPlain(0x000A, QByteArray(1, char(ctl_discard))), Status(0x800A, st_invalid));
    // The key file written in this run is gone: nothing whole is left to keep.
    EXPECT_EQ(SendPlain(0x000A, QByteArray(1, char(ctl_keep))), Status(0x800A, st_invalid));
}

TEST_F(DiskKeyTest, KeyOfAMissingMediumIsComputedOverTheCurrentOne)
{
    StoreReport(1, 2012, 3, 5, "day one");
    // Disk 9 is not present, yet the key is computed over the reports of the open medium 7.
    AskKey(1, 1, 9);
    EXPECT_EQ(OpenData(KeyPoll(), 0x8009, st_ok).left(20), Sha1(Sha1("day one")));
}

TEST_F(DiskKeyTest, KeyFileThatCannotBeWrittenAnswersError)
{
    StoreReport(1, 2012, 3, 5, "day one");
    AskKey(1, 1);
    KeyPoll();
    // A folder in the key file's place makes the write fail, and 0x0019 answers st_error.
    ASSERT_TRUE(QDir().mkpath(Medium() + u"ABC_12345678_007.skt"_s));
    EXPECT_EQ(StoreKey(), Status(0x8019, st_error));
}
