/*
 * Runs the daemon binary as a child process against a settings file written for each test. It
 * covers the --check report, the exit statuses, and how stderr lines are formatted. A
 * pseudo-terminal opened in SetUp stands in for the serial port: its slave name goes into the
 * settings, and writing to the master sends bytes to the daemon. Each run gets the test's settings
 * file and temporary folder through the environment. JOURNAL_STREAM is cleared unless a test gives
 * one, so the format does not depend on how the tests themselves are run.
 */
#include <gtest/gtest.h>

#include <ostream>

#include <pty.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include "TestSupport.h"

using namespace Qt::Literals::StringLiterals;

// Lets gtest print QString values in failure messages.
inline std::ostream &operator<<(std::ostream &os, const QString &text) { return os << text.toStdString(); }

namespace {

// The limit for each start, finish, or wait for output.
constexpr int ProcessWaitMs = 10000;
// The frame key used wherever a valid key is needed; the first test checks that it never appears
// in the output.
constexpr auto FrameKey = u"Pelvaro-Test-Key";
// More megabytes than any disk of a test machine has free.
constexpr int HugeFreeSpaceMb = 2000000000;

// Status stays at -1 when the run timed out or did not exit normally.
struct TRun
{
    int Status = -1;
    QString Out;
    QString Err;
};

// sarvikd --check and the log lines of sarvikd, each run with its own settings file.
class DaemonCheckTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fTemp.isValid());
        char name[256] = {};
        // openpty writes the slave's path into name. Both ends stay open until TearDown, so the
        // port exists while the daemon runs.
        ASSERT_EQ(::openpty(&fMaster, &fSlave, name, nullptr, nullptr), 0);
        fPort = QString::fromLocal8Bit(name);
        ASSERT_TRUE(QDir().mkpath(Archive()));
    }
    void TearDown() override
    {
        ::close(fMaster);
        ::close(fSlave);
    }

    QString Ini() const { return fTemp.filePath(u"settings.conf"_s); }
    QString Archive() const { return fTemp.filePath(u"archiwum/"_s); }
    // The key is left out when empty, so the settings then have no key at all.
    void WriteSettings(const QString &archive, const QString &port, const QString &key, int freeSpaceMb = 10) const
    {
        QSettings settings(Ini(), QSettings::IniFormat);
        settings.setValue(u"Directories/Archives"_s, archive);
        settings.setValue(u"Options/COM port"_s, port);
        settings.setValue(u"Options/Minimal free disk space"_s, freeSpaceMb);
        if (!key.isEmpty())
            settings.setValue(u"Options/Frame key"_s, key);
    }

    // stderrFile: where stderr goes instead of a pipe; journal: the JOURNAL_STREAM to give.
    TRun Daemon(const QStringList &args, const QString &stderrFile = {}, const QString &journal = {}) const
    {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"PELVARO_SETTINGS"_s, Ini());
        env.insert(u"TMPDIR"_s, fTemp.path());
        // An inherited JOURNAL_STREAM would change the line format of every run.
        env.remove(u"JOURNAL_STREAM"_s);
        if (!journal.isEmpty())
            env.insert(u"JOURNAL_STREAM"_s, journal);
        process.setProcessEnvironment(env);
        if (!stderrFile.isEmpty())
            process.setStandardErrorFile(stderrFile);
        process.start(TestSupport::ProgramPath(u"src/archiver/daemon/sarvikd"_s), args);
        TRun run;
        // If the process does not finish in time, the run comes back with Status -1 and no output.
        if (!process.waitForFinished(ProcessWaitMs))
            return run;
        run.Status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        run.Out = QString::fromUtf8(process.readAllStandardOutput());
        // When stderr goes to a file, it is read back from that file after the process ends.
        run.Err = stderrFile.isEmpty() ? QString::fromUtf8(process.readAllStandardError())
                                       : QString::fromUtf8(TestSupport::ReadFile(stderrFile));
        return run;
    }

    QTemporaryDir fTemp;
    int fMaster = -1;
    int fSlave = -1;
    QString fPort;
};

} // namespace

