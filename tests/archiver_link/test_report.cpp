/*
 * Drives the archiver through a whole report copy over the fixture's frame link: open (0x0003),
 * text (0x0004), close (0x0005), keep or discard (0x0006) and the stored-digest query (0x0007).
 * Each step checks the status answer, the files left on the medium and the settings the archiver
 * records. Every test starts with the archiver made and medium 7 open, and the helpers use the
 * date 2012-03-05 unless a test passes another. A close or query answers st_wait and does its
 * digest work as a task, so tests call WaitForTasks before Poll fetches the final answer.
 */
#include "LinkFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "shared/DigestSeal.h"
#include "TestSupport.h"

using namespace Qt::Literals::StringLiterals;

namespace {

class ReportTest : public TLinkFixture
{
protected:
    void SetUp() override
    {
        TLinkFixture::SetUp();
        MakeArchiver();
        OpenMedium(7);
    }
    // Path of the copy under the medium folder: year/month/day, with the report number zero-padded
    // to four digits, so report 12 gives .../2012/03/05/0012.txt.
    QString DayFile(int report = 12) const
    {
        return Medium() + u"2012/03/05/%1.txt"_s.arg(report, 4, 10, QChar(u'0'));
    }
    QByteArray Open(int report, quint32 length = 0, int mode = 0)
    {
        return Send(0x0003, ReportOpen(report, 2012, 3, 5, length, mode));
    }
    QByteArray Close(int report, quint32 length)
    {
        return Send(0x0005, ReportClose(report, 2012, 3, 5, length));
    }
    QByteArray Query(int report, int year, int month, int day, const char *printer = TestPrinter)
    {
        // Built by hand so a test can pass an impossible date or another printer text: 13 bytes of
        // printer text, medium 7, the report, the date, then three zero bytes.
        return Send(0x0007, TPayload().Text(printer, 13).U16(7).U16(report).Date(year, month, day)
                                .Zeros(3).bytes);
    }
    QByteArray Text(const QByteArray &text) { return Send(0x0004, Padded(text)); }
    // The digest file deciphers to EncodedKey and the SHA-1 of its text file.
    void ExpectDigestFile(const QString &textPath)
    {
        // The digest file sits beside the text file: chopped(3) drops "txt" and "skt" takes its
        // place.
        const QByteArray digestFile = TestSupport::ReadFile(textPath.chopped(3) + u"skt"_s);
        ASSERT_EQ(digestFile.size(), DigestFileSize);
        // The first 24 bytes hold the key in the clear; the rest deciphers to the 20-byte SHA-1
        // and four zero bytes.
        EXPECT_EQ(digestFile.left(24), fKey24);
        EXPECT_EQ(Deciphered(digestFile.mid(24)),
                  Sha1(TestSupport::ReadFile(textPath)) + QByteArray(4, '\0'));
    }
};

} // namespace

TEST_F(ReportTest, StoresACopyInItsDateFolderAndAnswersItsDigest)
{
    // Bytes above 0x7F show that the copy is stored byte for byte, with no text conversion.
    const QByteArray text = "PARAGON FISKALNY\r\n\xA5\xB9 lines in cp1250\r\n";
    EXPECT_EQ(Open(12, quint32(text.size())), Status(0x8003, st_ok));
    EXPECT_EQ(ReadSettings()->CurrentReportFile(), QDir::toNativeSeparators(DayFile()));
    // Sent in two pieces, so the copy must append and not overwrite.
    EXPECT_EQ(Text(text.left(20)), Status(0x8004, st_ok));
    EXPECT_EQ(Text(text.mid(20)), Status(0x8004, st_ok));
    const QByteArray closing = Close(12, quint32(text.size()));
    // The close answers st_wait at once with a zero-filled data area; the digest only arrives from
    // Poll after the task has finished.
    EXPECT_EQ(closing, Status(0x8005, st_wait) + QByteArray(52, '\0'));
    fArch->WaitForTasks();

    const QByteArray data = OpenData(Poll(), 0x8005, st_ok);
    EXPECT_EQ(data, fKey24 + Sha1(text) + QByteArray(4, '\0'));
    EXPECT_EQ(TestSupport::ReadFile(DayFile()), text);
    ExpectDigestFile(DayFile());

    // Keep is accepted once the digest is done; it marks the archiver as holding a report and
    // clears the current report file.
    EXPECT_FALSE(fArch->IsReport());
    EXPECT_EQ(SendPlain(0x0006, QByteArray(1, char(ctl_keep))), Status(0x8006, st_ok));
    EXPECT_TRUE(fArch->IsReport());
    EXPECT_TRUE(ReadSettings()->CurrentReportFile().isEmpty());
}

