/*
 * Runs the archiver's serial link against a real port pair: a pseudo-terminal on Linux, a COM pair
 * on Windows. Each test writes the port name, archive folder and frame key into a temporary INI
 * file, then builds TDF_Params and a TSerialLink from that file. It starts the link and plays the
 * printer through TSerialLine, writing frames and reading the answers. The recorder connects to
 * the engine's signals inside the Start callback, so no port or speed change is missed. On Linux
 * the tests also read the port's termios to see the line settings the link chose.
 */
#include <gtest/gtest.h>

#include <QSettings>
#include <QTest>
#include <QTemporaryDir>

#ifndef Q_OS_WIN
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>
#endif

#include "TestSupport.h"

#include "archiver/link/TDF_Arhiver_class.h"
#include "archiver/link/TSerialLink.h"
#include "shared/TDF_Params_class.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// Collects the engine's signals on the test thread (they are emitted on the link thread).
struct TLinkRecorder : QObject
{
    // Starts the link with the recorder listening from the engine's first announcement on.
    void Start(TSerialLink &link)
    {
        // The callback receives the engine as Start creates it, and connecting here is what lets
        // the recorder catch the first port-open announcement.
        link.Start([this](const TDF_Arhiver &engine) {
            // The recorder lives on the test thread, so these slots run there whenever qWaitFor
            // processes events, and the lists are only touched on that thread.
            connect(&engine, &TDF_Arhiver::PortStateChanged, this,
                    [this](bool open, const QString &port, const QString &) { states.append({open, port}); });
            connect(&engine, &TDF_Arhiver::BaudRateChanged, this, [this](int index) { speeds.append(index); });
        });
    }
    QList<std::pair<bool, QString>> states;
    QList<int> speeds;
};

constexpr int AnswerWaitMs = 3000;
constexpr int SignalWaitMs = 5000;

// A pseudo-terminal pair (a COM pair on Windows): the archiver opens one end by its name, the test
// plays the printer on the other.
class SerialLinkTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        PELVARO_NEED_LINE(fLine.Failure());
        fSlaveName = fLine.PortName();
        ASSERT_TRUE(fTemp.isValid());
        const QString ini = fTemp.filePath(u"settings.conf"_s);
        {
            QSettings settings(ini, QSettings::IniFormat);
            settings.setValue(u"Directories/Archives"_s, fTemp.filePath(u"archiwum/"_s));
            settings.setValue(u"Options/COM port"_s, fSlaveName);
            settings.setValue(u"Options/Frame key"_s, u"Pelvaro-Test-Key"_s);
        }
        TParamsEnvironment env;
        // TDF_Params reads through this factory, so it sees only the temporary INI file.
        env.Open = [ini] { return std::make_unique<QSettings>(ini, QSettings::IniFormat); };
        fParams = std::make_unique<TDF_Params>(true, env);
        fLink = std::make_unique<TSerialLink>(*fParams);
    }
    void TearDown() override
    {
        // The link is destroyed first, so it releases its end of the port while fLine still holds
        // the other end.
        fLink.reset();
    }
    // Writes a frame as the printer and reads the answer of the expected size.
    QByteArray Exchange(const QByteArray &frame, int answerSize)
    {
        EXPECT_TRUE(fLine.Write(frame));
        QByteArray answer;
        // Reads until the expected size arrives or a read times out empty, so a short answer comes
        // back short instead of hanging.
        while (answer.size() < answerSize) {
            const QByteArray got = fLine.ReadSome(AnswerWaitMs);
            if (got.isEmpty())
                break;
            answer += got;
        }
        return answer;
    }
#ifndef Q_OS_WIN
    // The line settings the archiver gave its end of the pseudo-terminal.
    termios Attributes() const
    {
        termios attrs{};
        // Opens the archiver's end a second time, without becoming its controlling terminal and
        // without blocking, only to read its settings.
        const int fd = ::open(fSlaveName.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        EXPECT_GE(fd, 0);
        EXPECT_EQ(::tcgetattr(fd, &attrs), 0);
        ::close(fd);
        return attrs;
    }
#endif

    TestSupport::TSerialLine fLine;
    QString fSlaveName;
    QTemporaryDir fTemp;
    std::unique_ptr<TDF_Params> fParams;
    std::unique_ptr<TSerialLink> fLink;
};

} // namespace

