/*
 * Tests the serial link layer. It covers how bytes fed to the archiver are gathered into frames,
 * with a frame timer restarted on partial chunks. It also covers size limits, timeout purges,
 * answers and their repeat through Poll, speed switching, and opening or reopening the port.
 * fPort, fTimer and fClock are fixture members that record what the archiver asked of the port and
 * the timer and let the test set the time.
 */
#include "LinkFixture.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include "TestSupport.h"

using namespace Qt::Literals::StringLiterals;

namespace {

const QByteArray UnknownFrame = QByteArray::fromHex("02300000000000000003");   // 0x0030, Length 0
// This is the expected answer to UnknownFrame. The signal test shows it carries st_unknown for
// command 0x0030.
const QByteArray UnknownAnswer = QByteArray::fromHex("02308001005503");

class LinkFrameTest : public TLinkFixture
{
protected:
    void SetUp() override
    {
        TLinkFixture::SetUp();
        // The port setting is written before MakeArchiver, because the archiver opens the
        // configured port when it is built.
        ASSERT_FALSE(PresentPort().isEmpty()) << "no serial port listed";
        WriteSetting(u"Options/COM port"_s, PresentPort());
        MakeArchiver();
    }
};

} // namespace

TEST_F(LinkFrameTest, OpensConfiguredPortAtStartAndCountsAsConnectedAfterFirstFrame)
{
    EXPECT_TRUE(fPort.open);
    EXPECT_EQ(fPort.name, PresentPort());
    EXPECT_EQ(fPort.speed, 115200);
    EXPECT_TRUE(fParams->ComPortError().isEmpty());
    // An open port alone does not count as connected; the first received frame does.
    EXPECT_FALSE(fArch->IsConnected());
    Feed(UnknownFrame);
    EXPECT_TRUE(fArch->IsConnected());
}

TEST_F(LinkFrameTest, FrameInOneChunkIsAnsweredAtOnce)
{
    EXPECT_EQ(Feed(UnknownFrame), UnknownAnswer);
    // A frame complete in one chunk never starts the timer.
    EXPECT_EQ(fTimer.starts, 0);
}

TEST_F(LinkFrameTest, FrameInThreeChunksIsAnsweredAfterTheLastAndStopsTheTimer)
{
    // Each partial chunk restarts the timer with FrameTimeoutMs, so after two partial chunks
    // starts is 2. The final chunk stops it.
    EXPECT_TRUE(Feed(UnknownFrame.left(3)).isEmpty());
    EXPECT_TRUE(fTimer.running);
    EXPECT_EQ(fTimer.interval, FrameTimeoutMs);
    EXPECT_TRUE(Feed(UnknownFrame.mid(3, 4)).isEmpty());
    EXPECT_EQ(fTimer.starts, 2);
    EXPECT_EQ(Feed(UnknownFrame.mid(7)), UnknownAnswer);
    EXPECT_FALSE(fTimer.running);
}

TEST_F(LinkFrameTest, ZeroLengthTextFrameIsCompleteAfterSixBytesOtherwiseNeedsChecksum)
{
    // A zero-length 0x0004 frame is complete at six bytes. With three text bytes the 13-byte frame
    // waits for its last byte, the checksum.
    EXPECT_EQ(Feed(QByteArray::fromHex("020400000003")), Status(0x8004, st_invalid));
    const QByteArray withThree = Frame(0x0004, "abc", true);
    ASSERT_EQ(withThree.size(), 13);
    EXPECT_TRUE(Feed(withThree.left(12)).isEmpty());
    EXPECT_EQ(Feed(withThree.right(1)), Status(0x8004, st_invalid));
}

TEST_F(LinkFrameTest, TimeRequestIsCompleteAfterSixBytesAndTrailingBytesAreDropped)
{
    // Bytes after a complete time request are dropped, and the next frame is answered normally.
    const QByteArray answer = Feed(QByteArray::fromHex("020100000003") + "trailing");
    EXPECT_EQ(answer.size(), TimeAnswerSize);
    EXPECT_EQ(Feed(UnknownFrame), UnknownAnswer);
}

