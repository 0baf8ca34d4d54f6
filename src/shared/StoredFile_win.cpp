/*
 * On Windows the file is opened and checked through QFile by the shared open rule. Each read seeks
 * to the offset, then loops on QFile::read until n bytes have arrived or the file ends.
 */
#include "shared/StoredFile.h"

#include <QDir>

#include "shared/AppError.h"
#include "shared/TextReader.h"

using namespace Qt::Literals::StringLiterals;

TStoredFile::TStoredFile(const QString &path, qint64 maxBytes) : fPath(path), fFile(std::make_unique<QFile>(path))
{
    OpenStoredFile(*fFile, maxBytes);
    fSize = fFile->size();
}

TStoredFile::~TStoredFile() = default;

qint64 TStoredFile::ReadAt(qint64 offset, char *into, qint64 n)
{
    if (!fFile->seek(offset))
        ThrowReadError(FileErrorReason(*fFile));
    qint64 got = 0;
    while (got < n) {
        const qint64 r = fFile->read(into + got, n - got);
        if (r < 0)
            ThrowReadError(FileErrorReason(*fFile));
        // A zero-byte read means end of file, so fewer than n bytes are returned.
        if (r == 0)
            break;
        got += r;
    }
    return got;
}
