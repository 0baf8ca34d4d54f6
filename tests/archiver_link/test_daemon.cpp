#include <gtest/gtest.h>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#endif

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include "TestSupport.h"

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int ProcessWaitMs = 10000;

// sarvikd with its own settings file (so its own lock, in the host's lock folder) and temporary folder.
class DaemonTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fTemp.isValid());
        PELVARO_NEED_LINE(fLine.Failure());
        fPort = fLine.PortName();
        QSettings settings(Ini(), QSettings::IniFormat);
        settings.setValue(u"Directories/Archives"_s, fTemp.filePath(u"archiwum/"_s));
        settings.setValue(u"Options/COM port"_s, fPort);
        settings.setValue(u"Options/Frame key"_s, u"Pelvaro-Test-Key"_s);
    }
    QString Ini() const { return fTemp.filePath(u"settings.conf"_s); }
    void Prepare(QProcess &process, const QString &settings = {}) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"PELVARO_SETTINGS"_s, settings.isEmpty() ? Ini() : settings);
        env.insert(u"TMPDIR"_s, fTemp.path());
        process.setProcessEnvironment(env);
        process.setProgram(TestSupport::ProgramPath(u"src/archiver/daemon/sarvikd"_s));
        process.setReadChannel(QProcess::StandardError);
    }
    static QString Log(QProcess &process) { return QString::fromLocal8Bit(process.readAllStandardError()); }
    // Reads the log of a running daemon until it holds text.
    static bool WaitForLog(QProcess &process, QString &log, const QString &text)
    {
        return QTest::qWaitFor([&] {
            process.waitForReadyRead(100);
            log += Log(process);
            return log.contains(text);
        }, ProcessWaitMs);
    }

    QTemporaryDir fTemp;
    TestSupport::TSerialLine fLine;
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
    ASSERT_TRUE(QTest::qWaitFor([&] {
        daemon.waitForReadyRead(100);
        log += Log(daemon);
        return log.contains(u"port otwarty: "_s + fPort);
    }, ProcessWaitMs)) << log.toStdString();

    ASSERT_TRUE(fLine.Write(QByteArray::fromHex("02300000000000000003")));
    ASSERT_TRUE(QTest::qWaitFor([&] {
        daemon.waitForReadyRead(100);
        log += Log(daemon);
        return log.contains(u"0x0030 -> 0x55"_s);
    }, ProcessWaitMs)) << log.toStdString();

#ifdef Q_OS_WIN
    daemon.kill();
    daemon.waitForFinished(ProcessWaitMs);
    GTEST_SKIP() << "port and commands checked; the clean stop is not: Windows has no SIGTERM "
                    "(QProcess::terminate sends WM_CLOSE, which a console program never gets)";
#endif
    daemon.terminate();
    ASSERT_TRUE(daemon.waitForFinished(ProcessWaitMs));
    log += Log(daemon);
    EXPECT_EQ(daemon.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(daemon.exitCode(), 0);
    EXPECT_TRUE(log.contains(u"zakończono"_s)) << log.toStdString();
}

TEST_F(DaemonTest, SecondArchiverRefusesToStart)
{
#ifdef Q_OS_WIN
    const auto stop = [](QProcess &p) { p.kill(); };
#else
    const auto stop = [](QProcess &p) { p.terminate(); };
#endif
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
    ASSERT_TRUE(second.waitForFinished(ProcessWaitMs));
    EXPECT_EQ(second.exitCode(), 3);
    EXPECT_TRUE(Log(second).contains(u"już jest uruchomiony"_s));
    stop(first);
    first.waitForFinished(ProcessWaitMs);
}

TEST_F(DaemonTest, RefusesToStartWithoutAValidFrameKey)
{
    for (const QString &key : {QString(), u"za-krotki"_s, u"Pelvaro-Test-Key-too-long"_s}) {
        QSettings(Ini(), QSettings::IniFormat).setValue(u"Options/Frame key"_s, key);
        QProcess daemon;
        Prepare(daemon);
        daemon.start();
        ASSERT_TRUE(daemon.waitForFinished(ProcessWaitMs));
        EXPECT_EQ(daemon.exitCode(), 2) << key.toStdString();
        EXPECT_TRUE(Log(daemon).contains(u"szyfrowania ramek"_s)) << key.toStdString();
    }
}