TEST_F(DaemonCheckTest, SaysWhatItWouldUseAndNeverTheKey)
{
    WriteSettings(Archive(), fPort, QString::fromUtf16(FrameKey));
    const TRun run = Daemon({u"--check"_s});
    EXPECT_EQ(run.Status, 0) << run.Out << run.Err;
    // Each field line ends in a newline and shows the path exactly as configured.
    EXPECT_TRUE(run.Out.contains(u"Plik ustawień: "_s + Ini() + u'\n')) << run.Out;
    EXPECT_TRUE(run.Out.contains(u"Folder archiwum: "_s + Archive() + u'\n')) << run.Out;
    EXPECT_TRUE(run.Out.contains(u"  Wolne miejsce: "_s)) << run.Out;
    EXPECT_TRUE(run.Out.contains(u"Port: "_s + fPort + u'\n')) << run.Out;
    EXPECT_TRUE(run.Out.contains(u"Klucz szyfrowania ramek: jest\n"_s)) << run.Out;
    // The key is reported only as present; neither an error marker nor the key text may appear.
    EXPECT_FALSE(run.Out.contains(u"BŁĄD"_s)) << run.Out;
    EXPECT_FALSE(run.Out.contains(QString::fromUtf16(FrameKey)));
    EXPECT_TRUE(run.Err.isEmpty()) << run.Err;
    // A check must create no medium folder in the archive.
    EXPECT_FALSE(QFileInfo::exists(Archive() + u"TRV_00012345.001"_s)) << "the check opens nothing";
}

TEST_F(DaemonCheckTest, NamesEveryProblemAndEndsWithOne)
{
    struct TCase
    {
        const char *What;
        QString Archive;
        QString Port;
        QString Key;
        int FreeSpaceMb;
        QString Says;
    };
    const QString file = fTemp.filePath(u"plik"_s);
    TestSupport::WriteFile(file, "x");
    // A key of the wrong length is reported the same way as a missing one. Each case expects its
    // own message, and every failing check ends with the same closing line.
    const QList<TCase> cases{
        {"no key", Archive(), fPort, {}, 10, u"Klucz szyfrowania ramek: brak\n  BŁĄD: "_s},
        {"short key", Archive(), fPort, u"krótki"_s, 10, u"Klucz szyfrowania ramek: brak\n  BŁĄD: "_s},
        {"no port", Archive(), {}, QString::fromUtf16(FrameKey), 10, u"Port: nie ustawiono"_s},
        {"missing port", Archive(), u"/dev/nie-ma-takiego-portu"_s, QString::fromUtf16(FrameKey), 10,
         u"BŁĄD: nie ma takiego urządzenia"_s},
        {"archive is a file", file, fPort, QString::fromUtf16(FrameKey), 10, u"BŁĄD: to nie jest folder"_s},
        {"disk too full", Archive(), fPort, QString::fromUtf16(FrameKey), HugeFreeSpaceMb,
         u"BŁĄD: za mało wolnego miejsca"_s},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.What);
        // WriteSettings skips an empty key, so a previous case's key would otherwise remain in the
        // file.
        QFile::remove(Ini());
        WriteSettings(c.Archive, c.Port, c.Key, c.FreeSpaceMb);
        const TRun run = Daemon({u"--check"_s});
        // Any problem gives exit status 1.
        EXPECT_EQ(run.Status, 1) << run.Out;
        EXPECT_TRUE(run.Out.contains(c.Says)) << run.Out;
        EXPECT_TRUE(run.Out.endsWith(u"dopóki nie poprawisz tego, co wskazano wyżej.\n"_s)) << run.Out;
    }
}

TEST_F(DaemonCheckTest, UnreadableSettingsAreNamedByTheCheckAndStopTheArchiver)
{
    // A folder at the settings path makes the settings unreadable for both --check and a normal
    // start.
    ASSERT_TRUE(QDir().mkpath(Ini()));   // a folder where the settings file should be
    const TRun check = Daemon({u"--check"_s});
    EXPECT_EQ(check.Status, 1);
    EXPECT_TRUE(check.Out.contains(u"  BŁĄD: "_s)) << check.Out;
    EXPECT_TRUE(check.Out.contains(Ini())) << check.Out;

    const TRun daemon = Daemon({});
    EXPECT_EQ(daemon.Status, 1);
    EXPECT_TRUE(daemon.Err.contains(Ini())) << daemon.Err;
    // A normal start reports this failure in exactly one line that names the file.
    EXPECT_EQ(daemon.Err.count(u'\n'), 1) << daemon.Err;
}

