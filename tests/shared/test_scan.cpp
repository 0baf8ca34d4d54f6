/*
 * Tests the walk over an archive medium laid out as year/month/day folders holding four-digit
 * report files. ScanMedium gathers "number=path" entries and widens the caller's report-number and
 * date ranges. FindReportFiles keeps, for each number, the copy from the latest date folder inside
 * a date range. ReportFilesOfEntries must give the same list from earlier scan entries without
 * walking the folders again. ListDirectory filters names by a case-insensitive mask, a
 * case-sensitive pattern that may be anchored, and entry kind. The MediumTree fixture builds one
 * such medium in a temporary folder.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "shared/ArchiveLayout.h"
#include "shared/ArchiveScan.h"
#include "TestSupport.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// One medium with valid report files, copies of one number in several date folders and the
// names every reader must pass over.
class MediumTree : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fDir.isValid());
        fMedium = MediumFolderPath(fDir.path(), u"ABC 12345678", 1);
        // Five names are valid: 0007 and 0008 each in two date folders, one in upper case, and
        // 0012 on a leap day. The rest use a wrong digit count, number 0000, a wrong extension, an
        // invalid or out-of-range date folder, or lie outside any date folder.
        for (const char16_t *file :
             {u"2010/05/31/0007.txt", u"2010/06/01/0007.txt", u"2010/06/01/0008.txt",
              u"2010/06/02/0008.TXT", u"2012/02/29/0012.TXT",
              // not report files, or not in valid date folders
              u"2010/06/01/12.txt", u"2010/06/01/0000.txt", u"2010/06/01/00012.txt",
              u"2010/06/01/0013.skt", u"2011/02/29/0099.txt", u"1999/01/01/0001.txt",
              u"2010/13/01/0020.txt", u"2010/06/99/0021.txt", u"2010x/06/01/0022.txt",
              u"0030.txt", u"9999.txt", u"etykieta_001.txt"})
            Write(QString::fromUtf16(file));
        // A folder named like a report file must not be taken for one.
        QDir().mkpath(Path(u"2010/06/02/0014.txt"_s));   // a folder with a report file's name
    }

    // Native separators make the expected paths compare equal to the paths the scanner returns.
    QString Path(const QString &relative) const { return QDir::toNativeSeparators(fMedium + relative); }
    void Write(const QString &relative) const { TestSupport::WriteFile(Path(relative), "x"); }

    QTemporaryDir fDir;
    QString fMedium;
};

} // namespace

// The list starts with a stale entry to show it is replaced. The ranges start inverted (10000
// above 0, 9999 after 2000), so any report found widens them.
TEST_F(MediumTree, ScanMediumListsEveryCopyByNumberAndWidensTheRanges)
{
    QStringList entries{u"stale"_s};
    int minReport = 10000, maxReport = 0;
    QDate minDate(9999, 12, 31), maxDate(2000, 1, 1);
    int pumped = 0;
    ScanMedium(fMedium, entries, &minReport, &maxReport, &minDate, &maxDate, [&] { ++pumped; });

    // Entries are ordered by number, then by date folder, and every copy is kept, not just the
    // latest.
    EXPECT_EQ(entries, (QStringList{
                           u"0007="_s + Path(u"2010/05/31/0007.txt"_s),
                           u"0007="_s + Path(u"2010/06/01/0007.txt"_s),
                           u"0008="_s + Path(u"2010/06/01/0008.txt"_s),
                           u"0008="_s + Path(u"2010/06/02/0008.TXT"_s),
                           u"0012="_s + Path(u"2012/02/29/0012.TXT"_s),
                       }));
    // 0007 and 0012 bound the numbers; 2010-05-31 and the 2012-02-29 leap day bound the dates.
    EXPECT_EQ(minReport, 7);
    EXPECT_EQ(maxReport, 12);
    EXPECT_EQ(minDate, QDate(2010, 5, 31));
    EXPECT_EQ(maxDate, QDate(2012, 2, 29));
    // The callback is called at least once per entry found.
    EXPECT_GE(pumped, entries.size());
    // Each entry splits at '=' into the number and the full path.
    EXPECT_EQ(ScanEntryNumber(entries[0]), u"0007"_s);
    EXPECT_EQ(ScanEntryPath(entries[0]), Path(u"2010/05/31/0007.txt"_s));
}

// Ranges already wider than the medium's (1 to 2200, up to 2030) stay as they are. A null minimum
// date is skipped, and the callback may be left out.
TEST_F(MediumTree, ScanMediumOnlyWidensRangesAndSkipsAbsentOnes)
{
    QStringList entries;
    int minReport = 1, maxReport = 2200;
    QDate maxDate(2030, 1, 1);
    ScanMedium(fMedium, entries, &minReport, &maxReport, nullptr, &maxDate);
    EXPECT_EQ(minReport, 1);
    EXPECT_EQ(maxReport, 2200);
    EXPECT_EQ(maxDate, QDate(2030, 1, 1));
    EXPECT_EQ(entries.size(), 5);
}

// A medium with only empty date folders and a folder that does not exist both clear the list and
// leave all four ranges unchanged.
TEST(ScanMedium, EmptyOrMissingMediumLeavesTheCallersRanges)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(u"2010/06/01"_s);
    for (const QString &folder : {dir.path(), dir.filePath(u"missing"_s)}) {
        QStringList entries{u"stale"_s};
        int minReport = 10000, maxReport = 0;
        QDate minDate(9999, 12, 31), maxDate(2000, 1, 1);
        ScanMedium(folder, entries, &minReport, &maxReport, &minDate, &maxDate);
        EXPECT_TRUE(entries.isEmpty());
        EXPECT_EQ(minReport, 10000);
        EXPECT_EQ(maxReport, 0);
        EXPECT_EQ(minDate, QDate(9999, 12, 31));
        EXPECT_EQ(maxDate, QDate(2000, 1, 1));
    }
}

struct TRangeCase
{
    const char *name;
    QDate from, to;
    std::vector<const char16_t *> files;
};

// The fixture's tree is combined with a table of date ranges.
class FindReportFilesRange : public MediumTree, public ::testing::WithParamInterface<TRangeCase> {};

// In "Everything", 0007 comes from 2010/06/01 rather than 05/31 and 0008 from 06/02. In
// "TwoDaysAcrossAMonth" the 06/02 folder is out of range, so 0008 falls back to 06/01.
TEST_P(FindReportFilesRange, KeepsTheCopyOfTheLatestDateFolderWithinTheRange)
{
    QStringList files{u"stale"_s};
    FindReportFiles(fMedium, files, GetParam().from, GetParam().to);
    QStringList expected;
    for (const char16_t *file : GetParam().files)
        expected.append(Path(QString::fromUtf16(file)));
    EXPECT_EQ(files, expected);

    // The same files from the entries of a scan that has just been made, without a second walk.
    QStringList entries;
    // Null range pointers are accepted when only the entries are wanted.
    ScanMedium(fMedium, entries, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(ReportFilesOfEntries(fMedium, entries, GetParam().from, GetParam().to), expected);
}

// A reversed range or an invalid start date yields no files rather than an error.
INSTANTIATE_TEST_SUITE_P(
    Ranges, FindReportFilesRange,
    ::testing::Values(
        TRangeCase{"Everything", QDate(2000, 1, 1), QDate(9999, 12, 31),
                   {u"2010/06/01/0007.txt", u"2010/06/02/0008.TXT", u"2012/02/29/0012.TXT"}},
        TRangeCase{"TwoDaysAcrossAMonth", QDate(2010, 5, 31), QDate(2010, 6, 1),
                   {u"2010/06/01/0007.txt", u"2010/06/01/0008.txt"}},
        TRangeCase{"OneDay", QDate(2010, 5, 31), QDate(2010, 5, 31), {u"2010/05/31/0007.txt"}},
        TRangeCase{"LeapDayOnly", QDate(2012, 2, 29), QDate(2012, 2, 29), {u"2012/02/29/0012.TXT"}},
        TRangeCase{"NothingInRange", QDate(2011, 1, 1), QDate(2011, 12, 31), {}},
        TRangeCase{"ReversedRange", QDate(2012, 12, 31), QDate(2010, 1, 1), {}},
        TRangeCase{"InvalidDate", QDate(), QDate(2012, 12, 31), {}}),
    [](const auto &info) { return std::string(info.param.name); });

// A file named like a year folder and a folder that is not a date both give nothing, as does a
// missing folder.
TEST(FindReportFiles, MissingFolderOrJunkGivesAnEmptyList)
{
    QTemporaryDir dir;
    TestSupport::WriteFile(dir.filePath(u"2010"_s), "a file, not a folder");
    TestSupport::WriteFile(dir.filePath(u"2011/junk/x.txt"_s), "x");
    for (const QString &folder : {dir.path(), dir.filePath(u"missing"_s)}) {
        QStringList files{u"stale"_s};
        FindReportFiles(folder, files, QDate(2000, 1, 1), QDate(9999, 12, 31));
        EXPECT_TRUE(files.isEmpty());
    }
}

// In the first call, lower-case "abc" fails the case-sensitive pattern and "x…004" fails the
// anchored match. The 006 file is not a folder, and the dot-prefixed name is not returned.
TEST(ListDirectory, FiltersByMaskKindAndPattern)
{
    QTemporaryDir dir;
    const QDir root(dir.path());
    for (const QString &folder : {u"ABC_12345678.001"_s, u"ABC_12345678.002"_s, u"abc_12345678.003"_s,
                                  u"xABC_12345678.004"_s, u".ABC_12345678.005"_s})
        root.mkpath(folder);
    TestSupport::WriteFile(dir.filePath(u"ABC_12345678.006"_s), "a file");

    QStringList names;
    int pumped = 0;
    ListDirectory(dir.path(), u"*"_s, QString::fromUtf16(MediumFolderPattern), true, names,
                  TEntryKind::Folders, [&] { ++pumped; });
    EXPECT_EQ(names, (QStringList{u"ABC_12345678.001"_s, u"ABC_12345678.002"_s}));
    EXPECT_GE(pumped, 5);

    // An unanchored pattern finds the name inside a longer one.
    names = QStringList{u"kept"_s};
    ListDirectory(dir.path(), u"*"_s, u"[A-Z]{3}_[0-9]{8}\\.[0-9]{3}"_s, false, names,
                  TEntryKind::Any);
    EXPECT_EQ(names, (QStringList{u"kept"_s, u"ABC_12345678.001"_s, u"ABC_12345678.002"_s,
                                  u"ABC_12345678.006"_s, u"xABC_12345678.004"_s}));
}

// Only etykieta_001.txt passes both the case-insensitive mask and the case-sensitive pattern; the
// other names differ in case, digit count or extension.
TEST(ListDirectory, MaskIgnoresCaseWhilePatternRespectsIt)
{
    QTemporaryDir dir;
    for (const QString &file : {u"etykieta_001.txt"_s, u"ETYKIETA_002.TXT"_s, u"etykieta_003.TXT"_s,
                                u"etykieta_04.txt"_s, u"etykieta_005.skt"_s})
        TestSupport::WriteFile(dir.filePath(file), "x");
    QStringList names;
    ListDirectory(dir.path(), QString::fromUtf16(LabelFileMask), QString::fromUtf16(LabelFilePattern),
                  true, names);
    EXPECT_EQ(names, (QStringList{u"etykieta_001.txt"_s}));

    // names still held etykieta_001.txt from the call above, yet the expected result is empty,
    // since no file fits the leftover-report pattern.
    ListDirectory(dir.path(), QString::fromUtf16(TextFileMask),
                  QString::fromUtf16(LeftoverReportPattern), true, names, TEntryKind::Files);
    EXPECT_TRUE(names.isEmpty());
    // A missing folder gives an empty list.
    ListDirectory(dir.filePath(u"missing"_s), u"*"_s, u""_s, true, names);
    EXPECT_TRUE(names.isEmpty());
}
