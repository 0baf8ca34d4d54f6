/*
 * Lists the mounted volumes Windows reports as removable drives, with their sizes, sorted by root.
 */
#include "archiver/copy/RemovableDrives.h"

#include <algorithm>

#include <QDir>
#include <QStorageInfo>

#include <windows.h>

#include "shared/ProjectUtils.h"

QList<TRemovableDrive> SystemRemovableDrives()
{
    QList<TRemovableDrive> drives;
    for (const QStorageInfo &volume : QStorageInfo::mountedVolumes()) {
        if (!volume.isValid() || !volume.isReady())
            continue;
        const QString root = EnsureTrailingChar(QDir::toNativeSeparators(volume.rootPath()));
        // The root ends with a backslash, such as E:\, as GetDriveTypeW expects of a drive root;
        // the QString's UTF-16 data is null-terminated.
        if (GetDriveTypeW(reinterpret_cast<const wchar_t *>(root.utf16())) != DRIVE_REMOVABLE)
            continue;
        drives.append({root, volume.bytesTotal(), volume.bytesFree()});
    }
    std::sort(drives.begin(), drives.end(),
              [](const TRemovableDrive &a, const TRemovableDrive &b) { return a.Root < b.Root; });
    return drives;
}
