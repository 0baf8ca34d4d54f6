#pragma once

#include <QString>
#include <QStringList>

#include "archiver/copy/FolderTree.h"
#include "archiver/link/ArchiverEnv.h"

// The stored media a copy can take: folder names such as ABC_12345678.007, sorted.
QStringList StoredMediumFolders(const QString &reportsDir);

// The printers of the sorted medium folders, shown as "ABC 12345678", each once.
QStringList PrintersOfMedia(const QStringList &folders);

// The three-digit medium numbers of one printer ("ABC 12345678"), in the folders' order.
QStringList MediaOfPrinter(const QStringList &folders, const QString &printer);

// "ABC_12345678.007" plus the separator.
QString CopyMediumFolderName(const QString &printer, const QString &medium);

// Deletes the leftovers of unfinished transfers lying in the medium folder itself (part-send and
// 9999 copies) and their digest files; keepPath, the report the printer is sending now, stays.
void CleanMediumLeftovers(const QString &mediumFolder, const QString &keepPath = {});

enum class TMediumCopyStep { Done, TargetNotCreated, TargetSameAsSource, OldCopyNotRemoved, CopyFailed };

struct TMediumCopyResult
{
    TMediumCopyStep Step = TMediumCopyStep::Done;
    QString Reason;   // details in Polish, when there are any
};

// The copy of one stored medium to another place; each step is separate so the dialog can ask,
// show progress and report between them.
class TMediumCopy
{
public:
    TMediumCopy(const QString &reportsDir, const QString &mediumFolderName, const QString &targetText,
                TFreeSpaceFn freeSpace = SystemFreeSpace);

    const QString &Source() const { return fSource; }
    // The target folder as entered, ending with the separator (empty when nothing was entered).
    const QString &TargetFolder() const { return fTargetFolder; }
    const QString &TargetMedium() const { return fTargetMedium; }

    // Creates the target folder with its parents; TargetNotCreated when it cannot be made, and
    // TargetSameAsSource when the copy would land in the stored medium itself.
    TMediumCopyResult PrepareTarget() const;
    bool OldCopyExists() const;
    // Checks first that the source is there and that the target drive can hold it, so that the
    // old copy is not lost for nothing; then deletes it.
    TMediumCopyResult RemoveOldCopy(const TTreeProgress &progress = {}) const;
    TMediumCopyResult Copy(const TTreeProgress &progress = {}) const;

private:
    TMediumCopyResult CheckRoom() const;

    QString fSource;
    QString fTargetFolder;
    QString fTargetMedium;
    TFreeSpaceFn fFreeSpace;
};
