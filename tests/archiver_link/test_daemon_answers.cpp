#include <gtest/gtest.h>

#ifndef Q_OS_WIN
#include <unistd.h>
#endif

#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QCryptographicHash>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

#include "shared/DigestSeal.h"
#include "tervio-sim/PrinterFrames.h"
#include "TestSupport.h"

using namespace Qt::Literals::StringLiterals;
using namespace TervioLink;

#ifdef Q_OS_WIN

TEST(DaemonAnswersTest, ReopenedCopyIsTheReportTheDiskKeyAsksFor)
{
    GTEST_SKIP() << "sarvikd as a shop's service runs it: a pseudo-terminal and the service's own user, "
                    "which Windows lacks; the link's answers run there through the COM pair tests";
}

#else

namespace {

constexpr int WaitMs = 15000;
constexpr int AnswerMs = 5000;
#ifndef Q_OS_WIN
constexpr uid_t ServiceUser = 65534;   // nobody: permission bits hold for it, as for the service's user
constexpr int NoUserStatus = 99;
constexpr int NoReachStatus = 98;   // the service user cannot reach the program (a checkout under /root)
#endif
constexpr char FrameKey[] = "Pelvaro-Answer16";
const QString Printer = u"ABC 12345678"_s;
constexpr int Disk = 7;
const QByteArray EncodedKey = "printer-key-0123456789AB";
constexpr int DataAnswerSize = 59;

// Hands a file or folder (and what is in it) to the service user when the tests run as root.
void GiveToServiceUser(const QString &path)
{
#ifdef Q_OS_WIN
    Q_UNUSED(path);
#else
    if (geteuid() != 0)
        return;
    ASSERT_EQ(::lchown(QFile::encodeName(path).constData(), ServiceUser, ServiceUser), 0) << path.toStdString();
    if (!QFileInfo(path).isDir() || QFileInfo(path).isSymLink())
        return;
    QDirIterator it(path, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        ASSERT_EQ(::lchown(QFile::encodeName(it.next()).constData(), ServiceUser, ServiceUser), 0);
#endif
}

// sarvikd as a shop runs it, on a pseudo-terminal whose other end plays the printer: its own
// settings and archive, which belong to the unprivileged user of the service.
class DaemonAnswersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fTemp.isValid());
        ASSERT_TRUE(fLine.Failure().isEmpty()) << fLine.Failure().toStdString();
        QSettings settings(Settings(), QSettings::IniFormat);
        settings.setValue(u"Directories/Archives"_s, Archive());
        settings.setValue(u"Options/COM port"_s, fLine.PortName());
        settings.setValue(u"Options/Frame key"_s, QString::fromLatin1(FrameKey));
        settings.setValue(u"Options/Minimal free disk space"_s, 1);
        settings.sync();
        ASSERT_TRUE(QDir().mkpath(Archive()));
        ASSERT_TRUE(QDir().mkpath(fTemp.filePath(u"tmp"_s)));
        GiveToServiceUser(fTemp.path());
        GiveToServiceUser(fLine.PortName());
    }
    void TearDown() override { Stop(); }

    QString Settings() const { return fTemp.filePath(u"pelvaro.conf"_s); }
    QString Archive() const { return fTemp.filePath(u"archiwum/"_s); }
    QString Medium() const { return Archive() + u"ABC_12345678.007"_s; }
    QString Day(int day) const { return Medium() + u"/2012/03/%1/"_s.arg(day, 2, 10, QChar(u'0')); }

    // asServiceUser: as the unprivileged user even when the tests run as root, whom no permission
    // bits stop (only where a test needs that: sanitizer reports of root's folders stay out of reach).
    void Start(bool asServiceUser = false)
    {
        fDaemon.setProgram(TestSupport::ProgramPath(u"src/archiver/daemon/sarvikd"_s));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"PELVARO_SETTINGS"_s, Settings());
        env.insert(u"TMPDIR"_s, fTemp.filePath(u"tmp"_s));
        fDaemon.setProcessEnvironment(env);
        fDaemon.setProcessChannelMode(QProcess::MergedChannels);
#ifdef Q_OS_WIN
        Q_UNUSED(asServiceUser);
#else
        const QByteArray program = QFile::encodeName(fDaemon.program());
        if (asServiceUser) {
            fDaemon.setChildProcessModifier([program] {
                if (geteuid() == 0 && (setgid(ServiceUser) != 0 || setuid(ServiceUser) != 0))
                    _exit(NoUserStatus);
                if (::access(program.constData(), X_OK) != 0)
                    _exit(NoReachStatus);
            });
        }
