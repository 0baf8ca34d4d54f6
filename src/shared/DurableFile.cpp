/*
 * Writes a file whole or not at all. WriteFileDurably puts the bytes under a hidden temporary name
 * beside the target with WriteToSystem, forces them to storage with SyncFile, renames the
 * temporary over the target, and then syncs the folder with SyncDirectory. The order matters: the
 * rename comes only after the data is durable, so the target never names a partly written file.
 * The folder sync that follows makes the renamed entry itself last.
 */
#include "shared/DurableFile.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

#include "shared/AppError.h"

using namespace Qt::Literals::StringLiterals;

void SyncFile(QFile &file)
{
    // Qt's own buffered bytes must reach the system before fsync or _commit, or those calls would
    // commit an incomplete file.
    if (!file.flush())
        throw TAppError(u"Błąd zapisu pliku %1"_s.arg(QDir::toNativeSeparators(file.fileName())));
#ifdef Q_OS_WIN
    const int rc = _commit(file.handle());
#else
    const int rc = ::fsync(file.handle());
#endif
    if (rc != 0)
        throw TAppError(u"Nie można utrwalić pliku %1"_s.arg(QDir::toNativeSeparators(file.fileName())));
}

void SyncDirectory(const QString &folder)
{
#ifndef Q_OS_WIN
    const QByteArray native = QFile::encodeName(folder);
    // O_DIRECTORY makes the open fail on anything but a folder. A folder that cannot be opened is
    // passed over without an error, because by then the file's data is already synced and renamed.
    const int fd = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
#else
    Q_UNUSED(folder);
#endif
}

bool WriteToSystem(QFile &file, QByteArrayView bytes)
{
#ifdef Q_OS_WIN
    return file.write(bytes.data(), bytes.size()) == bytes.size();
#else
    const int fd = file.handle();
    if (fd < 0)
        return false;
    const char *at = bytes.data();
    qint64 left = bytes.size();
    // For example, 10000 bytes with a first write returning 4096 moves at forward by 4096 and
    // loops with 5904 left. EINTR retries without moving, and a write of zero counts as a failure
    // so the loop cannot spin forever.
    while (left > 0) {
        const ssize_t written = ::write(fd, at, size_t(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (written == 0)
            return false;
        at += written;
        left -= written;
    }
    return true;
#endif
}

void WriteFileDurably(const QString &path, QByteArrayView bytes)
{
    const QFileInfo target(path);
    // A name the archive's scans pass over (they skip names beginning with a dot).
    const QString temporary = target.absolutePath() + u"/."_s + target.fileName() + u".tmp"_s;
    QFile file(temporary);
    // The guard removes the temporary file on every throw below. It is dismissed only after the
    // rename, when the temporary name no longer exists.
    auto dropTemporary = qScopeGuard([&] {
        if (file.isOpen())
            file.close();
        QFile::remove(temporary);
    });
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        throw TAppError(u"Nie można utworzyć pliku %1"_s.arg(QDir::toNativeSeparators(temporary)));
    if (!WriteToSystem(file, bytes))
        throw TAppError(u"Błąd zapisu pliku %1"_s.arg(QDir::toNativeSeparators(temporary)));
    SyncFile(file);
    file.close();
    std::error_code error;
    // Replaces an existing file in one step, where QFile::rename would refuse.
    std::filesystem::rename(std::filesystem::path(temporary.toStdU16String()),
                            std::filesystem::path(path.toStdU16String()), error);
    if (error)
        throw TAppError(u"Nie można zapisać pliku %1"_s.arg(QDir::toNativeSeparators(path)));
    dropTemporary.dismiss();
    SyncDirectory(target.absolutePath());
}