// A host with several printers runs one sarvikd per settings file, all sharing one temporary
// folder: the lock belongs to the settings file (whatever path names it), and a serial device
// held by one archiver stays closed to the others, root included.
TEST_F(DaemonTest, OneArchiverPerSettingsFileAndOnePerPort)
{
#ifdef Q_OS_WIN
    GTEST_SKIP() << "Windows has no SIGTERM for a console program, nor links to a serial device";
#else
    QProcess first;
    Prepare(first);
    first.start();
    QString firstLog;
    ASSERT_TRUE(WaitForLog(first, firstLog, u"port otwarty: "_s + fPort)) << firstLog.toStdString();

    // The same file under another path.
    ASSERT_TRUE(QFile::link(Ini(), fTemp.filePath(u"alias.conf"_s)));
    for (const QString &same : QStringList{Ini(), fTemp.path() + u"/./settings.conf"_s, fTemp.filePath(u"alias.conf"_s)}) {
        QProcess second;
        Prepare(second, same);
        second.start();
        ASSERT_TRUE(second.waitForFinished(ProcessWaitMs));
        EXPECT_EQ(second.exitCode(), 3) << same.toStdString();
        EXPECT_TRUE(Log(second).contains(u"już jest uruchomiony"_s)) << same.toStdString();
    }

    // Another printer on its own file and port archives beside the first.
    const TestSupport::TSerialLine otherLine;
    const QString otherPort = otherLine.PortName();
    const auto settingsFor = [this](const QString &file, const QString &port) {
        QSettings settings(fTemp.filePath(file), QSettings::IniFormat);
        settings.setValue(u"Directories/Archives"_s, fTemp.filePath(file + u"-archiwum/"_s));
        settings.setValue(u"Options/COM port"_s, port);
        settings.setValue(u"Options/Frame key"_s, u"Pelvaro-Test-Key"_s);
        return settings.fileName();
    };
    QProcess other;
    Prepare(other, settingsFor(u"other.conf"_s, otherPort));
    other.start();
    QString otherLog;
    EXPECT_TRUE(WaitForLog(other, otherLog, u"port otwarty: "_s + otherPort)) << otherLog.toStdString();
    ASSERT_TRUE(otherLine.Write(QByteArray::fromHex("02300000000000000003")));
    EXPECT_TRUE(WaitForLog(other, otherLog, u"0x0030 -> 0x55"_s)) << otherLog.toStdString();

    // A third file naming the first one's port, through a link to its device: refused as busy.
    ASSERT_TRUE(QFile::link(fPort, fTemp.filePath(u"ttyPrinter"_s)));
    QProcess intruder;
    Prepare(intruder, settingsFor(u"intruder.conf"_s, fTemp.filePath(u"ttyPrinter"_s)));
    intruder.start();
    QString intruderLog;
    EXPECT_TRUE(WaitForLog(intruder, intruderLog, u"jest używany przez inny program"_s))
        << intruderLog.toStdString();
    EXPECT_FALSE(intruderLog.contains(u"port otwarty"_s)) << intruderLog.toStdString();

    for (QProcess *daemon : {&first, &other, &intruder}) {
        daemon->terminate();
        EXPECT_TRUE(daemon->waitForFinished(ProcessWaitMs));
        EXPECT_EQ(daemon->exitCode(), 0);
    }
#endif
}

// A settings file that is no readable file stops sarvikd at once (no wait on a FIFO), with a
// message that names it, not the one about a missing frame key.
TEST_F(DaemonTest, SettingsThatCannotBeReadStopItAtOnce)
{
    const QString folder = fTemp.filePath(u"folder.conf"_s);
    ASSERT_TRUE(QDir().mkpath(folder));
    QStringList unreadable{folder};
#ifndef Q_OS_WIN   // Windows has no FIFOs and no /dev/null to name
    const QString fifo = fTemp.filePath(u"fifo.conf"_s);
    ASSERT_EQ(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    unreadable << fifo << u"/dev/null"_s;
#endif
    for (const QString &settings : unreadable) {
        QProcess daemon;
        Prepare(daemon, settings);
        daemon.start();
        ASSERT_TRUE(daemon.waitForFinished(ProcessWaitMs)) << settings.toStdString();
        const QString log = Log(daemon);
        EXPECT_EQ(daemon.exitCode(), 1) << settings.toStdString();
        EXPECT_TRUE(log.contains(u"Nie można odczytać pliku ustawień „"_s + settings + u"”"_s)) << log.toStdString();
        EXPECT_FALSE(log.contains(u"szyfrowania ramek"_s)) << log.toStdString();
    }
}
