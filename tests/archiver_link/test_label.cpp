/*
 * Tests labels. 0x0013 opens a named label on the current medium, 0x0014 frames append its text in
 * order, and 0x0015 closes it. The close answers st_wait and starts a task that writes the label
 * file and a .skt file holding fKey24 and the enciphered digest. Poll fetches the task's result,
 * and 0x0012 then keeps or discards the written pair. A close without an accepted open is refused,
 * so a name refused at open never reaches the disk.
 */
#include "LinkFixture.h"

#include <QtGlobal>
#ifndef Q_OS_WIN
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include "shared/DigestSeal.h"
#include "TestSupport.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// Every test starts with medium 7 open; the defaults of the helpers below match it.
class LabelTest : public TLinkFixture
{
protected:
    void SetUp() override
    {
        TLinkFixture::SetUp();
        MakeArchiver();
        OpenMedium(7);
    }
    // The printer text is padded to 13 bytes and the label name to 17 bytes.
    QByteArray OpenLabel(const char *name, const char *printer = TestPrinter, int disk = 7)
    {
        return Send(0x0013, TPayload().Text(printer, 13).U16(disk).Text(name, 17).bytes);
    }
    // These are the same fields as the open, with fKey24 in front. The close result and the digest
    // file both repeat that value.
    QByteArray CloseLabel(const char *name, const char *printer = TestPrinter, int disk = 7)
    {
        return Send(0x0015, TPayload().Raw(fKey24).Text(printer, 13).U16(disk).Text(name, 17).bytes);
    }
    // Text frames go through Send with the text padded. Keep sends its one control byte plainly.
    QByteArray Text(const QByteArray &text) { return Send(0x0014, Padded(text)); }
    QByteArray Keep(quint8 control) { return SendPlain(0x0012, QByteArray(1, char(control))); }
};

// state is the status expected for the open. The close then expects st_wait after st_ok, and
// st_invalid otherwise.
struct TLabelCase
{
    const char *name;
    const char *printer;
    int disk;
    quint8 state;
};

class LabelNameTest : public LabelTest, public ::testing::WithParamInterface<TLabelCase> {};

} // namespace

// What the open accepts, the label task writes: a name refused later would leave the printer
// with a label it was told would be stored.
TEST_P(LabelNameTest, OpenAcceptsOnlyLabelsOfTheCurrentMediumThatCanBeWritten)
{
    const TLabelCase c = GetParam();
    EXPECT_EQ(OpenLabel(c.name, c.printer, c.disk), Status(0x8013, c.state)) << c.name;
    EXPECT_EQ(CloseLabel(c.name, c.printer, c.disk), Status(0x8015, c.state == st_ok ? st_wait : st_invalid))
        << c.name;
    if (c.state != st_ok)
        return;
    fArch->WaitForTasks();
    // No text frames were sent, so the digest is SHA-1 of empty text.
    EXPECT_EQ(OpenData(Poll(), 0x8015, st_ok), fKey24 + Sha1("") + QByteArray(4, '\0')) << c.name;
    // The label file lands at the medium's top level under the name exactly as sent.
    EXPECT_TRUE(QFileInfo::exists(Medium() + QString::fromLatin1(c.name))) << c.name;
}

