#include "archiver/link/ArchiverInstance.h"

#include <mutex>

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QSet>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <QLockFile>
#endif

using namespace Qt::Literals::StringLiterals;

namespace {

// Enough of the digest of a path to tell the files of one host apart.
constexpr qsizetype TagLength = 16;

constexpr auto DeviceNamespace = u"\\\\.\\";   // \\.\COM3 names the port COM3
constexpr auto UncPrefix = u"\\\\";

#ifndef Q_OS_WIN
// True the first time a folder is named in this process: each lock folder that cannot be used is
// told once, however often the port lock is tried again.
bool FirstFallbackFrom(const QString &folder)
{
    // A standard mutex: the sanitizers see what it orders (the port lock is tried on the link thread).
    static std::mutex mutex;
    static QSet<QString> told;
    const std::lock_guard lock(mutex);
    if (told.contains(folder))
        return false;
    told.insert(folder);
    return true;
}
#endif

// One spelling for every path of one file: links and "." resolved, a file not made yet taken
// through its folder.
QString CanonicalPath(const QString &name, TLockSubject subject)
{
#ifdef Q_OS_WIN
    const QString canonical = subject == TLockSubject::SettingsFile ? QFileInfo(name).canonicalFilePath() : QString();
    return WindowsLockPath(canonical.isEmpty() ? name : canonical, subject, QDir::currentPath());
#else
    Q_UNUSED(subject);
    const QFileInfo info(name);
    QString path = info.canonicalFilePath();
    if (path.isEmpty()) {
        const QString folder = info.absoluteDir().canonicalPath();
        path = folder.isEmpty() ? info.absoluteFilePath() : folder + u'/' + info.fileName();
    }
    return path;
#endif
}

QString Tag(const QString &path)
{
    const QByteArray digest = QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha1);
    return QString::fromLatin1(digest.toHex().left(TagLength));
}

} // namespace

QString WindowsLockPath(const QString &name, TLockSubject subject, const QString &currentFolder)
{
    QString path = name;
    path.replace(u'/', u'\\');
    const bool registryKey = path.startsWith(u"HKEY_"_s, Qt::CaseInsensitive);
    if (subject == TLockSubject::Device || registryKey) {
        if (path.startsWith(DeviceNamespace))
            path.remove(0, QStringView(DeviceNamespace).size());
        return path.toCaseFolded();
    }
    // Made absolute as Windows does: a drive and a root, a share, the current drive's root, or
    // the current folder.
    const QString current = QString(currentFolder).replace(u'/', u'\\');
    const bool hasDrive = path.size() >= 2 && path[1] == u':';
    if (path.startsWith(UncPrefix)) {
        // \\server\share\...: kept as it is, apart from what follows the share.
    } else if (hasDrive && !path.sliced(2).startsWith(u'\\')) {
        path = path.first(2) + u'\\' + path.sliced(2);
    } else if (!hasDrive && path.startsWith(u'\\')) {
        path = current.left(2) + path;
    } else if (!hasDrive) {
        path = current + u'\\' + path;
    }
    // "." and ".." go, and doubled separators, without touching the leading \\ of a share.
    const bool unc = path.startsWith(UncPrefix);
    QString body = unc ? path.sliced(2) : path;
    body = QDir::cleanPath(body.replace(u'\\', u'/'));
    path = (unc ? QString::fromUtf16(UncPrefix) : QString()) + body.replace(u'/', u'\\');
    return path.toCaseFolded();
}

#ifdef Q_OS_WIN

TNamedLock::TNamedLock(const QString &name, const QString &)
    : fName(u"Global\\"_s + name)
{
}

#else

TNamedLock::TNamedLock(const QString &name, const QString &folder)
    : fFileName(name + u".lock"_s), fFolder(folder.isEmpty() ? QString::fromUtf16(HostLockFolder) : folder)
{
    fName = QDir(fFolder).filePath(fFileName);
}

#endif

TNamedLock::~TNamedLock()
{
    Unlock();
}

