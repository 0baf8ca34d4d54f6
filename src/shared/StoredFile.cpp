/*
 * Builds the read-error message both platforms' readers throw, naming the file with the system's
 * separators.
 */
#include "shared/StoredFile.h"

#include <QDir>

#include "shared/AppError.h"

using namespace Qt::Literals::StringLiterals;

void TStoredFile::ThrowReadError(const QString &reason) const
{
    throw TAppError(u"Nie można odczytać pliku %1: %2."_s.arg(QDir::toNativeSeparators(fPath), reason));
}