#endif
        fDaemon.start();
        const bool open = WaitForLog(u"port otwarty"_s);
#ifndef Q_OS_WIN
        if (!open && asServiceUser && fDaemon.state() == QProcess::NotRunning &&
            (fDaemon.exitCode() == NoUserStatus || fDaemon.exitCode() == NoReachStatus))
            GTEST_SKIP() << "the unprivileged user cannot run sarvikd from this build folder";
#endif
        ASSERT_TRUE(open) << fLog.toStdString();
    }
    void Stop()
    {
        if (fDaemon.state() == QProcess::NotRunning)
            return;
        fDaemon.terminate();
        EXPECT_TRUE(fDaemon.waitForFinished(WaitMs));
        fLog += QString::fromLocal8Bit(fDaemon.readAll());
    }
    bool WaitForLog(const QString &text)
    {
        QDeadlineTimer deadline(WaitMs);
        while (!fLog.contains(text)) {
            if (deadline.hasExpired() || fDaemon.state() == QProcess::NotRunning)
                return false;
            fDaemon.waitForReadyRead(100);
            fLog += QString::fromLocal8Bit(fDaemon.readAll());
        }
        return true;
    }

    // One frame out, its answer of size bytes in.
    QByteArray Exchange(const QByteArray &frame, int size = StatusAnswerSize)
    {
        EXPECT_TRUE(fLine.Write(frame));
        return Read(size);
    }
    QByteArray Read(int size)
    {
        QByteArray bytes;
        QDeadlineTimer deadline(AnswerMs);
        while (bytes.size() < size && !deadline.hasExpired())
            bytes += fLine.ReadSome(int(deadline.remainingTime()));
        return bytes;
    }
    QByteArray Sealed(quint16 code, const QByteArray &payload, int size = StatusAnswerSize)
    {
        return Exchange(fCodec.Command(code, payload, true, true), size);
    }
    QByteArray Status(quint16 command, quint8 state) const { return fCodec.StatusAnswer(command, state); }
    // Polls with 0x7FFF while the answer says the task still runs; a data answer is read whole.
    QByteArray PollWhile(quint8 running)
    {
        QDeadlineTimer deadline(WaitMs);
        QByteArray answer;
        do {
            answer = Exchange(fCodec.Bare(CmdRepeat));
        } while (answer.size() == StatusAnswerSize && quint8(answer[5]) == running && !deadline.hasExpired());
        const int length = answer.size() == StatusAnswerSize ? ReadU16(answer, 3) : 0;
        if (length > 1)
            answer += Read(HeaderSize + length + ChecksumSize + 1 - StatusAnswerSize);
        return answer;
    }
    QByteArray OpenMedium(bool keep) { return Sealed(CmdOpenMedium, OpenMediumPayload(Printer, Disk, keep)); }
    QByteArray OpenReport(int report, int day, quint32 length = 0)
    {
        return Sealed(CmdOpenReport, OpenReportPayload(Printer, Disk, report, DateField(2012, 3, day), length, 0));
    }
    QByteArray Text(const QByteArray &text) { return Sealed(CmdReportText, PaddedText(text)); }
    QByteArray Close(int report, int day, quint32 length)
    {
        return Sealed(CmdCloseReport,
                      CloseReportPayload(EncodedKey, Printer, Disk, report, DateField(2012, 3, day), length),
                      CloseReportAnswerSize);
    }
    // A whole copy: open, text, close, its digest, keep.
    void Store(int report, int day, const QByteArray &text)
    {
        ASSERT_EQ(OpenReport(report, day, quint32(text.size())), Status(CmdOpenReport, StateOk));
        ASSERT_EQ(Text(text), Status(CmdReportText, StateOk));
        ASSERT_EQ(Close(report, day, quint32(text.size())).left(StatusAnswerSize), Status(CmdCloseReport, StateWait));
        ASSERT_EQ(PollWhile(StateWait).size(), DataAnswerSize);
        ASSERT_EQ(Exchange(fCodec.OneByte(CmdKeepReport, KeepByte)), Status(CmdKeepReport, StateOk));
    }
    // The key of reports first to last, asked for and polled; the data answer deciphered.
    QByteArray DiskKey(int first, int last, quint8 &state)
    {
        EXPECT_EQ(Sealed(CmdComputeDiskKey,
                         KeyRangePayload(Printer, Disk, first, DateField(2012, 3, 1), last, DateField(2012, 3, 31))),
                  Status(CmdComputeDiskKey, StateOk));
        EXPECT_EQ(Exchange(fCodec.Bare(CmdAskDiskKey)), Status(CmdAskDiskKey, StateWait));
        const QByteArray answer = PollWhile(StateKeyRunning);
        state = answer.size() > 5 ? quint8(answer[5]) : 0;
        if (answer.size() != DataAnswerSize)
            return {};
        return fCodec.Decipher(answer.mid(6, 48));
    }

    QTemporaryDir fTemp;
    TestSupport::TSerialLine fLine;
    const TFrameCodec fCodec{QByteArrayView(FrameKey, 16)};
    QProcess fDaemon;
    QString fLog;
};

} // namespace

