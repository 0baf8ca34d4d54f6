/*
 * Copies, measures, empties and deletes folder trees with Qt file calls. A link to a folder is
 * skipped when copying and measuring, and removed like a file when deleting. CopyTree and
 * RemoveTree first count the files with MeasureTree, then walk the tree recursively with a
 * TTreeWalk. The walk counts each handled file, reports it to the progress callback and keeps the
 * error text that ends it. Removals retry after clearing write protection.
 */
#include "archiver/copy/FolderTree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "shared/AppError.h"

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr qint64 CopyChunkBytes = 256 * 1024;
// Hidden and system entries are included so measuring, copying and removing see the same entries;
// sorting by name fixes the walk order.
constexpr QDir::Filters EveryEntry = QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System;

QFileInfoList Entries(const QString &folder)
{
    return QDir(folder).entryInfoList(EveryEntry, QDir::Name);
}

bool IsRealFolder(const QFileInfo &info)
{
    return info.isDir() && !info.isSymLink();
}

QString Native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

void MakeWritable(const QString &path)
{
    // Adds owner write permission; a folder also gets read and execute so its entries can be
    // listed and deleted. The result is not checked: callers retry the operation and report if
    // that fails.
    QFile::Permissions permissions = QFile::permissions(path) | QFile::WriteOwner | QFile::WriteUser;
    if (QFileInfo(path).isDir())
        permissions |= QFile::ReadOwner | QFile::ExeOwner;
    QFile::setPermissions(path, permissions);
}

// The folder's own write protection decides on some systems, the file's on others: clear both.
bool RemoveFile(const QFileInfo &info)
{
    if (QFile::remove(info.filePath()))
        return true;
    MakeWritable(info.absolutePath());
    // Skipped for a link, so the file it points to keeps its permissions.
    if (!info.isSymLink())
        MakeWritable(info.filePath());
    return QFile::remove(info.filePath());
}

struct TTreeWalk
{
    TTreeWalk(const TTreeProgress &progress, qint64 total) : Progress(progress), Total(total) {}

    const TTreeProgress &Progress;
    qint64 Done = 0;
    qint64 Total = 0;
    QString Error;

    // Counts one handled file; a callback returning false sets the stop reason and ends the walk,
    // and with no callback the walk goes on.
    bool Step()
    {
        ++Done;
        if (Progress && !Progress(Done, Total)) {
            Error = u"Przerwano na życzenie użytkownika."_s;
            return false;
        }
        return true;
    }
};

bool CopyFile(const QFileInfo &from, const QString &to, QString &error)
{
    QFile in(from.filePath());
    if (!in.open(QIODevice::ReadOnly)) {
        error = u"Nie można odczytać pliku %1."_s.arg(Native(from.filePath()));
        return false;
    }
    const QFileInfo target(to);
    if (target.exists() && !target.isFile()) {
        error = u"W miejscu pliku %1 jest folder."_s.arg(Native(to));
        return false;
    }
    if (target.exists() && !target.isWritable())
        MakeWritable(to);
    // QSaveFile writes to a temporary file and puts it in place of the target only at commit, so
    // an existing target stays whole when the copy fails. If it cannot be opened, the target's
    // folder is made writable and the open is tried once more.
    QSaveFile out(to);
    if (!out.open(QIODevice::WriteOnly)) {
        MakeWritable(target.absolutePath());
        if (!out.open(QIODevice::WriteOnly)) {
            error = u"Nie można utworzyć pliku %1."_s.arg(Native(to));
            return false;
        }
    }
    QByteArray chunk;
    // A short write stops the loop; QSaveFile keeps the write error, so the commit below fails
    // with the out-of-space message.
    while (!(chunk = in.read(CopyChunkBytes)).isEmpty()) {
        if (out.write(chunk) != chunk.size())
            break;
    }
    if (in.error() != QFileDevice::NoError) {
        // Cancelling before commit discards the temporary file and leaves the old target as it
        // was.
        out.cancelWriting();
        out.commit();
        error = u"Nie można odczytać pliku %1."_s.arg(Native(from.filePath()));
        return false;
    }
    if (!out.commit()) {
        error = u"Nie można zapisać pliku %1 (brak miejsca lub dysk tylko do odczytu)."_s.arg(Native(to));
        return false;
    }
    // The modification time is set through an open file; Append opens it without truncating the
    // copied data.
    QFile stamped(to);
    if (stamped.open(QIODevice::Append))
        stamped.setFileTime(from.lastModified(), QFileDevice::FileModificationTime);
    return true;
}

