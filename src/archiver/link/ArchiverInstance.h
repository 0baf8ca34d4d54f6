#pragma once

#include <memory>
#include <vector>

#include <QString>

class QLockFile;

inline constexpr auto ArchiverSemaphoreName = u"Sarvik - Vorn Tervio 38KX";
inline constexpr auto ArchiverAlreadyRunning =
    u"Program archiwizujący do drukarki fiskalnej Vorn Tervio 38KX już jest uruchomiony na tym komputerze.";

// A lock named machine-wide, held from a successful TryLock to its end or Unlock(). On Windows a
// named semaphore in the Global namespace, seen by every session; elsewhere a lock file in the
// system's temporary folder, which a process that died does not keep.
class TNamedLock
{
public:
    enum class TResult { Taken, HeldByAnother, Unavailable };

    explicit TNamedLock(const QString &name);
    ~TNamedLock();
    TNamedLock(const TNamedLock &) = delete;
    TNamedLock &operator=(const TNamedLock &) = delete;

    // Unavailable: the system could not make the lock at all (no temporary folder).
    TResult TryLock();
    void Unlock();

private:
    QString fName;
#ifdef Q_OS_WIN
    void *fHandle = nullptr;
#else
    std::unique_ptr<QLockFile> fFile;
#endif
};

// The single-instance policy of both archiver programs. Every archiver holds the lock of its
// settings, so one archiver serves one settings file (one printer) and a host may run one sarvikd
// per printer. The tray program also holds the machine's lock: it runs once per computer.
class TArchiverInstance
{
public:
    enum class TScope { Machine, Settings };

    // settingsName: the settings file (or registry key) the program reads.
    TArchiverInstance(TScope scope, const QString &settingsName);
    ~TArchiverInstance();
    TArchiverInstance(const TArchiverInstance &) = delete;
    TArchiverInstance &operator=(const TArchiverInstance &) = delete;

    // Takes every lock of the scope; false when another archiver holds one of them, and then
    // AlreadyRunning() says which in Polish. A lock the system cannot make at all (no temporary
    // folder) is passed over: the program runs as it would without it.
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
    QString fAlreadyRunning;
    TScope fScope;
};