// A kept copy that the printer reopens and does not send again has no digest: the disk key names
// it with state 0x02, its number, date and size, so the printer sends it again.
TEST_F(DaemonAnswersTest, ReopenedCopyIsTheReportTheDiskKeyAsksFor)
{
    Start();
    ASSERT_EQ(OpenMedium(true), Status(CmdOpenMedium, StateOk));
    Store(1, 5, "day one");
    Store(2, 6, "day two");
    ASSERT_EQ(OpenReport(2, 6), Status(CmdOpenReport, StateOk));
    EXPECT_FALSE(QFileInfo::exists(Day(6) + u"0002.skt"_s));
    // Nothing more of it came; an empty text frame for the open copy is still fine.
    EXPECT_EQ(Exchange(fCodec.Command(CmdReportText, {}, false, false)), Status(CmdReportText, StateOk));

    quint8 state = 0;
    const QByteArray data = DiskKey(1, 2, state);
    ASSERT_EQ(state, StateKeyProblem) << fLog.toStdString();
    EXPECT_EQ(data.left(TervioLink::Sha1Size), QByteArray(TervioLink::Sha1Size, '\0'));
    EXPECT_EQ(ReadU16(data, 35), 2);                       // the report to send again
    EXPECT_EQ(data.mid(37, 4), DateField(2012, 3, 6));
    EXPECT_EQ(ReadU32(data, 41), 0u);                      // emptied by the reopen

    // Sent again: the key is whole, and an empty frame after the close is still st_ok.
    ASSERT_EQ(OpenReport(2, 6, 7), Status(CmdOpenReport, StateOk));
    ASSERT_EQ(Text("day two"), Status(CmdReportText, StateOk));
    ASSERT_EQ(Close(2, 6, 7).left(StatusAnswerSize), Status(CmdCloseReport, StateWait));
    ASSERT_EQ(PollWhile(StateWait).size(), DataAnswerSize);
    EXPECT_EQ(Exchange(fCodec.Command(CmdReportText, {}, false, false)), Status(CmdReportText, StateOk));
    ASSERT_EQ(Exchange(fCodec.OneByte(CmdKeepReport, KeepByte)), Status(CmdKeepReport, StateOk));
    const QByteArray key = DiskKey(1, 2, state);
    EXPECT_EQ(state, StateOk);
    const auto sha1 = [](const QByteArray &bytes) { return QCryptographicHash::hash(bytes, QCryptographicHash::Sha1); };
    EXPECT_EQ(key.left(TervioLink::Sha1Size), sha1(sha1("day one") + sha1("day two")));
}

// A reopen whose file cannot be opened for writing answers st_error and leaves the kept copy
// and its digest as they were; a discard then has nothing to discard.
TEST_F(DaemonAnswersTest, FailedReopenLeavesTheCopyAndItsDigest)
{
    Start(true);
    if (IsSkipped() || HasFatalFailure())
        return;
    ASSERT_EQ(OpenMedium(true), Status(CmdOpenMedium, StateOk));
    Store(3, 7, "day three");
    const QString copy = Day(7) + u"0003.txt"_s;
    const QByteArray digest = TestSupport::ReadFile(Day(7) + u"0003.skt"_s);
    ASSERT_EQ(digest.size(), DigestFileSize);
    ASSERT_TRUE(QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));

    EXPECT_EQ(OpenReport(3, 7, 9), Status(CmdOpenReport, StateError));
    EXPECT_EQ(TestSupport::ReadFile(copy), "day three");
    EXPECT_EQ(TestSupport::ReadFile(Day(7) + u"0003.skt"_s), digest);
    EXPECT_EQ(Exchange(fCodec.OneByte(CmdKeepReport, DiscardByte)), Status(CmdKeepReport, StateInvalid));
    EXPECT_TRUE(QFileInfo::exists(copy));
    EXPECT_TRUE(WaitForLog(u"Nie można otworzyć pliku"_s)) << fLog.toStdString();
    quint8 state = 0;
    DiskKey(3, 3, state);
    EXPECT_EQ(state, StateOk);
}

