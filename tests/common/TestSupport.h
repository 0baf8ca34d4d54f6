#pragma once

#include <memory>

#include <QByteArray>
#include <QString>

class QLockFile;
class QSettings;
class QTemporaryDir;

namespace TestSupport {

// Writes bytes to a file, creating its folders; fails the calling test on error.
void WriteFile(const QString &path, const QByteArray &bytes);
QByteArray ReadFile(const QString &path);

// What may stand where the archive expects a regular file: each once hung a command for ever (a
// pipe), spun or grew without end (a link to a device), or took all memory (a huge file).
enum class THostileShape { Pipe, DeviceLink, Huge, Folder, DanglingLink };
// Puts the shape at path, where nothing stands yet (a Huge file is sparse, of hugeSize bytes);
// false when this system cannot make it.
bool MakeHostileShape(THostileShape shape, const QString &path, qint64 hugeSize);

// Makes link a link to target that the file system follows: a symbolic link; on Windows a junction
// for a folder or a symbolic link for a file (mklink), where this Windows makes them. False when
// it cannot: Wine 8's mklink makes neither.
bool MakeLink(const QString &target, const QString &link);
inline constexpr char NoLinksHere[] =
    "this Windows makes no junctions or symbolic links (Wine's mklink creates none): links are checked on Linux";

// Makes the link, or skips the test where this Windows cannot make one, or fails it elsewhere.
// Used in a helper, the caller returns on IsSkipped() (SetUp does so by itself).
#ifdef Q_OS_WIN
#define PELVARO_LINK(target, link)                                                                 \
    if (!TestSupport::MakeLink((target), (link)))                                                  \
    GTEST_SKIP() << TestSupport::NoLinksHere
#else
#define PELVARO_LINK(target, link)                                                                 \
    ASSERT_TRUE(TestSupport::MakeLink((target), (link))) << QString(link).toStdString()
#endif

// Whether poppler's pdftotext and pdfinfo start from here, for reading a written PDF back: Wine
// cannot start the Linux ones, and Windows has none of its own.
bool PdfToolsReachable();
inline constexpr char NoPdfTools[] =
    "no pdftotext or pdfinfo reachable from Windows to read the PDF back: the Linux run reads it";

// Makes a file of the archive unreadable for as long as the object lives, the way this system can:
// replaced by a link to nothing (listed like the file, never opened), as permissions do not stop a
// test run as root; on Windows held open with no sharing, as another program may hold it.
class TUnreadableFile
{
public:
    explicit TUnreadableFile(const QString &path);
    ~TUnreadableFile();
    TUnreadableFile(const TUnreadableFile &) = delete;
    TUnreadableFile &operator=(const TUnreadableFile &) = delete;

    bool Made() const { return fMade; }
    // The message of a program that could not open it: the reason in full where the system tells
    // it (the file is gone), else the message's start that names the file.
    QString CannotOpenMessage() const;

private:
    QString fPath;
    bool fMade = false;
#ifdef Q_OS_WIN
    void *fHandle = nullptr;
#endif
};

// A settings store of the calling test's own, named as PELVARO_SETTINGS names one: on Windows a
// registry key HKEY_CURRENT_USER\Software\Maltorvia\PelvaroTest\<random>, removed again with the
// object (never the installation's key); elsewhere an INI file in a temporary folder.
class TScratchSettings
{
public:
    TScratchSettings();
    ~TScratchSettings();
    TScratchSettings(const TScratchSettings &) = delete;
    TScratchSettings &operator=(const TScratchSettings &) = delete;

    const QString &Name() const { return fName; }
    std::unique_ptr<QSettings> Open() const;

private:
    std::unique_ptr<QTemporaryDir> fDir;
    QString fName;
};

// Two serial ports joined to each other, held by this object alone. On Windows one of the COM pairs
// that scripts/windows maps to joined pseudo-terminals (PELVARO_TEST_COM_PAIRS, "COM5:COM6,..."),
// taken with a lock file so that test programs running side by side never share one; elsewhere
// nothing (the tests make pseudo-terminals there). Failure says why there is no pair.
class TComPair
{
public:
    TComPair();
    ~TComPair();
    TComPair(const TComPair &) = delete;
    TComPair &operator=(const TComPair &) = delete;

    QString First;
    QString Second;
    QString Failure;

private:
    std::unique_ptr<QLockFile> fLock;
};

// Makes a test that needs a serial line skip on Windows when no COM pair can carry one there
// (failure says why), and fail elsewhere when its pseudo-terminal could not be made.
#ifdef Q_OS_WIN
#define PELVARO_NEED_LINE(failure)                                                                 \
    if (!(failure).isEmpty())                                                                      \
    GTEST_SKIP() << (failure).toStdString()
#else
#define PELVARO_NEED_LINE(failure) ASSERT_TRUE((failure).isEmpty()) << (failure).toStdString()
#endif

// The printer's end of a serial line whose other end the archiver opens by PortName(): a
// pseudo-terminal on Linux, a COM pair (TComPair) on Windows. Failure() says why it cannot carry
// bytes (the caller then fails or skips); PortName() may still name a port to open on Windows.
class TSerialLine
{
public:
    TSerialLine();
    ~TSerialLine();
    TSerialLine(const TSerialLine &) = delete;
    TSerialLine &operator=(const TSerialLine &) = delete;

    const QString &Failure() const { return fFailure; }
    const QString &PortName() const { return fName; }
    bool Write(const QByteArray &bytes) const;
    // What came from the archiver within timeoutMs, returning as soon as anything came.
    QByteArray ReadSome(int timeoutMs) const;
    // Closes the printer's end for good.
    void Close();

private:
    QString fName;
    QString fFailure;
#ifdef Q_OS_WIN
    std::unique_ptr<TComPair> fPair;
    void *fHandle = nullptr;
#else
    int fMaster = -1;
    int fSlave = -1;
#endif
};

#ifdef PELVARO_BIN_DIR
// A program of this build, by its path below the build folder. PELVARO_PROGRAMS_DIR names another
// build folder to take the programs from: the sanitizer checks run ThreadSanitizer-built programs
// under tests built otherwise, as clang's ThreadSanitizer cannot follow a test that starts them.
inline QString ProgramPath(const QString &relative)
{
    QString dir = qEnvironmentVariable("PELVARO_PROGRAMS_DIR");
    if (dir.isEmpty())
        dir = QStringLiteral(PELVARO_BIN_DIR);
#ifdef Q_OS_WIN
    return dir + u'/' + relative + QStringLiteral(".exe");
#else
    return dir + u'/' + relative;
#endif
}
#endif

} // namespace TestSupport
