#include "ScreensFixture.h"

#include <QDir>
#include <QLabel>
#include <QTest>
#include <QToolButton>

#include "reports/app/MediumSelector.h"
#include "reports/engine/ReportsFolder.h"
#include "reports/app/MonthReport_frame.h"
#include "reports/app/ReportTabs.h"
#include "shared/TDiskLabel_class.h"

using namespace Qt::Literals::StringLiterals;

namespace {

class MediumSelectorTest : public ScreensFixture
{
protected:
    void SetUp() override
    {
        fFirst = AddPrinter(3, 3, 11);
        fSecond = AddPrinter(1, 4, 22);
        ASSERT_NE(fFirst.Media.first().UniqueNumber, fSecond.Media.first().UniqueNumber);
    }

    QString First() const { return fFirst.Media.first().UniqueNumber; }
    QString Second() const { return fSecond.Media.first().UniqueNumber; }

    TSampleArchive fFirst, fSecond;
};

TEST_F(MediumSelectorTest, ListsEachPrinterOnceAndOnlyItsMedia)
{
    TframeMonthReport screen(Context(), &Clock());
    auto *devices = Find<QComboBox>(&screen, u"cbxFiscalDevice"_s);
    auto *media = Find<QComboBox>(&screen, u"cbxDisc"_s);
    QStringList expected{First(), Second()};
    expected.sort();
    EXPECT_EQ(Items(devices), expected);

    Choose(devices, First());
    EXPECT_EQ(Items(media), (QStringList{u"001"_s, u"002"_s, u"003"_s}));
    Choose(devices, Second());
    EXPECT_EQ(Items(media), QStringList{u"001"_s});
    EXPECT_EQ(screen.Selector()->DiskList().Count(), 1);
    EXPECT_EQ(Find<QLabel>(&screen, u"lbRepCount"_s)->text(), u"4"_s);
}

TEST_F(MediumSelectorTest, RemembersChoicesThatStillExist)
{
    const TSampleMedium &m = fFirst.Media.at(1);
    Params().SetReportCashReg(First());
    Params().SetReportDiskNo(u"002"_s);
    Params().SetReportMonth(u"2024\\01"_s);
    TframeMonthReport screen(Context(), &Clock());
    EXPECT_EQ(screen.Selector()->DeviceText(), First());
    EXPECT_EQ(screen.Selector()->MediumText(), u"002"_s);
    EXPECT_EQ(Find<QComboBox>(&screen, u"cbxMonth"_s)->currentText(), u"2024\\01"_s);
    EXPECT_EQ(Find<QLabel>(&screen, u"lbRepFrom"_s)->text(), QString::number(m.ReportFrom));
    EXPECT_EQ(Find<QLabel>(&screen, u"lbRepTo"_s)->text(), QString::number(m.ReportTo));
    EXPECT_EQ(Find<QLabel>(&screen, u"lbPeriod"_s)->text(),
              m.DateFrom.toString(u"dd-MM-yyyy"_s) + u" ÷ "_s + m.DateTo.toString(u"dd-MM-yyyy"_s));
    // The labels of the printer's media up to this one.
    EXPECT_EQ(screen.Selector()->DiskList().Count(), 2);
}

TEST_F(MediumSelectorTest, FallsBackWhenRememberedChoicesAreGone)
{
    struct TCase
    {
        QString Device, Disk;
        QString ExpectedDevice;
    };
    QStringList sorted{First(), Second()};
    sorted.sort();
    const TCase cases[] = {
        {u"ZZZ 99999999"_s, u"002"_s, sorted.first()},   // printer gone: the first one, its last medium
        {First(), u"009"_s, First()},                     // medium gone: the printer's last medium
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Device.toStdString());
        Params().SetReportCashReg(c.Device);
        Params().SetReportDiskNo(c.Disk);
        Params().SetReportMonth(u"1999\\01"_s);
        TframeMonthReport screen(Context(), &Clock());
        auto *media = Find<QComboBox>(&screen, u"cbxDisc"_s);
        auto *months = Find<QComboBox>(&screen, u"cbxMonth"_s);
        EXPECT_EQ(screen.Selector()->DeviceText(), c.ExpectedDevice);
        EXPECT_EQ(media->currentIndex(), media->count() - 1);
        EXPECT_EQ(months->currentIndex(), months->count() - 1);
        EXPECT_GT(screen.Selector()->DiskList().Count(), 0);
    }
}

TEST_F(MediumSelectorTest, ChangingPrinterKeepsRememberedMediumWhenItHasIt)
{
    Params().SetReportCashReg(First());
    Params().SetReportDiskNo(u"001"_s);
    TframeMonthReport screen(Context(), &Clock());
    auto *devices = Find<QComboBox>(&screen, u"cbxFiscalDevice"_s);
    Choose(devices, Second());
    Choose(devices, First());
    EXPECT_EQ(screen.Selector()->MediumText(), u"001"_s);
}

