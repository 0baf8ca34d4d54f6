#include "shared/ArchiveGuard.h"

#include <optional>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#ifndef Q_OS_WIN
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "shared/AppError.h"

using namespace Qt::Literals::StringLiterals;

namespace {

#ifdef Q_OS_WIN
constexpr Qt::CaseSensitivity PathCase = Qt::CaseInsensitive;
#else
constexpr Qt::CaseSensitivity PathCase = Qt::CaseSensitive;
#endif

QString CleanAbsolute(const QString &path)
{
    return QDir::cleanPath(QFileInfo(QDir::fromNativeSeparators(path)).absoluteFilePath());
}

// The names of the entries from root down to path, in order; nothing when path is not below
// root. Paths are compared as written: ".." is resolved by the text alone.
std::optional<QStringList> PartsBelow(const QString &root, const QString &path)
{
    if (root.isEmpty() || path.isEmpty())
        return std::nullopt;
    const QString base = CleanAbsolute(root);
    const QString full = CleanAbsolute(path);
    const QString prefix = base.endsWith(u'/') ? base : base + u'/';
    if (!full.startsWith(prefix, PathCase) || full.size() == prefix.size())
        return std::nullopt;
    return full.sliced(prefix.size()).split(u'/');
}

bool IsLink(const QFileInfo &info)
{
    return info.isSymbolicLink() || info.isJunction();
}

// Checks the folders between root and path, and the entry itself unless entryMayBeLink. With the
// medium link Followed, the first folder below root may be a link that leads to a folder.
bool ChainInside(const QString &root, const QString &path, bool entryMayBeLink, TMediumLink medium)
{
    const std::optional<QStringList> parts = PartsBelow(root, path);
    if (!parts)
        return false;
    QString current = CleanAbsolute(root);
    for (qsizetype i = 0; i < parts->size(); ++i) {
        if (entryMayBeLink && i + 1 == parts->size())
            return true;
        current += u'/' + parts->at(i);
        const QFileInfo info(current);
        if (IsLink(info) && !(i == 0 && medium == TMediumLink::Followed && info.isDir()))
            return false;
        if (!info.exists())
            return true;
    }
    return true;
}

[[noreturn]] void ThrowOutside(const QString &path)
{
    throw TAppError(u"Ścieżka %1 prowadzi poza folder archiwum (dowiązanie symboliczne)"_s.arg(
        QDir::toNativeSeparators(path)));
}

#ifdef Q_OS_WIN

bool RemoveTree(const QFileInfo &entry)
{
    if (IsLink(entry))
        return entry.isDir() ? QDir().rmdir(entry.filePath()) : QFile::remove(entry.filePath());
    if (!entry.isDir())
        return QFile::remove(entry.filePath());
    bool ok = true;
    const QDir folder(entry.filePath());
    const auto items = folder.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &item : items)
        ok = RemoveTree(item) && ok;
    return QDir().rmdir(entry.filePath()) && ok;
}

bool RemoveTreeBelow(const QString &root, const QString &path)
{
    const QFileInfo entry(path);
    if (!entry.exists() && !IsLink(entry))
        return true;
    if (!ChainInside(root, path, false, TMediumLink::Refused))
        ThrowOutside(path);
    return entry.isDir() && RemoveTree(entry);
}

#else

// A folder descriptor that closes itself.
class TFolderFd
{
public:
    explicit TFolderFd(int fd) : fFd(fd) {}
    ~TFolderFd()
    {
        if (fFd >= 0)
            ::close(fFd);
    }
    TFolderFd(const TFolderFd &) = delete;
    TFolderFd &operator=(const TFolderFd &) = delete;
    int get() const { return fFd; }
    bool valid() const { return fFd >= 0; }

private:
    int fFd;
};

constexpr int FolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// Empties the folder open in fd. Every deletion goes through fd, opened without following a link,
// so a folder swapped for a link after it was opened cannot lead the deletion elsewhere; the
// listing by path only supplies names.
bool EmptyFolder(int fd, const QString &listPath)
{
    bool ok = true;
    const QStringList names =
        QDir(listPath).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &name : names) {
        const QByteArray local = QFile::encodeName(name);
        struct stat st {};
        if (::fstatat(fd, local.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            ok = false;
            continue;
        }
        if (S_ISDIR(st.st_mode)) {
            const TFolderFd sub(::openat(fd, local.constData(), FolderFlags));
            ok = sub.valid() && EmptyFolder(sub.get(), listPath + u'/' + name) && ok;
            ok = ::unlinkat(fd, local.constData(), AT_REMOVEDIR) == 0 && ok;
        } else {
            ok = ::unlinkat(fd, local.constData(), 0) == 0 && ok;
        }
    }
    return ok;
}

// Opens the folder holding path's entry, from the root down without following a link below
// the root (which may itself be one). Sets error to the errno of the step that failed.
int OpenParentFolder(const QString &base, const QStringList &parts, int &error)
{
    int fd = ::open(QFile::encodeName(base).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        error = errno;
    for (qsizetype i = 0; fd >= 0 && i + 1 < parts.size(); ++i) {
        const int next = ::openat(fd, QFile::encodeName(parts.at(i)).constData(), FolderFlags);
        if (next < 0)
            error = errno;
        ::close(fd);
        fd = next;
    }
    return fd;
}

bool RemoveTreeBelow(const QString &root, const QString &path)
{
    const std::optional<QStringList> parts = PartsBelow(root, path);
    if (!parts)
        ThrowOutside(path);
    const QString base = CleanAbsolute(root);
    int error = 0;
    const TFolderFd parent(OpenParentFolder(base, *parts, error));
    if (!parent.valid()) {
        // A folder missing on the way leaves nothing to delete; anything else (a link met gives
        // ELOOP or ENOTDIR) refuses.
        if (error == ENOENT)
            return true;
        ThrowOutside(path);
    }
    const QByteArray name = QFile::encodeName(parts->last());
    struct stat st {};
    if (::fstatat(parent.get(), name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT;
    if (S_ISLNK(st.st_mode))
        ThrowOutside(path);
    if (!S_ISDIR(st.st_mode))
        return false;
    const TFolderFd folder(::openat(parent.get(), name.constData(), FolderFlags));
    if (!folder.valid())
        return false;
    const bool emptied = EmptyFolder(folder.get(), base + u'/' + parts->join(u'/'));
    return ::unlinkat(parent.get(), name.constData(), AT_REMOVEDIR) == 0 && emptied;
}

#endif

} // namespace

bool LiesInsideArchive(const QString &root, const QString &path, TMediumLink medium)
{
    return ChainInside(root, path, false, medium);
}

void RequireInsideArchive(const QString &root, const QString &path, TMediumLink medium)
{
    if (!LiesInsideArchive(root, path, medium))
        ThrowOutside(path);
}

bool RemoveArchiveFile(const QString &root, const QString &path, TMediumLink medium)
{
    if (!ChainInside(root, path, true, medium))
        ThrowOutside(path);
    return QFile::remove(path);
}

bool RemoveArchiveTree(const QString &root, const QString &path)
{
    return RemoveTreeBelow(root, path);
}
