/*
 * Tests medium handling. It checks the static validators CheckCashRegister and CheckReportDate
 * against parameter tables. It also checks command 0x0002, which validates printer number and
 * disk, requires enough free space, and creates or reuses the medium folder. The folder is named
 * from the upper-cased number, an underscore and the three-digit disk, and it is stored as current
 * in the settings. With keep flag 0 the folder is emptied by a background task whose result is
 * fetched by Poll.
 */
#include "LinkFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "TestSupport.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// No medium is opened in SetUp, so each test begins with an empty archive folder.
class MediumTest : public TLinkFixture
{
protected:
    void SetUp() override
    {
        TLinkFixture::SetUp();
        MakeArchiver();
    }
    // These are the printer text padded to 13 bytes, the disk and the keep byte. 1 keeps the
    // folder's contents, and 0 starts afresh through a task.
    QByteArray OpenCommand(const char *printer, int disk, int keep)
    {
        return TPayload().Text(printer, 13).U16(disk).U8(keep).bytes;
    }
};

// other is the number to compare against. An empty other checks only the form, while a non-empty
// one must name the same printer, ignoring letter case and space versus underscore.
struct TCashCase
{
    const char *number;
    const char *other;
    bool valid;
};

class CheckCashRegisterTest : public ::testing::TestWithParam<TCashCase> {};

struct TDateCase
{
    int year, month, day;
    TDF_Arhiver::TDateVariant variant;
    bool valid;
};

class CheckReportDateTest : public ::testing::TestWithParam<TDateCase> {};

struct TOpenNumberCase
{
    const char *number;
    quint8 state;
    const char *folder;   // the one folder the archive holds afterwards, or none
};

class OpenNumberTest : public MediumTest, public ::testing::WithParamInterface<TOpenNumberCase> {};

} // namespace

TEST_P(CheckCashRegisterTest, AcceptsOnlyWellFormedNumbersOfTheSamePrinter)
{
    const TCashCase c = GetParam();
    EXPECT_EQ(TDF_Arhiver::CheckCashRegister(QString::fromLatin1(c.number), QString::fromLatin1(c.other)),
              c.valid)
        << c.number << " / " << c.other;
}

// The accepted cases are a three-character prefix starting with a letter, a space or underscore,
// then eight plain digits. Signs, inner or trailing spaces, hex, dots, slashes, other letters and
// non-ASCII bytes are refused.
INSTANTIATE_TEST_SUITE_P(
    Numbers, CheckCashRegisterTest,
    ::testing::Values(TCashCase{"ABC 12345678", "", true}, TCashCase{"abc_12345678", "", true},
                      TCashCase{"AB  12345678", "", true}, TCashCase{"ABC +1234567", "", false},
                      TCashCase{"ABC -1234567", "", false}, TCashCase{"ABC 1234567 ", "", false},
                      TCashCase{"ABC \xB9\xB2" "345678", "", false},
                      TCashCase{"ABC 12345678", "abc_12345678", true},
                      TCashCase{"ABC 12345678", "ABD 12345678", false},
                      TCashCase{"ABC 1234567X", "", false}, TCashCase{"ABC 1234 678", "", false},
                      TCashCase{"ABC  1234567", "", false}, TCashCase{"ABC 0x123456", "", false},
                      TCashCase{"ABC 1234567", "", false}, TCashCase{"1BC 12345678", "", false},
                      TCashCase{"ABC/12345678", "", false}, TCashCase{"ABC_../../..", "", false},
                      TCashCase{"ABC .1234567", "", false}, TCashCase{"A.C 12345678", "", false},
                      TCashCase{"ABC 12345678", "AB", false}));

TEST_P(CheckReportDateTest, FollowsTheVariantsCalendar)
{
    const TDateCase c = GetParam();
    EXPECT_EQ(TDF_Arhiver::CheckReportDate(c.year, c.month, c.day, c.variant), c.valid)
        << c.year << "-" << c.month << "-" << c.day;
}

