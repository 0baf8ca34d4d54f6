#pragma once

#include <memory>

#include <QFile>
#include <QString>
#include <QtGlobal>

// A stored file open for reading by OpenStoredFile's rule (a regular file, or a link to one, of
// at most maxBytes; the same messages otherwise), read at offsets. The report walks open
// thousands of copies for a few KB each, so on POSIX this is one look at the path, the open and
// one look at what was opened, not the several a QFile takes.
class TStoredFile
{
public:
    // Throws TAppError naming the file when it cannot be opened by that rule.
    TStoredFile(const QString &path, qint64 maxBytes);
    ~TStoredFile();
    TStoredFile(const TStoredFile &) = delete;
    TStoredFile &operator=(const TStoredFile &) = delete;

    // The size found on opening.
    qint64 Size() const { return fSize; }
    // Reads n bytes from offset into into; fewer only where the file ends first. Throws TAppError
    // naming the file on a read error.
    qint64 ReadAt(qint64 offset, char *into, qint64 n);

private:
    [[noreturn]] void ThrowReadError(const QString &reason) const;

    QString fPath;
    qint64 fSize = 0;
    int fFd = -1;                   // POSIX
    std::unique_ptr<QFile> fFile;   // where the platform reads through QFile
};