TEST_F(ReportTest, PartSendCopyMovesIntoItsDateFolderReplacingAnOlderOne)
{
    TestSupport::WriteFile(DayFile(), "older copy");
    const QByteArray text = "part-send text";
    // Mode 2 writes the copy at the medium root as 0012.txt during the transfer; the task after
    // the close moves it into the date folder over the older file.
    EXPECT_EQ(Open(12, 0, 2), Status(0x8003, st_ok));
    EXPECT_TRUE(QFileInfo::exists(Medium() + u"0012.txt"_s));
    EXPECT_TRUE(ReadSettings()->PartReportSendMode());
    Text(text);
    Close(12, quint32(text.size()));
    fArch->WaitForTasks();
    EXPECT_EQ(Poll().size(), 59);
    EXPECT_FALSE(QFileInfo::exists(Medium() + u"0012.txt"_s));
    EXPECT_EQ(TestSupport::ReadFile(DayFile()), text);
    ExpectDigestFile(DayFile());
    EXPECT_EQ(ReadSettings()->CurrentReportFile(), QDir::toNativeSeparators(DayFile()));
}

TEST_F(ReportTest, CopyOfNoMediumLiesInTheArchiveRoot)
{
    // Report 0 goes to the archive root, named after the printer with its space turned into an
    // underscore, while report 9999 still lies on the medium.
    EXPECT_EQ(Open(0), Status(0x8003, st_ok));
    EXPECT_TRUE(QFileInfo::exists(fArchive + u"ABC_12345678_0000.txt"_s));
    EXPECT_EQ(Open(9999), Status(0x8003, st_ok));
    EXPECT_TRUE(QFileInfo::exists(Medium() + u"9999.txt"_s));
}

TEST_F(ReportTest, TextEndsAtTheFirstZeroByteAndNeedsAnOpenCopy)
{
    // No copy is open yet, so text is refused.
    EXPECT_EQ(Text("ABCD"), Status(0x8004, st_invalid));
    Open(12);
    EXPECT_EQ(Text(QByteArray("ABCD\0\0\0\0", 8)), Status(0x8004, st_ok));
    // A frame with no payload writes nothing and is accepted.
    EXPECT_EQ(Feed(QByteArray::fromHex("020400000003")), Status(0x8004, st_ok));
    // Eight zero bytes end the text at its first byte, and such text is refused, unlike a frame
    // with no payload at all.
    EXPECT_EQ(Text(QByteArray(8, '\0')), Status(0x8004, st_invalid));
    QByteArray damaged = Sealed(0x0004, "EFGHIJKL");
    // One flipped bit inside the sealed frame must show as st_bad_checksum, not be taken as text.
    damaged[6] = char(damaged[6] ^ 0x40);
    EXPECT_EQ(Feed(damaged), Status(0x8004, st_bad_checksum));
    Close(12, 4);
    // An empty frame after the close still finds the copy of this run: nothing to write, st_ok.
    EXPECT_EQ(Feed(QByteArray::fromHex("020400000003")), Status(0x8004, st_ok));
    fArch->WaitForTasks();
    // Still accepted after the digest task has finished; only the keep below ends the run, after
    // which the same empty frame is refused.
    EXPECT_EQ(Feed(QByteArray::fromHex("020400000003")), Status(0x8004, st_ok));
    // Only ABCD reached the file: the zero padding and the refused frames wrote nothing.
    EXPECT_EQ(TestSupport::ReadFile(DayFile()), "ABCD");
    EXPECT_EQ(SendPlain(0x0006, QByteArray(1, char(ctl_keep))), Status(0x8006, st_ok));
    EXPECT_EQ(Feed(QByteArray::fromHex("020400000003")), Status(0x8004, st_invalid));
}