using V = TDF_Arhiver::TDateVariant;
// Close follows the real calendar up to 2200-12-31, while 2000-02-29 and 2013-02-29 are refused.
// Open accepts 99 in month or day but refuses day 0, month 13 and 2100-02-29. Query accepts zeros
// but refuses 1999 and 31 June.
INSTANTIATE_TEST_SUITE_P(
    Dates, CheckReportDateTest,
    ::testing::Values(TDateCase{2012, 2, 29, V::Close, true}, TDateCase{2013, 2, 29, V::Close, false},
                      TDateCase{2000, 2, 29, V::Close, false}, TDateCase{2200, 12, 31, V::Close, true},
                      TDateCase{2201, 1, 1, V::Close, false}, TDateCase{2012, 4, 31, V::Close, false},
                      TDateCase{9999, 99, 99, V::Open, true}, TDateCase{2012, 99, 40, V::Open, true},
                      TDateCase{2012, 99, 0, V::Open, false}, TDateCase{2012, 3, 99, V::Open, true},
                      TDateCase{2012, 13, 1, V::Open, false}, TDateCase{2100, 2, 29, V::Open, false},
                      TDateCase{0, 0, 0, V::Query, true}, TDateCase{0, 2, 29, V::Query, true},
                      TDateCase{2012, 0, 77, V::Query, true}, TDateCase{2012, 6, 31, V::Query, false},
                      TDateCase{1999, 1, 1, V::Query, false}));

TEST_F(MediumTest, OpeningAMissingMediumCreatesItAndMakesItCurrent)
{
    EXPECT_EQ(Send(0x0002, OpenCommand("ABC 12345678", 7, 1)), QByteArray::fromHex("02028001" "00AA03"));
    // The folder is created, and number, disk and native-separator path become current in the
    // settings.
    EXPECT_TRUE(QFileInfo(Medium()).isDir());
    const auto stored = ReadSettings();
    EXPECT_EQ(stored->CurrentCashRegister(), u"ABC 12345678"_s);
    EXPECT_EQ(stored->CurrentDiskNumber(), 7);
    EXPECT_EQ(stored->CurrentDiskDirectory(), QDir::toNativeSeparators(Medium()));
    // A repeat after an ordinary answer finds no remove-folder task.
    EXPECT_EQ(Poll(), Status(0x8002, st_error));
}

TEST_F(MediumTest, RefusesBadChecksumsAndMalformedRequests)
{
    QByteArray damaged = Sealed(0x0002, OpenCommand("ABC 12345678", 7, 1));
    // Flipping one byte of the sealed frame fails the checksum.
    damaged[7] = char(damaged[7] ^ 1);
    EXPECT_EQ(Feed(damaged), Status(0x8002, st_bad_checksum));
    // Disk 1000 or 0, a seven-digit number, a leading digit and a slash are each refused. The
    // archive stays empty.
    EXPECT_EQ(Send(0x0002, OpenCommand("ABC 12345678", 1000, 1)), Status(0x8002, st_invalid));
    EXPECT_EQ(Send(0x0002, OpenCommand("ABC 12345678", 0, 1)), Status(0x8002, st_invalid));
    EXPECT_EQ(Send(0x0002, OpenCommand("ABC 1234567", 7, 1)), Status(0x8002, st_invalid));
    EXPECT_EQ(Send(0x0002, OpenCommand("1BC 12345678", 7, 1)), Status(0x8002, st_invalid));
    EXPECT_EQ(Send(0x0002, OpenCommand("ABC/..345678", 7, 1)), Status(0x8002, st_invalid));
    EXPECT_TRUE(QDir(fArchive).isEmpty());
}

TEST_F(MediumTest, FreeSpaceLimitIsInMillionsOfBytes)
{
    // 9999999 bytes free is below the ten-million limit: the answer is st_no_space and no folder
    // is made. Exactly 10000000 is enough.
    fFreeSpace = 9999999;
    EXPECT_EQ(Send(0x0002, OpenCommand("ABC 12345678", 7, 1)), Status(0x8002, st_no_space));
    EXPECT_FALSE(QFileInfo::exists(Medium()));
    fFreeSpace = 10000000;
    EXPECT_EQ(Send(0x0002, OpenCommand("ABC 12345678", 7, 1)), Status(0x8002, st_ok));
}