TEST_F(SerialLinkTest, OpensThePseudoTerminalAndAnswersFrames)
{
    TLinkRecorder record;
    record.Start(*fLink);
    EXPECT_TRUE(fLink->IsPortOpen());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !record.states.isEmpty(); }, SignalWaitMs));
    EXPECT_TRUE(record.states.first().first);
    EXPECT_EQ(record.states.first().second, fSlaveName);

#ifndef Q_OS_WIN   // a COM pair does not show the peer's line settings
    const termios attrs = Attributes();
    EXPECT_EQ(::cfgetospeed(&attrs), speed_t(B115200));
    EXPECT_EQ(attrs.c_cflag & CSIZE, tcflag_t(CS8));
    EXPECT_EQ(attrs.c_cflag & (PARENB | CSTOPB | CRTSCTS), tcflag_t(0));
#endif

    // Only the size of this answer is checked; after it the link counts as connected.
    EXPECT_EQ(Exchange(QByteArray::fromHex("020100000003"), 19).size(), 19);
    EXPECT_TRUE(fLink->IsConnected());
    EXPECT_EQ(Exchange(QByteArray::fromHex("02300000000000000003"), 7), QByteArray::fromHex("02308001005503"));
}

TEST_F(SerialLinkTest, SpeedCommandsRetuneThePort)
{
    TLinkRecorder record;
    record.Start(*fLink);
    EXPECT_EQ(Exchange(QByteArray::fromHex("02A500010002" "03"), 8), QByteArray::fromHex("02A5800100AA0203"));
    EXPECT_EQ(Exchange(QByteArray::fromHex("02A600000003"), 7), QByteArray::fromHex("02A6800100AA03"));
#ifndef Q_OS_WIN
    const termios attrs = Attributes();
    EXPECT_EQ(::cfgetospeed(&attrs), speed_t(B38400));
#endif
    ASSERT_TRUE(QTest::qWaitFor([&] { return !record.speeds.isEmpty(); }, SignalWaitMs));
    // Speed index 2 is announced, matching B38400 above; SetBaudRate(0) then gives index 0 and
    // B9600.
    EXPECT_EQ(record.speeds.first(), 2);

    fLink->SetBaudRate(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return record.speeds.size() == 2; }, SignalWaitMs));
    EXPECT_EQ(record.speeds.last(), 0);
#ifndef Q_OS_WIN
    const termios retuned = Attributes();
    EXPECT_EQ(::cfgetospeed(&retuned), speed_t(B9600));
#endif
}

TEST_F(SerialLinkTest, PortThatGoesAwayIsClosed)
{
#ifdef Q_OS_WIN
    GTEST_SKIP() << "a COM port of Windows stays when its peer closes; Linux checks a vanishing port";
#endif
    TLinkRecorder record;
    record.Start(*fLink);
    ASSERT_TRUE(fLink->IsPortOpen());
    // Closing both pseudo-terminal ends makes the port vanish; the link must notice this on its
    // own and announce the port as closed.
    fLine.Close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !fLink->IsPortOpen(); }, SignalWaitMs));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !record.states.isEmpty() && !record.states.last().first; },
                                SignalWaitMs));
}

TEST_F(SerialLinkTest, StopClosesThePortAndCanBeRepeated)
{
    // Started without a callback; a second Stop must do no harm, and a second link must then be
    // able to open the same port.
    fLink->Start();
    fLink->Stop();
    EXPECT_FALSE(fLink->IsPortOpen());
    fLink->Stop();
    // The port is free again for the next archiver.
    TSerialLink second(*fParams);
    second.Start();
    EXPECT_TRUE(second.IsPortOpen());
}