TEST_F(LinkFrameTest, LargestFrameIsAcceptedAndOneByteMoreOverflows)
{
    // A frame of exactly FrameMaxSize is parsed and answered. Its content is refused as
    // st_invalid.
    const QByteArray largest = Frame(0x0004, QByteArray(FrameMaxPayload, 'x'), true);
    ASSERT_EQ(largest.size(), FrameMaxSize);
    EXPECT_EQ(Feed(largest), Status(0x8004, st_invalid));

    // One byte more makes the input purged once and nothing answered. The timer keeps running
    // until FrameTimeout clears the state, and after that the next frame works.
    const QByteArray tooLong = Frame(0x0004, QByteArray(FrameMaxPayload + 1, 'x'), true);
    const int purged = fPort.purgedInput;
    EXPECT_TRUE(Feed(tooLong.left(FrameMaxSize)).isEmpty());
    EXPECT_TRUE(Feed(tooLong.mid(FrameMaxSize)).isEmpty());
    EXPECT_EQ(fPort.purgedInput, purged + 1);
    EXPECT_TRUE(fTimer.running);
    fArch->FrameTimeout();
    EXPECT_EQ(Feed(UnknownFrame), UnknownAnswer);
}

TEST_F(LinkFrameTest, TimeoutDiscardsPartialFrameAndPurgesBothWays)
{
    Feed(UnknownFrame.left(5));
    const int in = fPort.purgedInput;
    const int out = fPort.purgedOutput;
    // A timeout purges input and output once each and stops the timer. The partial frame is lost,
    // so the whole next frame is answered.
    fArch->FrameTimeout();
    EXPECT_FALSE(fTimer.running);
    EXPECT_EQ(fPort.purgedInput, in + 1);
    EXPECT_EQ(fPort.purgedOutput, out + 1);
    EXPECT_EQ(Feed(UnknownFrame), UnknownAnswer);
}

TEST_F(LinkFrameTest, NoActionCommandIsNotAnsweredAndDoesNotBlockTheNextFrame)
{
    // Command 0x0008 gets no answer, yet the next frame is read normally.
    EXPECT_TRUE(Feed(Frame(0x0008, {}, true)).isEmpty());
    EXPECT_EQ(Feed(UnknownFrame), UnknownAnswer);
}

TEST_F(LinkFrameTest, AnswersCarryTheRecievedCommandInTheSignal)
{
    // CommandAnswered carries the received command and the status, or -1 when no answer was sent.
    QSignalSpy spy(fArch.get(), &TDF_Arhiver::CommandAnswered);
    Feed(UnknownFrame);
    Feed(Frame(0x0008, {}, true));
    ASSERT_EQ(spy.size(), 2);
    EXPECT_EQ(spy[0][0].value<quint16>(), 0x0030);
    EXPECT_EQ(spy[0][1].toInt(), st_unknown);
    EXPECT_EQ(spy[1][1].toInt(), -1);
}

TEST_F(LinkFrameTest, RepeatSendsNothingBeforeAnyAnswerAndAfterAnswersItCannotRebuild)
{
    // Poll returns nothing before any answer, after an unknown-command answer, and after a 0x0003
    // answer.
    EXPECT_TRUE(Poll().isEmpty());
    Feed(UnknownFrame);
    EXPECT_TRUE(Poll().isEmpty());
    Send(0x0003, ReportOpen(12, 2012, 3, 5, 0, 0));
    EXPECT_TRUE(Poll().isEmpty());
    // The poll that found nothing left no stale frame behind.
    EXPECT_EQ(Feed(UnknownFrame), UnknownAnswer);
}

TEST_F(LinkFrameTest, RepeatOfTimeAnswerReturnsTheSameBytesHoweverOften)
{
    const QByteArray first = SendPlain(0x0001);
    // Moving the clock does not change the repeated time answer; Poll returns the stored bytes.
    fClock.Set(fClock.Now().addSecs(60));
    EXPECT_EQ(Poll(), first);
    EXPECT_EQ(Poll(), first);
}

TEST_F(LinkFrameTest, TimeAnswerCarriesTheClockEnciphered)
{
    const QByteArray data = OpenData(SendPlain(0x0001), 0x8001, st_ok);
    EXPECT_EQ(data, QByteArray::fromHex("DC07") + QByteArray::fromHex("03050E1E0F00"));
}