TEST_F(ReportTest, OpenRefusesWhatDoesNotFitTheCurrentMedium)
{
    // Each open differs from a valid one in a single field: another printer, medium 8, report
    // 2201, 30 February, then mode 3.
    EXPECT_EQ(Send(0x0003, ReportOpen(12, 2012, 3, 5, 0, 0, 7, "ABD 12345678")), Status(0x8003, st_invalid));
    EXPECT_EQ(Send(0x0003, ReportOpen(12, 2012, 3, 5, 0, 0, 8)), Status(0x8003, st_invalid));
    EXPECT_EQ(Send(0x0003, ReportOpen(2201, 2012, 3, 5, 0, 0)), Status(0x8003, st_invalid));
    EXPECT_EQ(Send(0x0003, ReportOpen(12, 2012, 2, 30, 0, 0)), Status(0x8003, st_invalid));
    EXPECT_EQ(Send(0x0003, ReportOpen(12, 2012, 3, 5, 0, 3)), Status(0x8003, st_invalid));
    QByteArray damaged = Sealed(0x0003, ReportOpen(12, 2012, 3, 5, 0, 0));
    damaged[10] = char(damaged[10] ^ 1);
    EXPECT_EQ(Feed(damaged), Status(0x8003, st_bad_checksum));
    // fFreeSpace set to 99 is less than the length 100, so the open is refused before any date
    // folder is made.
    fFreeSpace = 99;
    EXPECT_EQ(Open(12, 100), Status(0x8003, st_no_space));
    EXPECT_FALSE(QFileInfo::exists(Medium() + u"2012"_s));
}

TEST_F(ReportTest, CloseChecksTheStoredSizeAndTheNumber)
{
    Open(12);
    Text("12345678");
    // Eight bytes were written, so a stated length of 7 is refused, and the answer still carries
    // its zero-filled data area.
    EXPECT_EQ(Close(12, 7), Status(0x8005, st_invalid) + QByteArray(52, '\0'));
    // Another report number is refused too; only the status part of the answer is compared.
    EXPECT_EQ(Close(9999, 8).left(7), Status(0x8005, st_invalid));
    QByteArray damaged = Sealed(0x0005, ReportClose(12, 2012, 3, 5, 8));
    damaged[40] = char(damaged[40] ^ 1);
    EXPECT_EQ(Feed(damaged).left(7), Status(0x8005, st_bad_checksum));
    // A matching number and length start the digest task.
    EXPECT_EQ(Close(12, 8).left(7), Status(0x8005, st_wait));
    // The file is closed now: a second close has nothing to close.
    EXPECT_EQ(Close(12, 8).left(7), Status(0x8005, st_error));
}

TEST_F(ReportTest, KeepWaitsForTheDigestAndDiscardDeletesWhatExists)
{
    // Keep is refused with no copy open, and again while the copy is open but has no digest; an
    // unknown control byte is refused as well.
    EXPECT_EQ(SendPlain(0x0006, QByteArray(1, char(ctl_keep))), Status(0x8006, st_invalid));
    Open(12);
    Text("abcdefgh");
    EXPECT_EQ(SendPlain(0x0006, QByteArray(1, char(ctl_keep))), Status(0x8006, st_invalid));
    EXPECT_EQ(SendPlain(0x0006, QByteArray(1, 0x42)), Status(0x8006, st_invalid));
    // Discard deletes the open copy and clears the current report file.
    EXPECT_EQ(SendPlain(0x0006, QByteArray(1, char(ctl_discard))), Status(0x8006, st_ok));
    EXPECT_FALSE(QFileInfo::exists(DayFile()));
    EXPECT_TRUE(ReadSettings()->CurrentReportFile().isEmpty());

#ifndef Q_OS_WIN   // Windows removes no file that the archiver holds open
    Open(12);
    QFile::remove(DayFile());
    // Discarding a copy that is already gone from disk reports st_error.
    EXPECT_EQ(SendPlain(0x0006, QByteArray(1, char(ctl_discard))), Status(0x8006, st_error));
#endif
}

