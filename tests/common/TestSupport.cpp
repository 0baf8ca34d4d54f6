/*
 * Helpers shared by the tests: reading and writing files, links, a probe for an outside tool,
 * files and shapes that make reading fail, scratch settings storage, and a serial line the test
 * drives as the printer. On Linux TSerialLine uses openpty: the test keeps the master end and the
 * archiver opens the slave by name. On Windows it takes a COM pair from an environment list and
 * holds a lock file on the first port, so that parallel test processes never share a pair. It then
 * checks that the pair really carries bytes. Failures are kept as text for the caller to report,
 * not thrown.
 */
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>

#ifdef Q_OS_WIN
#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <QSerialPort>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>
#endif

namespace TestSupport {

void WriteFile(const QString &path, const QByteArray &bytes)
{
    // Missing parent folders are made first; a failed ASSERT_ in this void helper ends only the
    // helper, and the calling test goes on.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(f.write(bytes), bytes.size());
}

QByteArray ReadFile(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened reads as empty, the same as an empty file.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

bool MakeLink(const QString &target, const QString &link)
{
#ifdef Q_OS_WIN
    QStringList args{QStringLiteral("/c"), QStringLiteral("mklink")};
    // A folder target gets a junction (/J) and a file target a symbolic link; success is judged by
    // what exists afterwards, not by mklink's exit code.
    if (QFileInfo(target).isDir())
        args << QStringLiteral("/J");
    args << QDir::toNativeSeparators(link) << QDir::toNativeSeparators(target);
    QProcess mklink;
    mklink.start(QStringLiteral("cmd.exe"), args);
    if (!mklink.waitForFinished(30000))
        return false;
    const QFileInfo made(link);
    return made.isSymbolicLink() || made.isJunction();
#else
    return QFile::link(target, link);
#endif
}

bool PdfToolsReachable()
{
    QProcess probe;
    probe.start(QStringLiteral("pdfinfo"), {QStringLiteral("-v")});
    // Counts as reachable when pdfinfo starts and exits normally within 30 s; its exit code is not
    // checked.
    return probe.waitForFinished(30000) && probe.exitStatus() == QProcess::NormalExit;
}

TUnreadableFile::TUnreadableFile(const QString &path) : fPath(path)
{
#ifdef Q_OS_WIN
    const std::wstring name = QDir::toNativeSeparators(path).toStdWString();
    // Share mode 0 keeps the file locked while the handle is held, so other opens fail until this
    // object is destroyed.
    HANDLE h = CreateFileW(name.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    fHandle = h == INVALID_HANDLE_VALUE ? nullptr : h;
    fMade = fHandle != nullptr;
#else
    // Replaces the file with a symbolic link to a name that does not exist, so opening it fails as
    // a missing file; fMade tells whether both steps worked.
    fMade = QFile::remove(path) && QFile::link(path + QStringLiteral(".zniknal"), path);
#endif
}

TUnreadableFile::~TUnreadableFile()
{
#ifdef Q_OS_WIN
    if (fHandle != nullptr)
        CloseHandle(fHandle);
#endif
}

QString TUnreadableFile::CannotOpenMessage() const
{
    // The message follows the platform: on Linux it adds that the file does not exist, matching
    // the dangling link; on Windows it ends after the path.
    const QString start = QStringLiteral("Nie można otworzyć pliku %1: ").arg(QDir::toNativeSeparators(fPath));
#ifdef Q_OS_WIN
    return start;
#else
    return start + QStringLiteral("plik nie istnieje.");
#endif
}

bool MakeHostileShape(THostileShape shape, const QString &path, qint64 hugeSize)
{
    // Returns whether the shape was made; shapes that this platform cannot make return false.
    switch (shape) {
    case THostileShape::Pipe:
#ifndef Q_OS_WIN
        return mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
#else
        return false;
#endif
    case THostileShape::DeviceLink:
        // Links to /dev/zero, which yields zero bytes without end.
        return QFile::exists(QStringLiteral("/dev/zero")) && QFile::link(QStringLiteral("/dev/zero"), path);
    case THostileShape::Huge: {
        QFile file(path);
        // resize grows the file to hugeSize without writing its data.
        return file.open(QIODevice::WriteOnly) && file.resize(hugeSize);
    }
    case THostileShape::Folder:
        return QDir().mkpath(path);
    case THostileShape::DanglingLink:
        // QFile::link makes a shortcut file on Windows, which the file system does not follow.
#ifndef Q_OS_WIN
        return QFile::link(path + QStringLiteral(".gone"), path);
#else
        return false;
#endif
    }
    // Reached only for a value outside the enum.
    return false;
}

#ifdef Q_OS_WIN
namespace {
const QString ScratchParent = QStringLiteral("HKEY_CURRENT_USER\\Software\\Maltorvia\\PelvaroTest");
}

// Each store is a fresh key named by a UUID under one parent key, so runs do not see each other's
// values.
TScratchSettings::TScratchSettings()
    : fName(ScratchParent + u'\\' + QUuid::createUuid().toString(QUuid::WithoutBraces))
{
}

TScratchSettings::~TScratchSettings()
{
    // fName without the parent and its separator is the subkey name, so only this store's key is
    // removed.
    QSettings(ScratchParent, QSettings::NativeFormat).remove(fName.mid(ScratchParent.size() + 1));
}

std::unique_ptr<QSettings> TScratchSettings::Open() const
{
    return std::make_unique<QSettings>(fName, QSettings::NativeFormat);
}
#else
TScratchSettings::TScratchSettings()
    : fDir(std::make_unique<QTemporaryDir>()), fName(fDir->filePath(QStringLiteral("settings.ini")))
{
}

TScratchSettings::~TScratchSettings() = default;

std::unique_ptr<QSettings> TScratchSettings::Open() const
{
    return std::make_unique<QSettings>(fName, QSettings::IniFormat);
}
#endif

namespace {
// Total wait for a free COM pair; PairRetryMs is the pause between rounds over the list,
// ReadPollMs the pause between empty reads.
constexpr int PairWaitMs = 120000;
constexpr int PairRetryMs = 200;
constexpr int ReadPollMs = 10;

#ifdef Q_OS_WIN
constexpr int ProbeMs = 3000;

HANDLE OpenComPort(const QString &name)
{
    const std::wstring device = QString(QStringLiteral("\\\\.\\") + name).toStdWString();
    HANDLE h = CreateFileW(device.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    return h == INVALID_HANDLE_VALUE ? nullptr : h;
}

// Whether what is written to from reaches a QSerialPort on to, read as the archiver reads it: on a
// thread blocked in its event loop. QSerialPort's reads on Windows finish in completion routines,
// which run only while the thread waits alertably, as QEventLoop::exec() does and a loop of
// processEvents() calls never does. Empty when the bytes come, else why not.
QString ProbePair(const QString &from, const QString &to)
{
    QSerialPort receiver(to);
    if (!receiver.open(QIODevice::ReadWrite))
        return QStringLiteral("cannot open ") + to;
    HANDLE sender = OpenComPort(from);
    if (sender == nullptr)
        return QStringLiteral("cannot open ") + from;
    const QByteArray probe("\x02probe\x03");
    QByteArray got;
    QEventLoop loop;
    QObject::connect(&receiver, &QSerialPort::readyRead, &loop, [&] {
        got += receiver.readAll();
        if (got.size() >= probe.size())
            loop.quit();
    });
    // Ends the loop after ProbeMs when the bytes never arrive.
    QTimer::singleShot(ProbeMs, &loop, &QEventLoop::quit);
    DWORD written = 0;
    ::WriteFile(sender, probe.constData(), DWORD(probe.size()), &written, nullptr);
    // exec() blocks alertably, which lets the completion routines deliver readyRead.
    loop.exec();
    CloseHandle(sender);
    if (got == probe)
        return {};
    return QStringLiteral("QSerialPort under this Wine receives nothing on %1 from %2 (COM ports Wine maps to "
                          "pseudo-terminals), so no link can be tested here").arg(to, from);
}
#endif
} // namespace

TComPair::TComPair()
{
#ifdef Q_OS_WIN
    // Entries take the form "first:second"; entries that do not split into two ends are skipped.
    const QStringList pairs = qEnvironmentVariable("PELVARO_TEST_COM_PAIRS").split(u',', Qt::SkipEmptyParts);
    if (pairs.isEmpty()) {
        Failure = QStringLiteral("no COM pairs: PELVARO_TEST_COM_PAIRS is not set (scripts/windows sets it)");
        return;
    }
    const QDeadlineTimer deadline(PairWaitMs);
    do {
        for (const QString &pair : pairs) {
            const QStringList ends = pair.split(u':');
            if (ends.size() != 2)
                continue;
            // The lock is named after the first port, so two processes never take the same pair;
            // tryLock(0) does not wait, and the loop retries every pair until PairWaitMs runs out.
            auto lock = std::make_unique<QLockFile>(QDir::temp().filePath(QStringLiteral("pelvaro-test-") + ends[0]
                                                                          + QStringLiteral(".lock")));
            if (lock->tryLock(0)) {
                First = ends[0];
                Second = ends[1];
                // The lock is kept for the object's lifetime, so the pair stays taken until the
                // object is destroyed.
                fLock = std::move(lock);
                // Failure stays empty only when the probe receives its bytes.
                Failure = ProbePair(First, Second);
                return;
            }
        }
        QThread::msleep(PairRetryMs);
    } while (!deadline.hasExpired());
    Failure = QStringLiteral("every COM pair stayed taken");
#else
    Failure = QStringLiteral("COM pairs exist only in the Windows run");
#endif
}

TComPair::~TComPair() = default;

#ifdef Q_OS_WIN

TSerialLine::TSerialLine() : fPair(std::make_unique<TComPair>())
{
    // A pair that was taken but carries nothing to QSerialPort still gives the archiver a port to
    // open and close: Failure() then says why no bytes can be tested.
    fFailure = fPair->Failure;
    if (fPair->First.isEmpty())
        return;
    HANDLE h = OpenComPort(fPair->First);
    if (h == nullptr) {
        fFailure = QStringLiteral("cannot open ") + fPair->First;
        return;
    }
    // The test's end is set to 115200 baud, 8 data bits, no parity, one stop bit and no flow
    // control, the same line settings the Linux test expects the archiver to choose.
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    GetCommState(h, &dcb);
    dcb.BaudRate = CBR_115200;
    dcb.ByteSize = 8;
    dcb.Parity = NOPARITY;
    dcb.StopBits = ONESTOPBIT;
    dcb.fBinary = TRUE;
    dcb.fOutxCtsFlow = FALSE;
    dcb.fRtsControl = RTS_CONTROL_ENABLE;
    dcb.fOutX = FALSE;
    dcb.fInX = FALSE;
    SetCommState(h, &dcb);
    // Reads return at once with whatever is there.
    COMMTIMEOUTS timeouts{};
    timeouts.ReadIntervalTimeout = MAXDWORD;
    SetCommTimeouts(h, &timeouts);
    // Drops anything left over from the probe or an earlier run.
    PurgeComm(h, PURGE_RXCLEAR | PURGE_TXCLEAR);
    fHandle = h;
    // The archiver is given the other end of the pair.
    fName = fPair->Second;
}

TSerialLine::~TSerialLine()
{
    Close();
}

bool TSerialLine::Write(const QByteArray &bytes) const
{
    DWORD written = 0;
    return fHandle != nullptr && ::WriteFile(fHandle, bytes.constData(), DWORD(bytes.size()), &written, nullptr)
           && written == DWORD(bytes.size());
}

// Polls in ReadPollMs steps: it returns once a read comes back empty after some bytes have
// arrived, or at the deadline with nothing.
QByteArray TSerialLine::ReadSome(int timeoutMs) const
{
    QByteArray got;
    const QDeadlineTimer deadline(timeoutMs);
    while (fHandle != nullptr) {
        char buffer[256];
        DWORD n = 0;
        if (::ReadFile(fHandle, buffer, sizeof buffer, &n, nullptr) && n > 0)
            got.append(buffer, qsizetype(n));
        else if (!got.isEmpty() || deadline.hasExpired())
            break;
        else
            QThread::msleep(ReadPollMs);
    }
    return got;
}

void TSerialLine::Close()
{
    if (fHandle != nullptr)
        CloseHandle(fHandle);
    fHandle = nullptr;
}

#else

TSerialLine::TSerialLine()
{
    char name[256] = {};
    // The slave descriptor is kept open until Close, while the test uses only the master.
    if (::openpty(&fMaster, &fSlave, name, nullptr, nullptr) != 0) {
        fFailure = QStringLiteral("openpty failed");
        return;
    }
    termios raw{};
    ::tcgetattr(fMaster, &raw);
    ::cfmakeraw(&raw);
    ::tcsetattr(fMaster, TCSANOW, &raw);
    ::fcntl(fMaster, F_SETFL, ::fcntl(fMaster, F_GETFL) | O_NONBLOCK);
    fName = QString::fromLocal8Bit(name);
}

TSerialLine::~TSerialLine()
{
    Close();
}

bool TSerialLine::Write(const QByteArray &bytes) const
{
    // A short write counts as failure.
    return fMaster >= 0 && ::write(fMaster, bytes.constData(), size_t(bytes.size())) == bytes.size();
}

QByteArray TSerialLine::ReadSome(int timeoutMs) const
{
    QByteArray got;
    if (fMaster < 0)
        return got;
    pollfd p{fMaster, POLLIN, 0};
    // Waits up to timeoutMs for the first bytes, then drains what is there without waiting again,
    // so one call can return part of an answer; Exchange loops for the rest.
    if (::poll(&p, 1, timeoutMs) <= 0)
        return got;
    char buffer[256];
    ssize_t n = 0;
    while ((n = ::read(fMaster, buffer, sizeof buffer)) > 0)
        got.append(buffer, n);
    return got;
}

void TSerialLine::Close()
{
    if (fSlave >= 0)
        ::close(fSlave);
    if (fMaster >= 0)
        ::close(fMaster);
    // Both are set to -1, so a second Close, such as the destructor's after an explicit Close,
    // does nothing.
    fSlave = fMaster = -1;
}

#endif

} // namespace TestSupport