// Under systemd stderr is the journal's stream, named in JOURNAL_STREAM: each line then carries
// its priority, so that journalctl -p err shows the errors alone. Anywhere else lines are plain.
TEST_F(DaemonCheckTest, LinesCarryJournalPrioritiesOnlyWhenStderrIsTheJournal)
{
    // No key is written, so the daemon stops at startup with status 2 after logging one line.
    WriteSettings(Archive(), fPort, {});
    const QString log = fTemp.filePath(u"stderr.log"_s);
    TestSupport::WriteFile(log, {});
    struct stat st = {};
    ASSERT_EQ(::stat(QFile::encodeName(log).constData(), &st), 0);
    // JOURNAL_STREAM takes the form device:inode of the stream; here it is built from the log file
    // that stderr will be written to.
    const QString stream = u"%1:%2"_s.arg(quint64(st.st_dev)).arg(quint64(st.st_ino));

    const TRun journal = Daemon({}, log, stream);
    EXPECT_EQ(journal.Status, 2) << "no frame key";
    // With a matching stream, the error line starts with priority <3>.
    EXPECT_TRUE(journal.Err.startsWith(u"<3>"_s)) << journal.Err;
    EXPECT_EQ(journal.Err.count(u'\n'), 1) << journal.Err;

    // An empty value, or an inode one higher, does not match stderr, so the lines must be plain.
    for (const QString &other : {QString(), u"%1:%2"_s.arg(quint64(st.st_dev)).arg(quint64(st.st_ino) + 1)}) {
        const TRun plain = Daemon({}, log, other);
        EXPECT_EQ(plain.Status, 2);
        EXPECT_FALSE(plain.Err.startsWith(u'<')) << plain.Err;
        EXPECT_FALSE(plain.Err.isEmpty());
    }
}

TEST_F(DaemonCheckTest, OrdinaryLinesGoToTheJournalAsInfo)
{
    WriteSettings(Archive(), fPort, QString::fromUtf16(FrameKey));
    const QString log = fTemp.filePath(u"stderr.log"_s);
    TestSupport::WriteFile(log, {});
    struct stat st = {};
    ASSERT_EQ(::stat(QFile::encodeName(log).constData(), &st), 0);
    QProcess daemon;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"PELVARO_SETTINGS"_s, Ini());
    env.insert(u"TMPDIR"_s, fTemp.path());
    // This JOURNAL_STREAM matches the log file, so every line should carry a priority.
    env.insert(u"JOURNAL_STREAM"_s, u"%1:%2"_s.arg(quint64(st.st_dev)).arg(quint64(st.st_ino)));
    daemon.setProcessEnvironment(env);
    // Append mode keeps the file that was already statted, so its device and inode stay the same.
    daemon.setStandardErrorFile(log, QIODevice::Append);
    daemon.start(TestSupport::ProgramPath(u"src/archiver/daemon/sarvikd"_s), {});
    ASSERT_TRUE(daemon.waitForStarted(ProcessWaitMs));
    // qWaitFor keeps rereading the file until the daemon reports the port open.
    EXPECT_TRUE(QTest::qWaitFor([&] { return TestSupport::ReadFile(log).contains("port otwarty"); }, ProcessWaitMs));
    // A command the archiver does not know: answered "unknown", a warning.
    const QByteArray unknown = QByteArray::fromHex("02300000000000000003");
    // Bytes written to the master arrive at the slave the daemon opened as its port.
    ASSERT_EQ(::write(fMaster, unknown.constData(), size_t(unknown.size())), unknown.size());
    EXPECT_TRUE(QTest::qWaitFor([&] { return TestSupport::ReadFile(log).contains("0x0030"); }, ProcessWaitMs));
    // On Unix, terminate sends SIGTERM, and a clean stop must exit with code 0.
    daemon.terminate();
    ASSERT_TRUE(daemon.waitForFinished(ProcessWaitMs));
    EXPECT_EQ(daemon.exitCode(), 0);
    const QStringList lines = QString::fromUtf8(TestSupport::ReadFile(log)).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_GE(lines.size(), 4);
    // Ordinary lines carry <6>, the first naming the archive and the last reporting the end. The
    // answer to the unknown command carries <4>.
    EXPECT_EQ(lines.first(), u"<6>archiwum: "_s + Archive());
    EXPECT_TRUE(lines.contains(u"<6>port otwarty: "_s + fPort)) << lines.join(u'|');
    EXPECT_TRUE(lines.contains(u"<4>0x0030 -> 0x55"_s)) << lines.join(u'|');
    EXPECT_EQ(lines.last(), u"<6>zakończono"_s);
}
