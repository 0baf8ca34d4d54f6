/*
 * Tests the catalogue of media folders under one directory: which folder names count as media, how
 * they are grouped into device texts and ordered, the defaults a selector picks, the month folders
 * of a medium, and the report range found in its files. The fixture owns a temporary directory.
 * Folder creates subfolders in it, and FolderNames builds a fresh TMediaCatalogue on each call, so
 * it sees every folder made so far. Parameterised tables drive the name and selector cases, and
 * each generated test is named after its name field.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "Fixtures.h"
#include "reports/engine/MediaCatalogue.h"
#include "TestSupport.h"

using namespace Qt::Literals::StringLiterals;

namespace {

class MediaCatalogueTest : public ::testing::Test
{
protected:
    // Every test writes into this directory, so a failed creation stops the test before any folder
    // is made.
    void SetUp() override { ASSERT_TRUE(fDir.isValid()); }

    void Folder(const QString &name) const { ASSERT_TRUE(QDir(fDir.path()).mkpath(name)) << name.toStdString(); }

    // The expected lists are sorted before comparison, so the catalogue must return its media in
    // sorted order.
    QStringList FolderNames() const
    {
        QStringList names;
        const TMediaCatalogue catalogue(fDir.path());
        for (const TCatalogMedium &m : catalogue.Media())
            names << m.FolderName;
        return names;
    }

    QTemporaryDir fDir;
};

// name labels the generated test, folder is created beside one valid medium folder, and listed
// says whether the catalogue must report it.
struct TFolderCase
{
    const char *name;
    QString folder;
    bool listed;
};

class CatalogueFolderNames : public MediaCatalogueTest, public ::testing::WithParamInterface<TFolderCase> {};

// Every name is matched whole: an end anchor that also matched before a final line feed let
// "…001\n" through, and such a folder broke every command that named it.
TEST_P(CatalogueFolderNames, AreListedOnlyWhenTheWholeNameFits)
{
    Folder(u"ABC_12345678.001"_s);
    // Some names, such as those holding a line feed, may be refused by the file system; such a
    // case is skipped rather than failed.
    if (!QDir(fDir.path()).mkpath(GetParam().folder))
        GTEST_SKIP() << "a name this file system refuses";
    // The valid medium is always expected, so a name wrongly accepted or wrongly rejected shows up
    // as a difference from this list.
    QStringList expected{u"ABC_12345678.001"_s};
    if (GetParam().listed)
        expected << GetParam().folder;
    expected.sort();
    EXPECT_EQ(FolderNames(), expected);
}

// Together the cases give the accepted shape: three capitals, or two capitals and a blank, then an
// underscore, eight digits, a dot and three digits, with nothing before or after.
INSTANTIATE_TEST_SUITE_P(
    Table, CatalogueFolderNames,
    ::testing::Values(TFolderCase{"Plain", u"XYZ_00000001.002"_s, true},
                      TFolderCase{"BlankThirdLetter", u"AB _12345678.001"_s, true},
                      TFolderCase{"TrailingLineFeed", u"ABC_12345678.002\n"_s, false},
                      TFolderCase{"TrailingBlank", u"ABC_12345678.002 "_s, false},
                      TFolderCase{"LeadingLineFeed", u"\nABC_12345678.002"_s, false},
                      TFolderCase{"Suffix", u"ABC_12345678.002.bak"_s, false},
                      TFolderCase{"Prefix", u"xABC_12345678.002"_s, false},
                      TFolderCase{"LowerCase", u"abc_12345678.002"_s, false},
                      TFolderCase{"BlankSecondLetter", u"A C_12345678.002"_s, false},
                      TFolderCase{"TwoDigitMedium", u"ABC_12345678.02"_s, false},
                      TFolderCase{"SpaceForUnderscore", u"ABC 12345678.002"_s, false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(MediaCatalogueTest, GroupsMediaByPrinterAndShowsTheBlankThirdLetter)
{
    // Three devices are made here, and ABC gets two media created out of order, so the check below
    // shows they come back ordered by medium number.
    for (const QString &name : {u"ABC_12345678.002"_s, u"AB _12345678.001"_s, u"ABC_12345678.001"_s,
                                u"ABD_00000001.007"_s})
        Folder(name);
    // A plain file with a medium-like name adds nothing: ABC still has exactly two media below.
    TestSupport::WriteFile(fDir.filePath(u"ABC_12345678.003"_s), "a file, not a medium");

    const TMediaCatalogue catalogue(fDir.path());
    // A device text puts a blank where the folder has its underscore, so the folder with a blank
    // third letter gives two blanks in "AB  12345678".
    EXPECT_EQ(catalogue.Devices(), (QStringList{u"AB  12345678"_s, u"ABC 12345678"_s, u"ABD 00000001"_s}));
    const QList<qsizetype> abc = catalogue.MediaOf(u"ABC 12345678"_s);
    ASSERT_EQ(abc.size(), 2);
    EXPECT_EQ(catalogue.At(abc.at(0)).MediumText, u"001"_s);
    EXPECT_EQ(catalogue.At(abc.at(1)).MediumText, u"002"_s);
    // The medium suffix 001 is read as the number 1, and Folder is the native path with a trailing
    // separator.
    const TCatalogMedium &blank = catalogue.At(catalogue.MediaOf(u"AB  12345678"_s).value(0));
    EXPECT_EQ(blank.Number, 1);
    EXPECT_EQ(blank.Folder, QDir::toNativeSeparators(fDir.filePath(u"AB _12345678.001/"_s)));
    // Lookups use the device text; the folder's spelling with an underscore finds nothing.
    EXPECT_TRUE(catalogue.MediaOf(u"AB _12345678"_s).isEmpty());

    // A directory that does not exist gives an empty catalogue rather than an error.
    EXPECT_TRUE(TMediaCatalogue(fDir.filePath(u"missing"_s)).IsEmpty());
}

TEST(ListedDevice, AcceptsThreeLettersOrTwoAndABlank)
{
    // A device text must be three capitals, or two and a blank, then a blank and exactly eight
    // digits; a single letter, a leading blank, lower case, an underscore or seven digits all
    // fail.
    for (const QString &device : {u"ABC 12345678"_s, u"AB  12345678"_s})
        EXPECT_TRUE(IsListedDevice(device)) << device.toStdString();
    for (const QString &device : {u"A   12345678"_s, u"ABC_12345678"_s, u"abc 12345678"_s, u"ABC 1234567"_s,
                                  u"ABC 1234567x"_s, u" BC 12345678"_s})
        EXPECT_FALSE(IsListedDevice(device)) << device.toStdString();
}

// devices and media are the lists offered, the remembered fields hold what was chosen before, and
// device and medium are the expected indexes, -1 when there is nothing to choose.
struct TChoiceCase
{
    const char *name;
    QStringList devices;
    QString rememberedDevice;
    QStringList media;       // of the chosen device
    QString rememberedMedium;
    qsizetype device;
    qsizetype medium;
};

class SelectorDefaults : public ::testing::TestWithParam<TChoiceCase> {};

TEST_P(SelectorDefaults, TakeTheRememberedChoicesElseTheFirstPrinterAndItsLastMedium)
{
    const TChoiceCase &c = GetParam();
    // The same flag goes to both calls. In PrinterGone, medium 001 exists but index 1 is expected,
    // so the device choice's outcome must reach ChooseMedium through this flag.
    bool fallback = true;
    EXPECT_EQ(ChooseDevice(c.devices, c.rememberedDevice, fallback), c.device);
    EXPECT_EQ(ChooseMedium(c.media, c.rememberedMedium, fallback), c.medium);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SelectorDefaults,
    ::testing::Values(
        TChoiceCase{"BothRemembered", {u"ABC 12345678"_s, u"XYZ 00000001"_s}, u"XYZ 00000001"_s,
                    {u"001"_s, u"002"_s, u"003"_s}, u"002"_s, 1, 1},
        TChoiceCase{"MediumGone", {u"ABC 12345678"_s}, u"ABC 12345678"_s, {u"001"_s, u"002"_s}, u"005"_s, 0, 1},
        // Another printer's medium number means nothing for the first printer: its last medium.
        TChoiceCase{"PrinterGone", {u"ABC 12345678"_s, u"XYZ 00000001"_s}, u"QQQ 00000000"_s,
                    {u"001"_s, u"002"_s}, u"001"_s, 0, 1},
        TChoiceCase{"NothingThere", {}, u"ABC 12345678"_s, {}, u"001"_s, -1, -1}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(SelectorDefaults, MonthIsTheRememberedOneOnlyWhenAskedElseTheLast)
{
    // Month titles are the year, a backslash and a two-digit month. The remembered month is taken
    // only when the third argument allows it and it is listed; otherwise the last month, index 2,
    // is chosen. An empty list gives -1.
    const QStringList months{u"2024\\01"_s, u"2024\\02"_s, u"2024\\03"_s};
    EXPECT_EQ(ChooseMonth(months, u"2024\\02"_s, true), 1);
    EXPECT_EQ(ChooseMonth(months, u"2024\\02"_s, false), 2);
    EXPECT_EQ(ChooseMonth(months, u"2023\\12"_s, true), 2);
    EXPECT_EQ(ChooseMonth({}, u"2024\\02"_s, true), -1);
}

TEST_F(MediaCatalogueTest, MonthsAreTitledWithABackslashAndOnlyRealMonthsCount)
{
    const QString medium = fDir.filePath(u"ABC_12345678.001"_s);
    // Only year/month/day folders with a four-digit year, a month from 01 to 12 and two-digit
    // parts count. 2024/13, 2024x and 2024/3 are dropped, and so is 1999.
    for (const QString &month : {u"2024/03/01"_s, u"2024/01/02"_s, u"2023/12/31"_s, u"2024/13/01"_s,
                                 u"2024x/01/01"_s, u"1999/05/01"_s, u"2024/3/01"_s})
        Folder(u"ABC_12345678.001/"_s + month);
    // The result of mkpath is ignored because a line feed in a name may be refused; when the
    // folder does get made, it must still be left out.
    QDir(fDir.path()).mkpath(u"ABC_12345678.001/2025\n/01/01"_s);   // where the file system allows it

    // Months are listed in ascending order, whatever order their folders were created in.
    EXPECT_EQ(ListMediumMonths(medium), (QStringList{u"2023\\12"_s, u"2024\\01"_s, u"2024\\03"_s}));
    EXPECT_EQ(MonthText(2024, 3), u"2024\\03"_s);
    EXPECT_TRUE(ListMediumMonths(QString()).isEmpty());
}

TEST_F(MediaCatalogueTest, ContentsGiveRangesOnlyWhenThereIsAReport)
{
    const QString medium = fDir.filePath(u"ABC_12345678.001/"_s);
    Folder(u"ABC_12345678.001"_s);
    // A medium folder with no report files is empty, with report numbers of zero and invalid
    // dates.
    const TMediumContents none = ScanContents(medium);
    EXPECT_TRUE(none.IsEmpty());
    EXPECT_EQ(none.ReportFrom, 0);
    EXPECT_FALSE(none.DateFrom.isValid());

    // Report files sit under year/month/day. The report number comes from the file name, so 0007
    // and 0009 give the range 7 to 9, and their folders give the dates.
    TestSupport::WriteFile(medium + u"2024/01/02/0007.txt"_s, "x");
    TestSupport::WriteFile(medium + u"2024/01/05/0009.txt"_s, "x");
    const TMediumContents two = ScanContents(medium);
    EXPECT_EQ(two.Entries.size(), 2);
    EXPECT_EQ(two.ReportFrom, 7);
    EXPECT_EQ(two.ReportTo, 9);
    EXPECT_EQ(two.DateFrom, QDate(2024, 1, 2));
    EXPECT_EQ(two.DateTo, QDate(2024, 1, 5));
}

} // namespace
