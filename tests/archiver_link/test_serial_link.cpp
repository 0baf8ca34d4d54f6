#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <QSettings>
#include <QTest>
#include <QTemporaryDir>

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
        link.Start([this](const TDF_Arhiver &engine) {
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

// A pseudo-terminal pair: the archiver opens the slave by its path, the test plays the printer
// on the master.
class SerialLinkTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char name[256] = {};
        ASSERT_EQ(::openpty(&fMaster, &fSlave, name, nullptr, nullptr), 0);
        termios raw {};
        ::tcgetattr(fSlave, &raw);
        ::cfmakeraw(&raw);
        ::tcsetattr(fSlave, TCSANOW, &raw);
        fSlaveName = QString::fromLocal8Bit(name);
        ASSERT_TRUE(fTemp.isValid());
        const QString ini = fTemp.filePath(u"settings.conf"_s);
        {
            QSettings settings(ini, QSettings::IniFormat);
            settings.setValue(u"Directories/Archives"_s, fTemp.filePath(u"archiwum/"_s));
            settings.setValue(u"Options/COM port"_s, fSlaveName);
            settings.setValue(u"Options/Frame key"_s, u"Pelvaro-Test-Key"_s);
        }
        TParamsEnvironment env;
        env.Open = [ini] { return std::make_unique<QSettings>(ini, QSettings::IniFormat); };
        fParams = std::make_unique<TDF_Params>(true, env);
        fLink = std::make_unique<TSerialLink>(*fParams);
    }
    void TearDown() override
    {
        fLink.reset();
        if (fMaster >= 0)
            ::close(fMaster);
        if (fSlave >= 0)
            ::close(fSlave);
    }
    // Writes a frame as the printer and reads the answer of the expected size.
    QByteArray Exchange(const QByteArray &frame, int answerSize)
    {
        EXPECT_EQ(::write(fMaster, frame.constData(), size_t(frame.size())), frame.size());
        QByteArray answer;
        while (answer.size() < answerSize) {
            pollfd p {fMaster, POLLIN, 0};
            if (::poll(&p, 1, AnswerWaitMs) <= 0)
                break;
            char chunk[256];
            const ssize_t got = ::read(fMaster, chunk, sizeof chunk);
            if (got <= 0)
                break;
            answer.append(chunk, got);
        }
        return answer;
    }

    int fMaster = -1;
    int fSlave = -1;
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

    termios attrs {};
    ASSERT_EQ(::tcgetattr(fSlave, &attrs), 0);
    EXPECT_EQ(::cfgetospeed(&attrs), speed_t(B115200));
    EXPECT_EQ(attrs.c_cflag & CSIZE, tcflag_t(CS8));
    EXPECT_EQ(attrs.c_cflag & (PARENB | CSTOPB | CRTSCTS), tcflag_t(0));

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
    termios attrs {};
    ASSERT_EQ(::tcgetattr(fSlave, &attrs), 0);
    EXPECT_EQ(::cfgetospeed(&attrs), speed_t(B38400));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !record.speeds.isEmpty(); }, SignalWaitMs));
    EXPECT_EQ(record.speeds.first(), 2);

    fLink->SetBaudRate(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return record.speeds.size() == 2; }, SignalWaitMs));
    EXPECT_EQ(record.speeds.last(), 0);
    ::tcgetattr(fSlave, &attrs);
    EXPECT_EQ(::cfgetospeed(&attrs), speed_t(B9600));
}

TEST_F(SerialLinkTest, PortThatGoesAwayIsClosed)
{
    TLinkRecorder record;
    record.Start(*fLink);
    ASSERT_TRUE(fLink->IsPortOpen());
    ::close(fSlave);
    fSlave = -1;
    ::close(fMaster);
    fMaster = -1;
    EXPECT_TRUE(QTest::qWaitFor([&] { return !fLink->IsPortOpen(); }, SignalWaitMs));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !record.states.isEmpty() && !record.states.last().first; },
                                SignalWaitMs));
}

TEST_F(SerialLinkTest, StopClosesThePortAndCanBeRepeated)
{
    fLink->Start();
    fLink->Stop();
    EXPECT_FALSE(fLink->IsPortOpen());
    fLink->Stop();
    // The port is free again for the next archiver.
    TSerialLink second(*fParams);
    second.Start();
    EXPECT_TRUE(second.IsPortOpen());
}
