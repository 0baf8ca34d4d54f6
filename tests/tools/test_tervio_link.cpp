/*
 * Checks the printer link simulator against frame bytes written out by hand, then drives whole
 * printer sessions over a scripted port to see that the first unexpected answer stops them.
 * TScriptedPort answers each written frame at once through a script. WrongAnswer runs one session
 * per case, spoiling the answer to one command while every other command succeeds.
 */
#include <gtest/gtest.h>

#include <functional>

#include <QDateTime>

#include "shared/Checksum.h"
#include "tervio-sim/PrinterExchange.h"
#include "tervio-sim/PrinterFrames.h"
#include "tervio-sim/PrinterPort.h"
#include "tervio-sim/PrinterSession.h"

using namespace Qt::Literals::StringLiterals;
using namespace TervioLink;

namespace {

const QByteArray Key = "0123456789ABCDEF";

// Builds bytes from ints so frames can be written out in hex.
QByteArray Bytes(std::initializer_list<int> values)
{
    QByteArray bytes;
    for (const int v : values)
        bytes.append(char(v));
    return bytes;
}

// Frames whose bytes the link's own description gives.
TEST(PrinterFrames, MatchTheFrameLayout)
{
    const TFrameCodec codec(Key);
    // A frame starts with 0x02, then the command and the data length as little-endian 16-bit
    // values, then the data and the end byte 0x03; command 0x0001 appears as 01 00.
    EXPECT_EQ(codec.Bare(CmdPcTime), Bytes({0x02, 0x01, 0x00, 0x00, 0x00, 0x03}));
    EXPECT_EQ(codec.Bare(CmdRepeat), Bytes({0x02, 0xFF, 0x7F, 0x00, 0x00, 0x03}));
    EXPECT_EQ(codec.Command(CmdReportText, {}, true, false), Bytes({0x02, 0x04, 0x00, 0x00, 0x00, 0x03}));
    EXPECT_EQ(codec.OneByte(CmdKeepReport, KeepByte), Bytes({0x02, 0x06, 0x00, 0x01, 0x00, 0xAA, 0x03}));
    // An answer sets the command's high bit, so 0x0030 answers as 30 80, here with a single status
    // byte.
    EXPECT_EQ(codec.StatusAnswer(0x0030, StateUnknown), Bytes({0x02, 0x30, 0x80, 0x01, 0x00, 0x55, 0x03}));

    // 0x0002: 16 enciphered bytes, the checksum over offsets 1 to 20 at offset 21, then the end byte.
    const QByteArray clear = TextField("ABC 12345678", CashRegisterFieldSize) + Bytes({7, 0, 1});
    // 26 bytes: 5 of header, 16 of data, 4 of checksum and 1 end byte.
    const QByteArray frame = codec.Command(CmdOpenMedium, clear, true, true);
    ASSERT_EQ(frame.size(), 26);
    EXPECT_EQ(frame.left(5), Bytes({0x02, 0x02, 0x00, 0x10, 0x00}));
    EXPECT_EQ(ReadU32(frame, 21), Adler32(frame.constData() + 1, 20));
    // The deciphered data must equal the clear bytes exactly, so here the clear data fills the 16
    // bytes with nothing added.
    EXPECT_EQ(codec.Decipher(frame.mid(5, 16)), clear);
    EXPECT_EQ(frame.back(), FrameEnd);
}

// A port that answers each frame the printer writes with what the script says.
class TScriptedPort final : public IPrinterPort
{
public:
    explicit TScriptedPort(std::function<QByteArray(const QByteArray &)> script) : fScript(std::move(script)) {}
    // The answer is queued at once, so any later Read sees it; an empty script answer leaves
    // nothing to read, as a silent printer would.
    void Write(const QByteArray &bytes) override { fPending += fScript(bytes); }
    QByteArray Read(qsizetype count, int) override
    {
        // The timeout is ignored, and at most count bytes come back, fewer when less is pending.
        const QByteArray bytes = fPending.left(count);
        fPending.remove(0, bytes.size());
        return bytes;
    }
    QByteArray TakePending() override { return std::exchange(fPending, {}); }
    void SetBaudRate(int) override {}

private:
    std::function<QByteArray(const QByteArray &)> fScript;
    QByteArray fPending;
};

QByteArray PcTimeAnswer(const TFrameCodec &codec)
{
    const QDateTime now = QDateTime::currentDateTime();
    QByteArray data = DateField(now.date());
    // Hour, minute and second follow the date, then a zero byte; the answer is built at call time
    // because the session compares it with the present.
    data += Bytes({now.time().hour(), now.time().minute(), now.time().second(), 0});
    return codec.DataAnswer(CmdPcTime, StateOk, data);
}

TSessionOptions Options()
{
    TSessionOptions options;
    options.FrameKey = Key;
    // A short timeout keeps the silent-printer case quick.
    options.AnswerTimeoutMs = 10;
    return options;
}

struct TWrongAnswerCase
{
    const char *name;
    quint16 command;                       // the command whose answer goes wrong
    std::function<QByteArray(const TFrameCodec &)> answer;
    QByteArray expected;                   // empty: any other answer was expected
    const char *note;
};

// Lets gtest print a case by its name.
void PrintTo(const TWrongAnswerCase &c, std::ostream *os)
{
    *os << c.name;
}

class WrongAnswer : public ::testing::TestWithParam<TWrongAnswerCase> {};

// The session stops at the first answer it does not expect and names the command and the bytes.
TEST_P(WrongAnswer, StopsTheSessionWithCommandExpectedAndReceivedBytes)
{
    const TWrongAnswerCase &c = GetParam();
    const TFrameCodec codec(Key);
    QByteArray last;
    QByteArray wrong;   // as sent: an answer holding the time is made once
    TScriptedPort port([&](const QByteArray &frame) -> QByteArray {
        const quint16 command = ReadU16(frame, 1);
        // A repeat request gets last back unchanged, so a resent answer matches the first one byte
        // for byte.
        if (command == c.command)
            last = wrong = c.answer(codec);
        else if (command == CmdPcTime)
            last = PcTimeAnswer(codec);
        else if (command != CmdRepeat)
            last = codec.StatusAnswer(command, StateOk);
        return last;
    });
    // A run that returns normally fails the test, and only TProtocolMismatch is caught, so any
    // other exception fails it too.
    try {
        RunPrinterSession(port, Options());
        FAIL() << "the session went on";
    } catch (const TProtocolMismatch &e) {
        EXPECT_EQ(e.Command(), c.command);
        EXPECT_EQ(e.Received(), wrong);
        // Cases with empty expected bytes leave what the session wanted unchecked.
        if (!c.expected.isEmpty()) {
            EXPECT_EQ(e.Expected(), c.expected);
        }
        EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.note))) << e.Message().toStdString();
    }
}

