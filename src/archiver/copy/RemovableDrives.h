#pragma once

#include <functional>

#include <QList>
#include <QLocale>
#include <QString>

// A mounted volume of a removable device (an SD card in a reader).
struct TRemovableDrive
{
    QString Root;          // the mount point, ending with the separator
    qint64 TotalBytes = 0;
    qint64 FreeBytes = 0;
};

using TDriveLister = std::function<QList<TRemovableDrive>()>;

// The mounted removable volumes of this computer, in the order of their roots.
QList<TRemovableDrive> SystemRemovableDrives();

// True when the block device node (such as /dev/sdb1) belongs to a removable disk, as the
// kernel's sysfs under sysRoot tells: its disk's "removable" flag, or an SD card in an MMC slot.
bool IsRemovableBlockDevice(const QString &device, const QString &sysRoot = QStringLiteral("/sys"));

// Cards below this size are not listed (a reader's small internal memory, a key).
constexpr qint64 MinCardBytes = 100'000'000;

// "Pojemność karty: 1907,35 MB. Zajęte 12,50 MB." in units of 1,048,576 bytes.
QString CardCapacityText(qint64 totalBytes, qint64 freeBytes, const QLocale &locale = QLocale::system());