// The accepted cases are "etykieta_" plus three digits other than 000 and ".txt", in any letter
// case. Fewer digits, spaces, signs, hex, dots, slashes, trailing characters or a non-ASCII byte
// are refused, as are another printer or disk. The printer number may be lower case with an
// underscore.
INSTANTIATE_TEST_SUITE_P(
    Names, LabelNameTest,
    ::testing::Values(TLabelCase{"etykieta_001.txt", TestPrinter, 7, st_ok},
                      TLabelCase{"ETYKIETA_999.TXT", "abc_12345678", 7, st_ok},
                      TLabelCase{"ETYKIETA_000.TXT", TestPrinter, 7, st_invalid},
                      TLabelCase{"etykieta_01.txt", TestPrinter, 7, st_invalid},
                      TLabelCase{"etykieta_0 1.txt", TestPrinter, 7, st_invalid},
                      TLabelCase{"etykieta_0x1.txt", TestPrinter, 7, st_invalid},
                      TLabelCase{"etykieta_-01.txt", TestPrinter, 7, st_invalid},
                      TLabelCase{"etykieta_/..txt", TestPrinter, 7, st_invalid},
                      TLabelCase{"etykieta_...txt", TestPrinter, 7, st_invalid},
                      TLabelCase{"label_001.txt", TestPrinter, 7, st_invalid},
                      TLabelCase{"Etykieta_010.Txt", TestPrinter, 7, st_ok},
                      TLabelCase{"etykieta_001.txt/", TestPrinter, 7, st_invalid},
                      TLabelCase{"etykieta_001.txtx", TestPrinter, 7, st_invalid},
                      TLabelCase{"etykieta_001.txt.", TestPrinter, 7, st_invalid},
                      TLabelCase{"etykieta_+01.txt", TestPrinter, 7, st_invalid},
                      TLabelCase{"etykieta_ 01.txt", TestPrinter, 7, st_invalid},
                      TLabelCase{"etykieta_01 .txt", TestPrinter, 7, st_invalid},
                      TLabelCase{"etykieta_\xB9" "01.txt", TestPrinter, 7, st_invalid},
                      TLabelCase{"etykieta_001.txt", "ABD 12345678", 7, st_invalid},
                      TLabelCase{"etykieta_001.txt", TestPrinter, 8, st_invalid}));

TEST_F(LabelTest, TextFramesMakeTheLabelFileAndItsDigest)
{
    EXPECT_EQ(OpenLabel("etykieta_001.txt"), Status(0x8013, st_ok));
    EXPECT_EQ(Text("ABC"), Status(0x8014, st_ok));
    EXPECT_EQ(Text("DEF"), Status(0x8014, st_ok));
    EXPECT_EQ(CloseLabel("etykieta_001.txt"), Status(0x8015, st_wait));
    fArch->WaitForTasks();
    // The close result is fKey24, then SHA-1 of the joined text, then 4 zero bytes.
    EXPECT_EQ(OpenData(Poll(), 0x8015, st_ok), fKey24 + Sha1("ABCDEF") + QByteArray(4, '\0'));
    EXPECT_EQ(TestSupport::ReadFile(Medium() + u"etykieta_001.txt"_s), "ABCDEF");
    const QByteArray digestFile = TestSupport::ReadFile(Medium() + u"etykieta_001.skt"_s);
    ASSERT_EQ(digestFile.size(), DigestFileSize);
    EXPECT_EQ(digestFile.left(24), fKey24);
    // The digest file keeps fKey24 in clear. After it comes the enciphered digest, which
    // Deciphered turns back into digest plus 4 zero bytes.
    EXPECT_EQ(Deciphered(digestFile.mid(24)), Sha1("ABCDEF") + QByteArray(4, '\0'));

    EXPECT_EQ(Keep(ctl_keep), Status(0x8012, st_ok));
    // The repeat returns the keep answer again, and a second keep finds nothing left and answers
    // st_error.
    EXPECT_EQ(Poll(), Status(0x8012, st_ok));
    EXPECT_EQ(Keep(ctl_keep), Status(0x8012, st_error));
}

TEST_F(LabelTest, LabelBytesAreKeptInThePrintersCodePage)
{
    const QByteArray text = "Nośnik \xA5\xB9\x8C\x9C"; // cp1250 letters, as the printer sends them
    OpenLabel("etykieta_002.txt");
    Text(text);
    CloseLabel("etykieta_002.txt");
    fArch->WaitForTasks();
    // The bytes are written exactly as received, with no code page conversion.
    EXPECT_EQ(TestSupport::ReadFile(Medium() + u"etykieta_002.txt"_s), text);
}

