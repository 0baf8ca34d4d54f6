/*
 * Writes a file either through a QSaveFile, which writes a temporary file and replaces the target
 * only on commit, or through a plain QFile for an existing entry that is not a regular file. Open
 * must come before Commit, and both turn every failure into a TAppError carrying the same text.
 * Commit releases the device. Destroying the object without a Commit drops an uncommitted
 * QSaveFile, which discards its temporary file.
 */
#include "reports/render/SafeOutputFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "shared/AppError.h"

using namespace Qt::Literals::StringLiterals;

TSafeOutputFile::TSafeOutputFile(const QString &fileName) : fFileName(fileName)
{
}

TSafeOutputFile::~TSafeOutputFile() = default;

QString TSafeOutputFile::FailureText() const
{
    return u"Nie można zapisać pliku %1."_s.arg(QDir::toNativeSeparators(fFileName));
}

QIODevice *TSafeOutputFile::Open()
{
    // Open called again returns the device already open.
    if (fFile)
        return fFile.get();
    const QFileInfo info(fFileName);
    // A device or a pipe cannot be replaced by renaming, so it is written in place.
    fDirect = info.exists() && !info.isFile();
    if (fDirect)
        fFile = std::make_unique<QFile>(fFileName);
    else
        fFile = std::make_unique<QSaveFile>(fFileName);
    if (!fFile->open(QIODevice::WriteOnly)) {
        // Drops the unopened file so that a later Commit throws instead of using it.
        fFile.reset();
        throw TAppError(FailureText());
    }
    return fFile.get();
}

void TSafeOutputFile::Commit()
{
    if (!fFile)
        throw TAppError(FailureText());
    bool written = false;
    if (fDirect) {
        // The error is checked after the flush and again after close, because closing can still
        // fail to write buffered bytes.
        written = fFile->flush() && fFile->error() == QFileDevice::NoError;
        fFile->close();
        written = written && fFile->error() == QFileDevice::NoError;
    } else {
        written = static_cast<QSaveFile &>(*fFile).commit();
    }
    fFile.reset();
    if (!written)
        throw TAppError(FailureText());
}
