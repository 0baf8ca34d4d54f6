/*
 * Checks whether the reports folder can be used and words the answer in Polish. The message is
 * either shown by a screen or thrown by RequireReportsFolder. NoMediaMessage gives the text for a
 * folder that can be listed but holds no medium.
 */
#include "reports/engine/ReportsFolder.h"

#include <QDir>
#include <QFileInfo>

#include "shared/AppError.h"

using namespace Qt::Literals::StringLiterals;

QString ReportsFolderError(const QString &folder)
{
    const QString shown = QDir::toNativeSeparators(folder);
    const QFileInfo info(folder);
    if (!info.isDir())
        return u"Folder raportów %1 nie istnieje lub jego dysk jest niedostępny. "
               u"Sprawdź folder w „Ustawieniach”."_s.arg(shown);
    // A folder that exists but lacks read or execute permission cannot be listed, so it gets its
    // own message rather than passing as an empty archive.
    if (!info.isReadable() || !info.isExecutable())
        return u"Brak dostępu do folderu raportów %1."_s.arg(shown);
    return {};
}

QString NoMediaMessage(const QString &folder)
{
    return u"W folderze raportów %1 nie ma żadnego nośnika z kopiami raportów fiskalnych. "
           u"Wskaż folder archiwum w „Ustawieniach”."_s.arg(QDir::toNativeSeparators(folder));
}

void RequireReportsFolder(const QString &folder)
{
    if (const QString error = ReportsFolderError(folder); !error.isEmpty())
        throw TAppError(error);
}
