/*
 * Checks two things: how CardCapacityText formats a card's size and used space, and how
 * IsRemovableBlockDevice reads a fake sysfs tree built in a temporary folder. The capacity checks
 * run as a parameterised suite with one case per size and locale. The device test lays out disks
 * with links under class/block and then asks about device paths.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include "archiver/copy/RemovableDrives.h"
#include "TestSupport.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// One capacity case holds the total and free bytes, the locale, and the exact text expected.
struct TCapacityCase
{
    qint64 Total;
    qint64 Free;
    QLocale::Language Language;
    const char16_t *Text;
};

class CardCapacity : public ::testing::TestWithParam<TCapacityCase> {};

TEST_P(CardCapacity, ShowsMegabytesOf64BitSizes)
{
    const TCapacityCase c = GetParam();
    EXPECT_EQ(CardCapacityText(c.Total, c.Free, QLocale(c.Language)), QString::fromUtf16(c.Text));
}

// 2,000,000,000 bytes is 1907.35 MB, and 13,107,200 used is 12.50 MB. 34,359,738,368 is 32768 MB,
// a total beyond 32 bits. The Polish locale uses a decimal comma, while C uses a point.
INSTANTIATE_TEST_SUITE_P(
    Sizes, CardCapacity,
    ::testing::Values(
        TCapacityCase{2'000'000'000, 2'000'000'000 - 13'107'200, QLocale::Polish,
                      u"Pojemność karty: 1907,35 MB. Zajęte 12,50 MB."},
        TCapacityCase{2'000'000'000, 2'000'000'000 - 13'107'200, QLocale::C,
                      u"Pojemność karty: 1907.35 MB. Zajęte 12.50 MB."},
        TCapacityCase{34'359'738'368, 34'359'738'368 - 5'368'709'120, QLocale::Polish,
                      u"Pojemność karty: 32768,00 MB. Zajęte 5120,00 MB."}));

// A sysfs tree with the layout the kernel gives: class/block/<name> links into the disk's folder.
class RemovableDevices : public ::testing::Test
{
protected:
    // Writes the disk's removable flag and, when type is given, its device/type. It links
    // class/block/<disk> to the folder. Each partition gets a partition file and its own link.
    void Disk(const QString &disk, const QByteArray &removable, const QByteArray &type = {},
              const QStringList &partitions = {})
    {
        const QString folder = fSys.filePath(u"block/"_s + disk);
        TestSupport::WriteFile(folder + u"/removable"_s, removable + '\n');
        if (!type.isEmpty())
            TestSupport::WriteFile(folder + u"/device/type"_s, type + '\n');
        QDir().mkpath(fSys.filePath(u"class/block"_s));
        QFile::link(folder, fSys.filePath(u"class/block/"_s + disk));
        for (const QString &part : partitions) {
            TestSupport::WriteFile(folder + u'/' + part + u"/partition"_s, "1\n");
            QFile::link(folder + u'/' + part, fSys.filePath(u"class/block/"_s + part));
        }
    }

    bool Removable(const QString &device) { return IsRemovableBlockDevice(device, fSys.path()); }

    QTemporaryDir fSys;
};

TEST_F(RemovableDevices, TellsCardsFromFixedDisks)
{
#ifdef Q_OS_WIN
    GTEST_SKIP() << "the kernel's sysfs is Linux's: Windows tells a card by its drive type (GetDriveType)";
#endif
    // sda is fixed and sdb is flagged removable. Both mmcblk disks have the flag at 0 and differ
    // only by type, SD or MMC.
    Disk(u"sda"_s, "0", {}, {u"sda1"_s});
    Disk(u"sdb"_s, "1", {}, {u"sdb1"_s});
    Disk(u"mmcblk0"_s, "0", "SD", {u"mmcblk0p1"_s});
    Disk(u"mmcblk1"_s, "0", "MMC", {u"mmcblk1p1"_s});

    // The tests expect partitions to be judged by their disk. An SD-type card counts as removable
    // while MMC does not, and both an unknown device and a non-/dev name are not removable.
    EXPECT_TRUE(Removable(u"/dev/sdb1"_s));
    EXPECT_TRUE(Removable(u"/dev/sdb"_s));
    EXPECT_TRUE(Removable(u"/dev/mmcblk0p1"_s));
    EXPECT_FALSE(Removable(u"/dev/sda1"_s));
    EXPECT_FALSE(Removable(u"/dev/mmcblk1p1"_s));
    EXPECT_FALSE(Removable(u"/dev/sdz1"_s));
    EXPECT_FALSE(Removable(u"tmpfs"_s));
}

} // namespace