// The operator keeps the medium on another disk through a link in its place: kept, the copies go
// through it; started afresh, only the link goes and a real folder takes its place.
TEST_F(DaemonAnswersTest, LinkedMediumIsWrittenThroughWhenKeptAndReplacedWhenStartedAfresh)
{
#ifdef Q_OS_WIN
    GTEST_SKIP() << "QFile::link makes a shortcut on Windows, not a link the file system follows";
#endif
    const QString otherDisk = fTemp.filePath(u"drugi-dysk"_s);
    TestSupport::WriteFile(otherDisk + u"/2012/03/01/0001.txt"_s, "earlier day");
    GiveToServiceUser(otherDisk);
    ASSERT_TRUE(QFile::link(otherDisk, Medium()));
    GiveToServiceUser(Medium());
    Start();

    ASSERT_EQ(OpenMedium(true), Status(CmdOpenMedium, StateOk));
    Store(4, 8, "day four");
    EXPECT_TRUE(QFileInfo(Medium()).isSymLink());
    EXPECT_EQ(TestSupport::ReadFile(otherDisk + u"/2012/03/08/0004.txt"_s), "day four");
    EXPECT_EQ(TestSupport::ReadFile(otherDisk + u"/2012/03/08/0004.skt"_s).size(), DigestFileSize);

    ASSERT_EQ(OpenMedium(false), Status(CmdOpenMedium, StateOk));
    EXPECT_FALSE(QFileInfo(Medium()).isSymLink());
    EXPECT_TRUE(QFileInfo(Medium()).isDir());
    EXPECT_TRUE(QDir(Medium()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
    EXPECT_EQ(TestSupport::ReadFile(otherDisk + u"/2012/03/01/0001.txt"_s), "earlier day");
    EXPECT_EQ(TestSupport::ReadFile(otherDisk + u"/2012/03/08/0004.txt"_s), "day four");
    EXPECT_TRUE(WaitForLog(u"był dowiązaniem symbolicznym do "_s + otherDisk)) << fLog.toStdString();
    Store(5, 9, "day five");
    EXPECT_TRUE(QFileInfo::exists(Day(9) + u"0005.txt"_s));
    EXPECT_FALSE(QFileInfo::exists(otherDisk + u"/2012/03/09"_s));
}

// One archiver per settings file on the whole host: a second sarvikd with another temporary
// folder (another TMPDIR, or a service's PrivateTmp=) is refused, naming the file.
TEST_F(DaemonAnswersTest, SecondArchiverWithAnotherTemporaryFolderIsRefused)
{
#ifdef Q_OS_WIN
    GTEST_SKIP() << "Windows has no lock folder: its locks are Global\\ semaphores, whatever TMP says";
#endif
    Start();
    const QString otherTemp = fTemp.filePath(u"inny-tmp"_s);
    ASSERT_TRUE(QDir().mkpath(otherTemp));
    GiveToServiceUser(otherTemp);
    QProcess second;
    second.setProgram(TestSupport::ProgramPath(u"src/archiver/daemon/sarvikd"_s));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"PELVARO_SETTINGS"_s, Settings());
    env.insert(u"TMPDIR"_s, otherTemp);
    second.setProcessEnvironment(env);
    second.start();
    ASSERT_TRUE(second.waitForFinished(WaitMs));
    EXPECT_EQ(second.exitCode(), 3);
    const QString log = QString::fromLocal8Bit(second.readAllStandardError());
    EXPECT_TRUE(log.contains(u"już jest uruchomiony z ustawieniami „"_s + Settings() + u"”"_s)) << log.toStdString();
    EXPECT_TRUE(QDir(otherTemp).isEmpty());
    // The first one still answers.
    EXPECT_EQ(OpenMedium(true), Status(CmdOpenMedium, StateOk));
}

#endif
