#pragma once

#include <QString>
#include <QStringList>

#include "archiver/link/ArchiverEnv.h"

// The medium folders at the root of a card (or of any folder), in listing order.
QStringList CardMediumFolders(const QString &root);

struct TCopyOutcome
{
    bool Ok = false;
    QString Reason;   // why it failed, in Polish; empty on success
};

// Replaces the archive's copy of a medium (archiveDir + folderName) with the card's folder
// (cardRoot + folderName): empties the old copy, keeping its folder, then copies the card's tree
// into it. Nothing in the archive is touched when the card's folder is gone or the archive drive
// cannot hold it. Throws TAppError when a subfolder of the old copy cannot be removed.
TCopyOutcome CopyCardMedium(const QString &cardRoot, const QString &folderName, const QString &archiveDir,
                            const TFreeSpaceFn &freeSpace = SystemFreeSpace);