TEST_F(LabelTest, DiscardDeletesBothFilesOnce)
{
    OpenLabel("etykieta_001.txt");
    Text("ABC");
    CloseLabel("etykieta_001.txt");
    fArch->WaitForTasks();
    EXPECT_EQ(Keep(ctl_discard), Status(0x8012, st_ok));
    EXPECT_FALSE(QFileInfo::exists(Medium() + u"etykieta_001.txt"_s));
    EXPECT_FALSE(QFileInfo::exists(Medium() + u"etykieta_001.skt"_s));
    // The first discard removed both files, so a second one answers st_error.
    EXPECT_EQ(Keep(ctl_discard), Status(0x8012, st_error));
}

TEST_F(LabelTest, CloseNeedsTheSameNameAsOpenedAndTextNeedsAnOpenLabel)
{
    // Neither text nor close is accepted before a label is open.
    EXPECT_EQ(Text("ABC"), Status(0x8014, st_invalid));
    EXPECT_EQ(CloseLabel("etykieta_001.txt"), Status(0x8015, st_invalid));
    OpenLabel("etykieta_001.txt");
    // All-zero text is refused even though a label is open.
    EXPECT_EQ(Text(QByteArray(8, '\0')), Status(0x8014, st_invalid));
    // Flipping one bit of a sealed frame makes the checksum fail, and the frame is answered
    // st_bad_checksum.
    QByteArray damaged = Sealed(0x0014, "ABCDEFGH");
    damaged[8] = char(damaged[8] ^ 2);
    EXPECT_EQ(Feed(damaged), Status(0x8014, st_bad_checksum));
    // A name differing from the opened one only in letter case is refused at close. The repeat
    // then reports st_error, and no label file exists.
    EXPECT_EQ(CloseLabel("ETYKIETA_001.TXT"), Status(0x8015, st_invalid));
    EXPECT_EQ(Poll(), Status(0x8015, st_error));
    EXPECT_FALSE(QFileInfo::exists(Medium() + u"etykieta_001.txt"_s));
}

TEST_F(LabelTest, FailedLabelTaskIsReported)
{
    OpenLabel("etykieta_001.txt");
    Text("ABC");
    // A folder in the label file's place makes the write fail.
    ASSERT_TRUE(QDir().mkpath(Medium() + u"etykieta_001.txt"_s));
    CloseLabel("etykieta_001.txt");
    fArch->WaitForTasks();
    // The task's failure reaches the printer only through the poll.
    EXPECT_EQ(Poll(), Status(0x8015, st_error));
}

TEST_F(LabelTest, CloseWhileTheLabelTaskRunsStartsNoSecondTask)
{
#ifdef Q_OS_WIN
    GTEST_SKIP() << "Windows has no FIFOs to hold the label task in its open";
#else
    // A FIFO where the label file is put together holds the task in its open until the test
    // reads it.
    const QByteArray fifo = QFile::encodeName(Medium() + u".etykieta_001.txt.tmp"_s);
    // mkfifo must succeed before the label is opened, or the task would not block.
    ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
    OpenLabel("etykieta_001.txt");
    Text("ABC");
    EXPECT_EQ(CloseLabel("etykieta_001.txt"), Status(0x8015, st_wait));
    // A second close while the task is held still answers st_wait, without starting another task.
    EXPECT_EQ(CloseLabel("etykieta_001.txt"), Status(0x8015, st_wait));
    EXPECT_EQ(Poll(), Status(0x8015, st_wait));
    // Opening the reader without blocking lets the task's pending open of the FIFO go on.
    const int reader = ::open(fifo.constData(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    // The one task ends (a FIFO cannot be flushed to disk); a second one would keep it at st_wait.
    EXPECT_TRUE(QTest::qWaitFor([&] { return Poll() == Status(0x8015, st_error); }, 5000));
    // The wait must end before the reader closes, so the task never writes to a FIFO without a
    // reader.
    fArch->WaitForTasks();
    ::close(reader);
#endif
}
