#include "ArchiverInstance.h"

#include <QDir>

using namespace Qt::Literals::StringLiterals;

QString ArchiverLockPath()
{
    return QDir::temp().filePath(QString::fromUtf16(ArchiverSemaphoreName) + u".lock"_s);
}
