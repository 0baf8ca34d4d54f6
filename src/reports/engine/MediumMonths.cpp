/*
 * Walks a medium folder two levels deep, the year folders and then the month folders in each, and
 * returns every pair the patterns match. An empty folder path returns nothing without touching the
 * disk. The names are taken as listed, with no further check of the year or month, and the pump,
 * when set, is called after each month.
 */
#include "MediumMonths.h"

#include <QDir>

#include "ArchiveLayout.h"
#include "ProjectUtils.h"

using namespace Qt::Literals::StringLiterals;

QStringList ListMediumMonths(const QString &mediumFolder, const TScanPump &pump)
{
    QStringList months;
    if (mediumFolder.isEmpty())
        return months;
    const QString medium = EnsureTrailingChar(mediumFolder);
    QStringList years;
    ListDirectory(medium, QString::fromUtf16(FolderMask), QString::fromUtf16(YearFolderPattern), true, years, TEntryKind::Folders, pump);
    for (const QString &year : std::as_const(years)) {
        QStringList monthFolders;
        ListDirectory(medium + year + QDir::separator(), QString::fromUtf16(FolderMask),
                      QString::fromUtf16(MonthFolderPattern), true, monthFolders,
                      TEntryKind::Folders, pump);
        for (const QString &month : std::as_const(monthFolders)) {
            months << year + u"\\"_s + month;
            if (pump)
                pump();
        }
    }
    months.sort();
    return months;
}