// Each case names the command it spoils, the answer sent instead, the expected answer when it is
// checked, and a fragment the error message must contain. A refused medium answers FF where AA was
// expected, and a silent label open is reported as nothing received. The last lambda names each
// test after its case.
INSTANTIATE_TEST_SUITE_P(
    Answers, WrongAnswer,
    ::testing::Values(
        TWrongAnswerCase{"PcTimeWithBadChecksum", CmdPcTime,
                         [](const TFrameCodec &codec) {
                             QByteArray answer = PcTimeAnswer(codec);
                             // Flipping the lowest bit of byte 14 keeps the frame's shape but
                             // breaks its checksum.
                             answer[14] = char(answer[14] ^ 0x01);
                             return answer;
                         },
                         {}, "Polecenie 0x0001 (czas PC)"},
        TWrongAnswerCase{"PcTimeFromAnotherDay", CmdPcTime,
                         [](const TFrameCodec &codec) {
                             // A well-formed answer carrying an old date and a zero time.
                             return codec.DataAnswer(CmdPcTime, StateOk, DateField(2009, 1, 1) + QByteArray(4, '\0'));
                         },
                         {}, "nie jest bieżącym czasem"},
        TWrongAnswerCase{"MediumRefused", CmdOpenMedium,
                         [](const TFrameCodec &codec) { return codec.StatusAnswer(CmdOpenMedium, StateInvalid); },
                         Bytes({0x02, 0x02, 0x80, 0x01, 0x00, 0xAA, 0x03}),
                         "oczekiwano [02 02 80 01 00 AA 03], otrzymano [02 02 80 01 00 FF 03]"},
        TWrongAnswerCase{"LabelOpenSilent", CmdOpenLabel, [](const TFrameCodec &) { return QByteArray(); },
                         Bytes({0x02, 0x13, 0x80, 0x01, 0x00, 0xAA, 0x03}), "otrzymano nic"}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