TEST_F(LinkFrameTest, SpeedCommandsSwitchToTheAnnouncedSpeed)
{
    QSignalSpy speeds(fArch.get(), &TDF_Arhiver::BaudRateChanged);
    // 0x00A5 only records the announced value, and the port stays at 115200.
    EXPECT_EQ(SendPlain(0x00A5, QByteArray(1, 2)), QByteArray::fromHex("02A58001" "00AA0203"));
    EXPECT_EQ(SendPlain(0x00A5, QByteArray(1, 6)), QByteArray::fromHex("02A58001" "00FF0603"));
    EXPECT_EQ(fPort.speed, 115200);
    // 0x00A6 switches the speed and emits BaudRateChanged once. Its answer leaves nothing to
    // repeat.
    EXPECT_EQ(SendPlain(0x00A6), Status(0x80A6, st_ok));
    EXPECT_EQ(fPort.speedOfWrite.last(), 38400);
    ASSERT_EQ(speeds.size(), 1);
    EXPECT_EQ(speeds[0][0].toInt(), 2);
    EXPECT_TRUE(Poll().isEmpty());
}

TEST_F(LinkFrameTest, SpeedSwitchWithoutAnnouncementGoesTo9600)
{
    // With no announcement the switch goes to 9600. SetBaudRate(9) leaves 9600, while
    // SetBaudRate(5) gives 512000.
    SendPlain(0x00A6);
    EXPECT_EQ(fPort.speed, 9600);
    fArch->SetBaudRate(9);
    EXPECT_EQ(fPort.speed, 9600);
    fArch->SetBaudRate(5);
    EXPECT_EQ(fPort.speed, 512000);
}

TEST_F(LinkFrameTest, PortErrorsSayWhyThePortIsClosed)
{
    fArch.reset();
    fPort.open = false;
    // A configured path that does not exist leaves the port closed, and ComPortError names the
    // path.
    WriteSetting(u"Options/COM port"_s, fTemp.filePath(u"brak-portu"_s));
    MakeArchiver();
    EXPECT_FALSE(fPort.open);
    EXPECT_EQ(fParams->ComPortError(), fTemp.filePath(u"brak-portu"_s) + u" nie istnieje."_s);

    fArch.reset();
    // A port that exists but refuses to open gives a different message.
    fPort.refuseOpen = true;
    WriteSetting(u"Options/COM port"_s, PresentPort());
    MakeArchiver();
    EXPECT_EQ(fParams->ComPortError(), PresentPort() + u" nie istnieje lub jest używany przez inny program."_s);
}

TEST_F(LinkFrameTest, MissingFrameKeyKeepsThePortClosed)
{
    fArch.reset();
    fPort.open = false;
    // This frame key setting keeps the port closed. The port error is then the frame key error.
    WriteSetting(u"Options/Frame key"_s, u"krotki"_s);
    MakeArchiver();
    EXPECT_FALSE(fPort.open);
    EXPECT_FALSE(fArch->IsPortOpen());
    EXPECT_FALSE(fParams->ComPortError().isEmpty());
    EXPECT_EQ(fParams->ComPortError(), fParams->FrameKeyError());
}

TEST_F(LinkFrameTest, DeviceChangesCloseAndReopenThePort)
{
    QSignalSpy changes(fArch.get(), &TDF_Arhiver::OnDeviceChange);
    Feed(UnknownFrame);
    // A device change with the configured port gone closes it. Restoring the setting and
    // signalling again reopens it, but a frame must arrive before it counts as connected.
    fParams->SetComPort(fTemp.filePath(u"odlaczony"_s));
    fArch->DeviceChanged();
    EXPECT_FALSE(fPort.open);
    EXPECT_FALSE(fArch->IsPortOpen());
    fParams->SetComPort(PresentPort());
    fArch->DeviceChanged();
    EXPECT_TRUE(fPort.open);
    EXPECT_FALSE(fArch->IsConnected());
    EXPECT_GE(changes.size(), 2);
}

TEST(PortList, ListsAConfiguredCharacterDeviceButNotAPlainFile)
{
    QTemporaryDir dir;
    const QString plain = dir.filePath(u"port.txt"_s);
    TestSupport::WriteFile(plain, "not a device");
    const QString port = PresentPort();
    ASSERT_FALSE(port.isEmpty()) << "no serial port listed";
    QStringList ports;
    // A configured path is listed only when it is a character device. A plain file is left out,
    // and a blank string is not a port.
    TDF_Arhiver::ListComPorts(ports, port);
    EXPECT_TRUE(ports.contains(port));
    EXPECT_TRUE(TDF_Arhiver::IsComPort(port));
    EXPECT_FALSE(TDF_Arhiver::IsComPort(plain));
    TDF_Arhiver::ListComPorts(ports, plain);
    EXPECT_FALSE(ports.contains(plain));
    EXPECT_FALSE(TDF_Arhiver::IsComPort(u"  "_s));
}
