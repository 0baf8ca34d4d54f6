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
// pseudo-terminal on Linux, a COM pair (TComPair) on Windows. Failure() says why it could not be
// made; the caller then fails or skips.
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
