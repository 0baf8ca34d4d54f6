/*
 * Finds the mounted removable volumes on systems other than Windows by asking sysfs about each
 * volume's block device. It also formats a card's capacity for the copy dialog.
 */
#include "archiver/copy/RemovableDrives.h"

#include <algorithm>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

#include "archiver/copy/FolderTree.h"
#include "shared/ProjectUtils.h"

using namespace Qt::Literals::StringLiterals;

namespace {

QByteArray ReadSysValue(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // A missing or unreadable sysfs file gives an empty value, which matches neither flag.
    return file.readAll().trimmed();
}

} // namespace

bool IsRemovableBlockDevice(const QString &device, const QString &sysRoot)
{
    const QFileInfo node(device);
    if (!device.startsWith(u"/dev/"_s))
        return false;
    // /dev/disk/by-label/... and similar are links to the real node.
    const QString name = QFileInfo(node.isSymLink() ? node.canonicalFilePath() : device).fileName();
    if (name.isEmpty())
        return false;
    // A partition's sysfs folder lies inside its disk's folder and holds a "partition" file.
    QString disk = QFileInfo(sysRoot + u"/class/block/"_s + name).canonicalFilePath();
    if (disk.isEmpty())
        return false;
    if (QFileInfo::exists(disk + u"/partition"_s))
        disk = QFileInfo(disk).absolutePath();
    const QString diskName = QFileInfo(disk).fileName();
    const QString block = sysRoot + u"/block/"_s + diskName;
    if (ReadSysValue(block + u"/removable"_s) == "1")
        return true;
    // Card slots wired to an MMC host report their cards as not removable; the card type tells.
    return ReadSysValue(block + u"/device/type"_s) == "SD";
}

#ifndef Q_OS_WIN
QList<TRemovableDrive> SystemRemovableDrives()
{
    QList<TRemovableDrive> drives;
    for (const QStorageInfo &volume : QStorageInfo::mountedVolumes()) {
        // Volumes whose medium is not ready, such as a reader without a card, are skipped.
        if (!volume.isValid() || !volume.isReady())
            continue;
        if (!IsRemovableBlockDevice(QString::fromLocal8Bit(volume.device())))
            continue;
        drives.append({EnsureTrailingChar(QDir::toNativeSeparators(volume.rootPath())), volume.bytesTotal(),
                       volume.bytesFree()});
    }
    // Sorted by root so the list keeps one order between scans.
    std::sort(drives.begin(), drives.end(),
              [](const TRemovableDrive &a, const TRemovableDrive &b) { return a.Root < b.Root; });
    return drives;
}
#endif

QString CardCapacityText(qint64 totalBytes, qint64 freeBytes, const QLocale &locale)
{
    QLocale plain = locale;
    // Group separators are left out so a large size reads as one number; the locale still chooses
    // the decimal mark.
    plain.setNumberOptions(QLocale::OmitGroupSeparator);
    const double total = double(totalBytes) / BytesPerMegabyte;
    // Used space is total minus free: 2,000,000,000 total with 1,986,892,800 free gives 13,107,200
    // used, shown as 12.50 MB.
    const double used = double(totalBytes - freeBytes) / BytesPerMegabyte;
    return u"Pojemność karty: %1 MB. Zajęte %2 MB."_s.arg(plain.toString(total, 'f', 2),
                                                          plain.toString(used, 'f', 2));
}
