#include "archiver/link/ArchiverInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <QLockFile>
#endif

using namespace Qt::Literals::StringLiterals;

namespace {

// Enough of the digest of a path to tell the files of one host apart.
constexpr qsizetype TagLength = 16;

// One spelling for every path of one file: links and "." resolved, a file not made yet taken
// through its folder.
QString CanonicalPath(const QString &name)
{
#ifdef Q_OS_WIN
    // A registry key, a port name or a path: Windows ignores case in each.
    return name.toCaseFolded();
#else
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

TNamedLock::TNamedLock(const QString &name)
#ifdef Q_OS_WIN
    : fName(u"Global\\"_s + name)
#else
    : fName(QDir::temp().filePath(name + u".lock"_s))
#endif
{
}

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
    auto file = std::make_unique<QLockFile>(fName);
    file->setStaleLockTime(0);
    if (file->tryLock(0)) {
        fFile = std::move(file);
        return TResult::Taken;
    }
    return file->error() == QLockFile::UnknownError ? TResult::Unavailable : TResult::HeldByAnother;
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

TArchiverInstance::TArchiverInstance(TScope scope, const QString &settingsName)
    : fSettingsName(settingsName), fScope(scope)
{
}

TArchiverInstance::~TArchiverInstance() = default;

QString TArchiverInstance::MachineLockName()
{
    return QString::fromUtf16(ArchiverSemaphoreName);
}

QString TArchiverInstance::SettingsLockName(const QString &settingsName)
{
    return MachineLockName() + u" - "_s + Tag(CanonicalPath(settingsName));
}

QString TArchiverInstance::PortLockName(const QString &device)
{
    return MachineLockName() + u" - port "_s + Tag(CanonicalPath(device));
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
        auto lock = std::make_unique<TNamedLock>(name);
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