TEST_F(ReportTest, FailedDigestTaskIsReportedAndTheCopyStays)
{
    // A file where the date folder should go makes the move of a part-send copy fail.
    TestSupport::WriteFile(Medium() + u"2012"_s, "not a folder");
    Open(12, 0, 2);
    Text("abcdefgh");
    Close(12, 8);
    fArch->WaitForTasks();
    // The task's failure reaches the printer through Poll, and the copy stays at the medium root.
    EXPECT_EQ(Poll(), Status(0x8005, st_error));
    EXPECT_TRUE(QFileInfo::exists(Medium() + u"0012.txt"_s));
}

TEST_F(ReportTest, StoredFileDigestIsCheckedAgainstItsText)
{
    EXPECT_EQ(Poll(), Status(0x8002, st_error));
    // 29 February 2013 does not exist, so the query is refused at once, and Poll repeats the
    // refusal.
    EXPECT_EQ(Query(12, 2013, 2, 29), Status(0x8007, st_invalid));
    EXPECT_EQ(Poll(), Status(0x8007, st_invalid));

    StoreReport(12, 2012, 3, 5, "stored day text");
    // A lower-case printer text still finds the stored copy, and the answer's data echoes the text
    // as it was sent.
    EXPECT_EQ(Query(12, 2012, 3, 5, "abc_12345678"), Status(0x8007, st_wait));
    fArch->WaitForTasks();
    const QByteArray data = OpenData(Poll(), 0x8007, st_ok);
    const QByteArray expected = fKey24 + Sha1("stored day text") + QByteArray("abc_12345678\0", 13)
        + TPayload().U16(7).U16(12).Date(2012, 3, 5).U32(0).Zeros(3).bytes;
    EXPECT_EQ(data, expected);

    // One changed letter means the text no longer matches its stored digest, so the task reports
    // st_error.
    TestSupport::WriteFile(DayFile(), "stored day texT");
    Query(12, 2012, 3, 5);
    fArch->WaitForTasks();
    EXPECT_EQ(Poll(), Status(0x8007, st_error));
    // Report 13 has no stored copy, which also ends in st_error.
    Query(13, 2012, 3, 5);
    fArch->WaitForTasks();
    EXPECT_EQ(Poll(), Status(0x8007, st_error));
}

TEST_F(ReportTest, StoredFileQueryWithYearZeroChecksALabel)
{
    TestSupport::WriteFile(Medium() + u"etykieta_003.txt"_s, "label");
    // The digest file is built the way the archiver writes one: the key, then the enciphered SHA-1
    // plus four zero bytes.
    const QByteArray digestFile = fKey24 + fCodec.Encipher(Sha1("label") + QByteArray(4, '\0'));
    TestSupport::WriteFile(Medium() + u"etykieta_003.skt"_s, digestFile);
    // Year, month and day all zero make the query look up a label file, so report 3 checks
    // etykieta_003.txt against its .skt file.
    EXPECT_EQ(Query(3, 0, 0, 0), Status(0x8007, st_wait));
    fArch->WaitForTasks();
    // Bytes 24 to 43 of the answer carry the SHA-1 of the label text.
    EXPECT_EQ(OpenData(Poll(), 0x8007, st_ok).mid(24, 20), Sha1("label"));
}