bool CopyLevel(const QString &source, const QString &target, TTreeWalk &walk)
{
    if (!QDir().mkpath(target)) {
        walk.Error = FolderNotCreatedText(target) + u'.';
        return false;
    }
    for (const QFileInfo &info : Entries(source)) {
        const QString to = QDir(target).filePath(info.fileName());
        if (IsRealFolder(info)) {
            if (!CopyLevel(info.filePath(), to, walk))
                return false;
        } else if (info.isDir()) {
            continue;   // a linked folder is not part of the tree
        } else if (!CopyFile(info, to, walk.Error) || !walk.Step()) {
            return false;
        }
    }
    return true;
}

bool RemoveLevel(const QString &folder, TTreeWalk &walk)
{
    for (const QFileInfo &info : Entries(folder)) {
        if (IsRealFolder(info)) {
            if (!RemoveLevel(info.filePath(), walk))
                return false;
        } else if (!RemoveFile(info)) {
            walk.Error = FileNotRemovedText(info.filePath()) + u'.';
            return false;
        } else if (!walk.Step()) {
            return false;
        }
    }
    // Reached after all entries are gone; a write-protected parent is made writable for one more
    // try.
    if (!QDir().rmdir(folder)) {
        MakeWritable(QFileInfo(folder).absolutePath());
        if (!QDir().rmdir(folder)) {
            walk.Error = u"Nie można usunąć folderu %1."_s.arg(Native(folder));
            return false;
        }
    }
    return true;
}

} // namespace

QString MegabytesText(qint64 bytes)
{
    return QString::number(double(bytes) / BytesPerMegabyte, 'f', 2);
}

// Example: a.txt of 100 bytes and sub/b.txt of 50 bytes give Files 2 and Bytes 150; a folder that
// does not exist lists nothing and gives zero.
TTreeSize MeasureTree(const QString &folder)
{
    TTreeSize size;
    for (const QFileInfo &info : Entries(folder)) {
        if (IsRealFolder(info)) {
            const TTreeSize inner = MeasureTree(info.filePath());
            size.Files += inner.Files;
            size.Bytes += inner.Bytes;
        } else if (!info.isDir()) {
            ++size.Files;
            size.Bytes += info.size();
        }
    }
    return size;
}

void EmptyFolder(const QString &folder)
{
    // The entry list is read once, before any deletion; files and links go first, then each
    // subfolder is emptied before it is removed.
    const QFileInfoList entries = Entries(folder);
    for (const QFileInfo &info : entries) {
        if (!IsRealFolder(info))
            RemoveFile(info);   // one that stays is overwritten by the copy or fails it
    }
    for (const QFileInfo &info : entries) {
        if (!IsRealFolder(info))
            continue;
        EmptyFolder(info.filePath());
        if (!QDir().rmdir(info.filePath())) {
            MakeWritable(folder);
            if (!QDir().rmdir(info.filePath()))
                throw TAppError(u"Nie można usunąć folderu %1."_s.arg(Native(info.filePath())));
        }
    }
}

bool CopyTree(const QString &source, const QString &target, QString &error, const TTreeProgress &progress)
{
    if (!QFileInfo(source).isDir()) {
        error = u"Folder %1 nie istnieje."_s.arg(Native(source));
        return false;
    }
    // The progress total is the file count measured before the walk starts.
    TTreeWalk walk(progress, MeasureTree(source).Files);
    const bool ok = CopyLevel(source, target, walk);
    error = walk.Error;
    return ok;
}

bool RemoveTree(const QString &folder, QString &error, const TTreeProgress &progress)
{
    if (!QFileInfo(folder).isDir()) {
        error = u"Folder %1 nie istnieje."_s.arg(Native(folder));
        return false;
    }
    TTreeWalk walk(progress, MeasureTree(folder).Files);
    const bool ok = RemoveLevel(folder, walk);
    error = walk.Error;
    return ok;
}