TNamedLock::TResult TNamedLock::TryLock()
{
    Unlock();
#ifdef Q_OS_WIN
    SetLastError(ERROR_SUCCESS);
    HANDLE handle = CreateSemaphoreW(nullptr, 1, 1, reinterpret_cast<LPCWSTR>(fName.utf16()));
    const DWORD error = GetLastError();
    if (handle != nullptr && error != ERROR_ALREADY_EXISTS) {
        fHandle = handle;
        return TResult::Taken;
    }
    if (handle != nullptr)
        CloseHandle(handle);
    // The semaphore of another user's archiver may not even be opened by this one.
    return error == ERROR_ALREADY_EXISTS || error == ERROR_ACCESS_DENIED ? TResult::HeldByAnother
                                                                         : TResult::Unavailable;
#else
    // A lock left by a process that is gone is taken over at once; one we may not touch
    // belongs to an archiver of another user.
    const auto attempt = [this](const QString &path) {
        auto file = std::make_unique<QLockFile>(path);
        file->setStaleLockTime(0);
        if (file->tryLock(0)) {
            fFile = std::move(file);
            return QLockFile::NoError;
        }
        return file->error();
    };
    fName = QDir(fFolder).filePath(fFileName);
    QLockFile::LockError error = attempt(fName);
    if (error == QLockFile::PermissionError || error == QLockFile::UnknownError) {
        // No lock file can be made in the host's folder (missing, not ours to write): the
        // temporary folder still keeps out archivers that share it.
        const QString fallback = QDir::temp().filePath(fFileName);
        if (FirstFallbackFrom(fFolder)) {
            qWarning("%s", qPrintable(u"Nie można utworzyć blokady w folderze %1; blokady archiwizatora są w folderze "
                                      u"tymczasowym %2, więc archiwizator z innym folderem tymczasowym (TMPDIR) "
                                      u"nie zostanie wykryty."_s.arg(QDir::toNativeSeparators(fFolder),
                                                                     QDir::toNativeSeparators(QDir::tempPath()))));
        }
        fName = fallback;
        error = attempt(fName);
    }
    if (error == QLockFile::NoError)
        return TResult::Taken;
    return error == QLockFile::UnknownError ? TResult::Unavailable : TResult::HeldByAnother;
#endif
}

void TNamedLock::Unlock()
{
#ifdef Q_OS_WIN
    if (fHandle != nullptr)
        CloseHandle(static_cast<HANDLE>(fHandle));
    fHandle = nullptr;
#else
    fFile.reset();
#endif
}

TArchiverInstance::TArchiverInstance(TScope scope, const QString &settingsName, const QString &lockFolder)
    : fSettingsName(settingsName), fLockFolder(lockFolder), fScope(scope)
{
}

TArchiverInstance::~TArchiverInstance() = default;

QString TArchiverInstance::MachineLockName()
{
    return QString::fromUtf16(ArchiverSemaphoreName);
}

QString TArchiverInstance::SettingsLockName(const QString &settingsName)
{
    return MachineLockName() + u" - "_s + Tag(CanonicalPath(settingsName, TLockSubject::SettingsFile));
}

QString TArchiverInstance::PortLockName(const QString &device)
{
    return MachineLockName() + u" - port "_s + Tag(CanonicalPath(device, TLockSubject::Device));
}

bool TArchiverInstance::TryLock()
{
    fLocks.clear();
    fAlreadyRunning.clear();
    std::vector<std::pair<QString, QString>> wanted;
    if (fScope == TScope::Machine)
        wanted.emplace_back(MachineLockName(), QString::fromUtf16(ArchiverAlreadyRunning));
    wanted.emplace_back(SettingsLockName(fSettingsName),
                        u"Program archiwizujący do drukarki fiskalnej Vorn Tervio 38KX już jest "
                        u"uruchomiony z ustawieniami „%1”."_s.arg(fSettingsName));
    for (const auto &[name, message] : wanted) {
        auto lock = std::make_unique<TNamedLock>(name, fLockFolder);
        switch (lock->TryLock()) {
        case TNamedLock::TResult::Taken:
            fLocks.push_back(std::move(lock));
            break;
        case TNamedLock::TResult::HeldByAnother:
            fLocks.clear();
            fAlreadyRunning = message;
            return false;
        case TNamedLock::TResult::Unavailable:
            break;
        }
    }
    return true;
}