TEST_F(MediumSelectorTest, RereadOfAnEmptyOrVanishedFolderShowsDashes)
{
    const QString empty = fDir.filePath(u"pusty"_s) + u"/"_s;
    const QString vanished = fDir.filePath(u"pendrive"_s) + u"/"_s;
    QDir().mkpath(empty);
    for (const QString &folder : {empty, vanished}) {
        SCOPED_TRACE(folder.toStdString());
        fMessages.clear();
        TframeMonthReport screen(Context(), &Clock());
        Params().SetReportsDirectory(folder);
        Find<QToolButton>(&screen, u"SpeedButton3"_s)->click();
        EXPECT_EQ(Find<QComboBox>(&screen, u"cbxFiscalDevice"_s)->count(), 0);
        EXPECT_EQ(Find<QComboBox>(&screen, u"cbxDisc"_s)->count(), 0);
        for (const char *name : {"lbRepFrom", "lbRepTo", "lbRepCount", "lbPeriod"})
            EXPECT_EQ(Find<QLabel>(&screen, QString::fromLatin1(name))->text(), u"-"_s);
        // Without a medium the information button does nothing.
        Find<QToolButton>(&screen, u"SpeedButton4"_s)->click();
        EXPECT_EQ(screen.Tabs()->count(), 0);
        EXPECT_TRUE(screen.isEnabled());
        if (folder == empty) {
            ASSERT_FALSE(fMessages.isEmpty());
            EXPECT_EQ(fMessages.last().Kind, TMsgKind::Info);
            EXPECT_EQ(fMessages.last().Text, NoMediaMessage(empty));
            EXPECT_TRUE(fMessages.last().Text.contains(u"„Ustawieniach”"_s));
        } else {
            ASSERT_FALSE(fMessages.isEmpty());
            EXPECT_TRUE(fMessages.last().Text.startsWith(u"Folder raportów "_s + QDir::toNativeSeparators(vanished)));
        }
    }
}

TEST_F(MediumSelectorTest, InformationTabListsTheLabelsInLineMode)
{
    Params().SetReportCashReg(First());
    Params().SetReportDiskNo(u"003"_s);
    TframeMonthReport screen(Context(), &Clock());
    Find<QToolButton>(&screen, u"SpeedButton4"_s)->click();
    ASSERT_EQ(screen.Tabs()->count(), 1);
    EXPECT_EQ(screen.Tabs()->tabText(0), u"Informacja o nośnikach - nośnik: 003"_s);
    EXPECT_EQ(screen.Tabs()->ActiveTab()->Tag(), TagLineMode);
    const QStringList lines = screen.Tabs()->ActiveTab()->Text()->Lines();
    ASSERT_GE(lines.size(), 4);
    EXPECT_EQ(lines.at(1), u"Drukarka fiskalna: "_s + First());
    EXPECT_EQ(lines.at(2), u"Wybrany nośnik: 003"_s);
    EXPECT_TRUE(Find<QToolButton>(&screen, u"SpeedButton1"_s)->isEnabled());
}

} // namespace

namespace {

// The selector and lumeno-cli take their lists from one catalogue: a printer whose third letter is
// a blank is offered, a folder name that fits only up to a trailing line feed is not, and the
// month list is titled as the catalogue titles it.
TEST_F(MediumSelectorTest, OffersTheCataloguesPrintersAndMonths)
{
    const QString first = fFirst.Media.first().Folder;
    QDir().mkpath(ArchiveRoot() + u"AB _12345678.005/2024/03/01"_s);
    QDir().mkpath(ArchiveRoot() + QDir(first).dirName() + u"\n"_s);

    TframeMonthReport screen(Context(), &Clock());
    auto *devices = Find<QComboBox>(&screen, u"cbxFiscalDevice"_s);
    QStringList expected{First(), Second(), u"AB  12345678"_s};
    expected.sort();
    EXPECT_EQ(Items(devices), expected);

    Choose(devices, First());
    EXPECT_EQ(Items(Find<QComboBox>(&screen, u"cbxMonth"_s)),
              ListMediumMonths(screen.Selector()->MediumFolder()));
    EXPECT_TRUE(Items(Find<QComboBox>(&screen, u"cbxMonth"_s)).value(0).contains(u'\\'));

    Choose(devices, u"AB  12345678"_s);
    EXPECT_EQ(Items(Find<QComboBox>(&screen, u"cbxDisc"_s)), QStringList{u"005"_s});
    EXPECT_EQ(screen.Selector()->MediumFolder(), ArchiveRoot() + u"AB _12345678.005"_s + QDir::separator());
    EXPECT_EQ(Items(Find<QComboBox>(&screen, u"cbxMonth"_s)), QStringList{u"2024\\03"_s});
}

} // namespace