TEST_F(MediumTest, StartingAfreshEmptiesTheFolderOnceAndThePollsFollowTheTask)
{
    OpenMedium(7);
    TestSupport::WriteFile(Medium() + u"2012/03/05/0001.txt"_s, "stary");
    OpenMedium(8);
    // Reopening disk 7 afresh while disk 8 is current empties the folder through a task. It
    // answers st_wait, and the poll then gives st_ok.
    EXPECT_EQ(Send(0x0002, OpenCommand("ABC 12345678", 7, 0)), Status(0x8002, st_wait));
    fArch->WaitForTasks();
    EXPECT_EQ(Poll(), Status(0x8002, st_ok));
    EXPECT_TRUE(QFileInfo(Medium()).isDir());
    EXPECT_TRUE(QDir(Medium()).isEmpty());
    EXPECT_EQ(ReadSettings()->CurrentDiskNumber(), 7);

    TestSupport::WriteFile(Medium() + u"nowy.txt"_s, "nowy");
    // Disk 7 is already current now, so the fresh start empties nothing and nowy.txt stays. A
    // fresh start of disk 8 then answers st_error.
    EXPECT_EQ(Send(0x0002, OpenCommand("ABC 12345678", 7, 0)), Status(0x8002, st_wait));
    fArch->WaitForTasks();
    EXPECT_TRUE(QFileInfo::exists(Medium() + u"nowy.txt"_s));
    EXPECT_EQ(Send(0x0002, OpenCommand("ABC 12345678", 8, 0)), Status(0x8002, st_error));
}

TEST_F(MediumTest, StartingAfreshFailsWithNoSpaceWhenTheDriveIsFullAfterDeleting)
{
    OpenMedium(7);
    // With only 1000 bytes free, the task fails with st_no_space after deleting.
    fFreeSpace = 1000;
    EXPECT_EQ(Send(0x0002, OpenCommand("ABC 12345678", 7, 0)), Status(0x8002, st_wait));
    fArch->WaitForTasks();
    EXPECT_EQ(Poll(), Status(0x8002, st_no_space));
}

TEST_F(MediumTest, NumberInSmallLettersNamesTheSameFolder)
{
    EXPECT_EQ(Send(0x0002, OpenCommand("abc 12345678", 7, 1)), Status(0x8002, st_ok));
    // Lower case is folded to upper, the space becomes an underscore, and the disk follows as
    // three digits.
    EXPECT_EQ(QDir(fArchive).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{u"ABC_12345678.007"_s});
}

// Every folder the archiver creates carries eight digits after the separator.
TEST_P(OpenNumberTest, OnlyNumbersWithEightDigitsMakeAMediumFolder)
{
    const TOpenNumberCase c = GetParam();
    EXPECT_EQ(Send(0x0002, OpenCommand(c.number, 7, 1)), Status(0x8002, c.state)) << c.number;
    const QStringList folders = QDir(fArchive).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    // Each case leaves exactly the one expected folder or none at all.
    EXPECT_EQ(folders, c.folder ? QStringList{QString::fromLatin1(c.folder)} : QStringList{}) << c.number;
}

// "AB  12345678" shows that only the separator space becomes an underscore. A nine-digit number is
// refused.
INSTANTIATE_TEST_SUITE_P(
    Numbers, OpenNumberTest,
    ::testing::Values(TOpenNumberCase{"ABC 12345678", st_ok, "ABC_12345678.007"},
                      TOpenNumberCase{"AB  12345678", st_ok, "AB _12345678.007"},
                      TOpenNumberCase{"ab _00000000", st_ok, "AB _00000000.007"},
                      TOpenNumberCase{"ABC -1234567", st_invalid, nullptr},
                      TOpenNumberCase{"ABC +1234567", st_invalid, nullptr},
                      TOpenNumberCase{"ABC 1234567 ", st_invalid, nullptr},
                      TOpenNumberCase{"ABC  1234567", st_invalid, nullptr},
                      TOpenNumberCase{"ABC 123456789", st_invalid, nullptr}));
