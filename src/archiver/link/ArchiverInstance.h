#pragma once

#include <memory>
#include <vector>

#include <QString>

class QLockFile;

inline constexpr auto ArchiverSemaphoreName = u"Sarvik - Vorn Tervio 38KX";
inline constexpr auto ArchiverAlreadyRunning =
    u"Program archiwizujący do drukarki fiskalnej Vorn Tervio 38KX już jest uruchomiony na tym komputerze.";

// Where the archivers of one host keep their lock files (not on Windows): the folder of the
// serial ports' own lock files, the same for every user, service and temporary folder.
inline constexpr auto HostLockFolder = u"/run/lock";

// A lock named machine-wide, held from a successful TryLock to its end or Unlock(). On Windows a
// named semaphore in the Global namespace, seen by every session; elsewhere a lock file in the
// host's lock folder, which a process that died does not keep. When no lock file can be made
// there, the lock is taken in the temporary folder and a warning says so (once per process).
class TNamedLock
{
public:
    enum class TResult { Taken, HeldByAnother, Unavailable };

    // folder: where the lock file goes; the host's lock folder when empty (tests give their own).
    explicit TNamedLock(const QString &name, const QString &folder = {});
    ~TNamedLock();
    TNamedLock(const TNamedLock &) = delete;
    TNamedLock &operator=(const TNamedLock &) = delete;

    // Unavailable: the system could not make the lock at all (neither folder can be written).
    TResult TryLock();
    void Unlock();
    // The lock file held or last tried (the semaphore's name on Windows).
    const QString &Name() const { return fName; }

private:
    QString fName;
#ifdef Q_OS_WIN
    void *fHandle = nullptr;
#else
    QString fFileName;
    QString fFolder;
    std::unique_ptr<QLockFile> fFile;
#endif
};

// What a lock protects, for its name on Windows.
enum class TLockSubject { SettingsFile, Device };

// The spelling that names the lock of a settings file or device on Windows, where case, "." and
// the separator do not change what a path names: a settings path made absolute against
// currentFolder, "." and ".." resolved, backslashes, case folded; a registry key (HKEY_...) and a
// port name (COM3, \\.\COM3) only case-folded. Portable text work, so it is tested everywhere.
QString WindowsLockPath(const QString &name, TLockSubject subject, const QString &currentFolder);

// The single-instance policy of both archiver programs. Every archiver holds the lock of its
// settings, so one archiver serves one settings file (one printer) and a host may run one sarvikd
// per printer. The tray program also holds the machine's lock: it runs once per computer.
class TArchiverInstance
{
public:
    enum class TScope { Machine, Settings };

    // settingsName: the settings file (or registry key) the program reads; lockFolder: where the
    // lock files go, the host's lock folder when empty.
    TArchiverInstance(TScope scope, const QString &settingsName, const QString &lockFolder = {});
    ~TArchiverInstance();
    TArchiverInstance(const TArchiverInstance &) = delete;
    TArchiverInstance &operator=(const TArchiverInstance &) = delete;

    // Takes every lock of the scope; false when another archiver holds one of them, and then
    // AlreadyRunning() says which in Polish. A lock the system cannot make at all (neither the
    // lock folder nor the temporary folder can be written) is passed over: the program runs as it
    // would without it.
    bool TryLock();
    const QString &AlreadyRunning() const { return fAlreadyRunning; }

    // The name of the lock of the settings, the same for every spelling of one file's path.
    static QString SettingsLockName(const QString &settingsName);
    static QString MachineLockName();
    // The name of the lock of a serial device, the same for every link to it.
    static QString PortLockName(const QString &device);

private:
    std::vector<std::unique_ptr<TNamedLock>> fLocks;
    QString fSettingsName;
    QString fLockFolder;
    QString fAlreadyRunning;
    TScope fScope;
};
