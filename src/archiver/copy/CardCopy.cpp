/*
 * Lists the medium folders at a card's root and copies one of them into the archive folder,
 * replacing any earlier copy of the same name. The copy is refused when the card folder is gone,
 * when source and target are the same folder, or when the measured size exceeds the free space
 * plus the bytes of the old copy.
 */
#include "archiver/copy/CardCopy.h"

#include <QDir>
#include <QFileInfo>

#include "archiver/copy/FolderTree.h"
#include "shared/ArchiveLayout.h"
#include "shared/ArchiveScan.h"
#include "shared/ProjectUtils.h"

using namespace Qt::Literals::StringLiterals;

QStringList CardMediumFolders(const QString &root)
{
    QStringList names;
    ListDirectory(root, QString::fromUtf16(AnyEntryMask), QString::fromUtf16(MediumFolderPattern), true, names,
                  TEntryKind::Folders);
    return names;
}

TCopyOutcome CopyCardMedium(const QString &cardRoot, const QString &folderName, const QString &archiveDir,
                            const TFreeSpaceFn &freeSpace)
{
    const QString source = EnsureTrailingChar(cardRoot) + folderName;
    const QString target = EnsureTrailingChar(archiveDir) + folderName;
    if (!QFileInfo(source).isDir())
        return {false, u"Nośnik %1 nie jest dostępny (karta została wyjęta?)."_s.arg(QDir::toNativeSeparators(source))};

    // A target that does not exist yet has an empty canonical path, so it never matches the
    // existing source.
    if (QFileInfo(source).canonicalFilePath() == QFileInfo(target).canonicalFilePath())
        return {false, u"Folder archiwizacji jest tym samym folderem co nośnik."_s};

    // Emptying the old copy frees its bytes, so they count as room for the new one.
    const qint64 needed = MeasureTree(source).Bytes;
    const qint64 free = freeSpace(archiveDir);
    // A negative answer means the free space is unknown, and the check is skipped. Example: 500 MB
    // free and an old copy of 200 MB allow a medium of up to 700 MB.
    if (free >= 0) {
        const qint64 room = free + (QFileInfo(target).isDir() ? MeasureTree(target).Bytes : 0);
        if (needed > room)
            return {false, u"Za mało miejsca w folderze archiwizacji: potrzeba %1 MB, dostępne %2 MB."_s
                               .arg(MegabytesText(needed), MegabytesText(room))};
    }

    // The old copy is emptied only after every check has passed, so a refused copy leaves it
    // intact.
    if (QFileInfo(target).isDir())
        EmptyFolder(target);
    TCopyOutcome outcome;
    outcome.Ok = CopyTree(source, target, outcome.Reason);
    return outcome;
}
