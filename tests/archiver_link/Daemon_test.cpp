/*
 * Starts the daemon binary against a pseudo-terminal and a settings file of its own. It tests
 * opening the port and logging, the refusal of a second instance, and the refusal to start without
 * a valid frame key. Prepare must run before start: it sets the environment, the program, and
 * stderr as the read channel. The fixture's own comment ties each test's TMPDIR to the daemon's
 * lock.
 */
#include <gtest/gtest.h>

#include <pty.h>
#include <unistd.h>

#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include "TestSupport.h"

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int ProcessWaitMs = 10000;

// sarvikd with its own settings file and its own temporary folder (so its own lock).
class DaemonTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fTemp.isValid());
        char name[256] = {};
        ASSERT_EQ(::openpty(&fMaster, &fSlave, name, nullptr, nullptr), 0);
        fPort = QString::fromLocal8Bit(name);
        // The settings are written when this QSettings is destroyed at the end of SetUp, before
        // any test starts the daemon.
        QSettings settings(Ini(), QSettings::IniFormat);
        settings.setValue(u"Directories/Archives"_s, fTemp.filePath(u"archiwum/"_s));
        settings.setValue(u"Options/COM port"_s, fPort);
        settings.setValue(u"Options/Frame key"_s, u"Pelvaro-Test-Key"_s);
    }
    void TearDown() override
    {
        ::close(fMaster);
        ::close(fSlave);
    }
    QString Ini() const { return fTemp.filePath(u"settings.conf"_s); }
    void Prepare(QProcess &process) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"PELVARO_SETTINGS"_s, Ini());
        env.insert(u"TMPDIR"_s, fTemp.path());
        process.setProcessEnvironment(env);
        process.setProgram(TestSupport::ProgramPath(u"src/archiver/daemon/sarvikd"_s));
        // With stderr as the read channel, waitForReadyRead wakes when a log line arrives.
        process.setReadChannel(QProcess::StandardError);
    }
    static QString Log(QProcess &process) { return QString::fromLocal8Bit(process.readAllStandardError()); }

    QTemporaryDir fTemp;
    int fMaster = -1;
    int fSlave = -1;
    QString fPort;
};

} // namespace

TEST_F(DaemonTest, OpensThePortLogsCommandsAndStopsCleanlyOnSigterm)
{
    QProcess daemon;
    Prepare(daemon);
    daemon.start();
    ASSERT_TRUE(daemon.waitForStarted(ProcessWaitMs));
    QString log;
    // Reading drains stderr, so the text is collected into log across polls and then searched.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        daemon.waitForReadyRead(100);
        log += Log(daemon);
        return log.contains(u"port otwarty: "_s + fPort);
    }, ProcessWaitMs)) << log.toStdString();

    // The test writes these bytes to the master and waits for the daemon to log the command and
    // its answer.
    const QByteArray unknown = QByteArray::fromHex("02300000000000000003");
    ASSERT_EQ(::write(fMaster, unknown.constData(), size_t(unknown.size())), unknown.size());
    ASSERT_TRUE(QTest::qWaitFor([&] {
        daemon.waitForReadyRead(100);
        log += Log(daemon);
        return log.contains(u"0x0030 -> 0x55"_s);
    }, ProcessWaitMs)) << log.toStdString();

    daemon.terminate();
    ASSERT_TRUE(daemon.waitForFinished(ProcessWaitMs));
    log += Log(daemon);
    EXPECT_EQ(daemon.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(daemon.exitCode(), 0);
    // The final log line shows the daemon stopped through its own shutdown path.
    EXPECT_TRUE(log.contains(u"zakończono"_s)) << log.toStdString();
}

TEST_F(DaemonTest, SecondArchiverRefusesToStart)
{
    QProcess first;
    Prepare(first);
    first.start();
    ASSERT_TRUE(first.waitForStarted(ProcessWaitMs));
    // Holding the lock once it logs where the port stands.
    ASSERT_TRUE(QTest::qWaitFor([&] { return first.bytesAvailable() > 0 || first.waitForReadyRead(100); },
                                ProcessWaitMs));

    QProcess second;
    Prepare(second);
    second.start();
    // The second instance shares the same TMPDIR and so finds the lock held; it must exit by
    // itself with code 3.
    ASSERT_TRUE(second.waitForFinished(ProcessWaitMs));
    EXPECT_EQ(second.exitCode(), 3);
    EXPECT_TRUE(Log(second).contains(u"już jest uruchomiony"_s));
    // The first instance is stopped so that it does not outlive the test.
    first.terminate();
    first.waitForFinished(ProcessWaitMs);
}

TEST_F(DaemonTest, RefusesToStartWithoutAValidFrameKey)
{
    // The key in SetUp has 16 characters. An empty key, one of 9 and one of 25 each stop the
    // daemon with code 2.
    for (const QString &key : {QString(), u"za-krotki"_s, u"Pelvaro-Test-Key-too-long"_s}) {
        // This temporary QSettings writes the key when it is destroyed at the end of the
        // statement, before the daemon starts.
        QSettings(Ini(), QSettings::IniFormat).setValue(u"Options/Frame key"_s, key);
        QProcess daemon;
        Prepare(daemon);
        daemon.start();
        ASSERT_TRUE(daemon.waitForFinished(ProcessWaitMs));
        EXPECT_EQ(daemon.exitCode(), 2) << key.toStdString();
        EXPECT_TRUE(Log(daemon).contains(u"szyfrowania ramek"_s)) << key.toStdString();
    }
}
