/*
 * Checks the naming rules of the archive tree: which year, month, day and report names are valid
 * for their kind, and the shown and folder forms of a printer's unique number. It also checks that
 * text which could lead outside the archive is refused, that every path is built with the
 * platform's separators, that medium folder names parse back, that wildcard masks ignore case, and
 * which names count as leftover reports. Expected paths are written with '/' and passed through P.
 */
#include <cctype>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include <QDir>

#include "shared/AppError.h"
#include "shared/ArchiveLayout.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// Paths in the expectations are written with "/" and turned into the platform's separator.
QString P(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

} // namespace

struct TNameCase
{
    const char16_t *name;
    TArchiveNameKind kind;
    bool accepted;
};

class ArchiveNames : public ::testing::TestWithParam<TNameCase> {};

TEST_P(ArchiveNames, AreAcceptedOnlyWhenValidForTheirKind)
{
    EXPECT_EQ(ValidateArchiveName(QStringView(GetParam().name), GetParam().kind), GetParam().accepted)
        << QString::fromUtf16(GetParam().name).toStdString();
}

using K = TArchiveNameKind;
// Years are 2000..9999 in four digits; months are 1..12 in one or two digits. A day folder is
// yyyymmdd, checked as a real date from 2000 on: 20000229 passes because 2000 is a leap year, and
// 21000229 fails because 2100 is not. A report file is four digits from 0001 to 9999 plus ".txt"
// in any case.
INSTANTIATE_TEST_SUITE_P(
    Table, ArchiveNames,
    ::testing::Values(
        TNameCase{u"2000", K::YearFolder, true}, TNameCase{u"9999", K::YearFolder, true},
        TNameCase{u"1999", K::YearFolder, false}, TNameCase{u"10000", K::YearFolder, false},
        TNameCase{u"20x0", K::YearFolder, false}, TNameCase{u"", K::YearFolder, false},
        TNameCase{u"-2010", K::YearFolder, false},
        TNameCase{u"01", K::MonthFolder, true}, TNameCase{u"12", K::MonthFolder, true},
        TNameCase{u"1", K::MonthFolder, true}, TNameCase{u"00", K::MonthFolder, false},
        TNameCase{u"13", K::MonthFolder, false}, TNameCase{u"1a", K::MonthFolder, false},
        TNameCase{u"20120229", K::DayFolder, true}, TNameCase{u"20110229", K::DayFolder, false},
        TNameCase{u"20000229", K::DayFolder, true}, TNameCase{u"21000229", K::DayFolder, false},
        TNameCase{u"20100431", K::DayFolder, false}, TNameCase{u"20100599", K::DayFolder, false},
        TNameCase{u"20109901", K::DayFolder, false}, TNameCase{u"19991231", K::DayFolder, false},
        TNameCase{u"20100500", K::DayFolder, false}, TNameCase{u"2010053", K::DayFolder, false},
        TNameCase{u"20100531xyz", K::DayFolder, true},   // read by position; the rest is ignored
        TNameCase{u"0012.txt", K::ReportFile, true}, TNameCase{u"0012.TXT", K::ReportFile, true},
        TNameCase{u"9999.txt", K::ReportFile, true}, TNameCase{u"0001.Txt", K::ReportFile, true},
        TNameCase{u"12.txt", K::ReportFile, false}, TNameCase{u"0000.txt", K::ReportFile, false},
        TNameCase{u"00012.txt", K::ReportFile, false}, TNameCase{u"0012.skt", K::ReportFile, false},
        TNameCase{u"0012xtxt", K::ReportFile, false}, TNameCase{u"+012.txt", K::ReportFile, false}),
    [](const auto &info) {
        // Test names may hold only letters, digits and underscores, so every other character
        // becomes '_', and the index keeps names unique: "0012.txt" in row 24 gives "24_0012_txt".
        // The ch < 0x80 test keeps isalnum within the range of values it accepts.
        std::string name = std::to_string(info.index) + "_";
        for (const char16_t ch : std::u16string_view(info.param.name))
            name += (ch < 0x80 && std::isalnum(static_cast<int>(ch))) ? static_cast<char>(ch) : '_';
        return name;
    });

// The shown form is three capital letters, a blank and eight digits; the folder form has '_' in
// place of the blank. Conversion swaps only that character, and a text too short to have it, such
// as "AB", comes back unchanged.
TEST(CashRegisterForms, ShownAndFolderFormsAreCheckedAndConverted)
{
    EXPECT_TRUE(IsShownCashRegister(u"ABC 12345678"));
    EXPECT_FALSE(IsShownCashRegister(u"ABC_12345678"));
    EXPECT_FALSE(IsShownCashRegister(u"abc 12345678"));
    EXPECT_FALSE(IsShownCashRegister(u"ABC 1234567"));
    EXPECT_TRUE(IsFolderCashRegister(u"ABC_12345678"));
    EXPECT_FALSE(IsFolderCashRegister(u"AB1_12345678"));
    EXPECT_EQ(CashRegisterFolderForm(u"ABC 12345678"), u"ABC_12345678"_s);
    EXPECT_EQ(CashRegisterShownForm(u"ABC_12345678"), u"ABC 12345678"_s);
    EXPECT_EQ(CashRegisterShownForm(u"AB"), u"AB"_s);
}

TEST(CashRegisterForms, TextThatCouldLeaveTheArchiveIsRefused)
{
    // Each text has a path separator, a dot, a colon, a control character or the wrong length;
    // every builder that takes a printer throws for it.
    for (const QString &bad : {u"AB/_1234/../"_s, u"ABC 1234.678"_s, u"..\\ 1234567"_s,
                               u"ABC 1234567"_s, u"ABC 12345:78"_s, u"ABC 1234567\u0001"_s}) {
        EXPECT_FALSE(IsSafeCashRegister(bad)) << bad.toStdString();
        EXPECT_THROW(MediumFolderPath(u"/a/"_s, bad, 1), TAppError) << bad.toStdString();
        EXPECT_THROW(NoMediumReportPath(u"/a/"_s, bad), TAppError);
        EXPECT_THROW(KeyFilePath(u"/a/m/"_s, bad, 1), TAppError);
    }
    // The printer's own check lets more through than the shown form; such a number still names a folder.
    EXPECT_EQ(MediumFolderName(u"AB  -1234567", 5), u"AB _-1234567.005"_s);
}

// A medium folder is the folder form, a dot, and the medium in at least three digits (1000 stays
// whole). The root may come with or without its last separator, in Qt's form or the native one.
// Day folders are zero-padded and built as given, even 9999/99/99. Digests replace ".txt" with
// ".skt", and the report of unknown number is 9999.txt.
TEST(ArchivePaths, EveryNameOfTheTreeIsFormedAsTheArchiverWritesIt)
{
    const QString root = P(u"/arch"_s);
    const QString medium = MediumFolderPath(root, u"ABC 12345678", 7);
    EXPECT_EQ(medium, P(u"/arch/ABC_12345678.007/"_s));
    EXPECT_EQ(MediumFolderPath(P(u"/arch/"_s), u"ABC_12345678", 7), medium);
    // A root in Qt's form ('/' on Windows too, as its folder dialog gives it) ends in one form.
    EXPECT_EQ(MediumFolderPath(u"/arch/"_s, u"ABC_12345678", 7), medium);
    EXPECT_EQ(ReportFilePath(DateFolderPath(MediumFolderPath(u"/arch"_s, u"ABC_12345678", 7), 2012, 3, 5), 12),
              P(u"/arch/ABC_12345678.007/2012/03/05/0012.txt"_s));
    EXPECT_EQ(MediumFolderName(u"ABC 12345678", 1000), u"ABC_12345678.1000"_s);
    const QString day = DateFolderPath(medium, 2012, 3, 5);
    EXPECT_EQ(day, P(u"/arch/ABC_12345678.007/2012/03/05/"_s));
    EXPECT_EQ(DateFolderPath(medium, QDate(2012, 3, 5)), day);
    EXPECT_EQ(DateFolderPath(medium, 9999, 99, 99), P(u"/arch/ABC_12345678.007/9999/99/99/"_s));
    EXPECT_EQ(ReportFilePath(day, 12), P(u"/arch/ABC_12345678.007/2012/03/05/0012.txt"_s));
    EXPECT_EQ(DigestFilePath(ReportFilePath(day, 12)), P(u"/arch/ABC_12345678.007/2012/03/05/0012.skt"_s));
    EXPECT_EQ(ReportFilePath(medium, 12), P(u"/arch/ABC_12345678.007/0012.txt"_s));
    EXPECT_EQ(UnknownReportPath(medium), P(u"/arch/ABC_12345678.007/9999.txt"_s));
    EXPECT_EQ(NoMediumReportPath(root, u"ABC 12345678"), P(u"/arch/ABC_12345678_0000.txt"_s));
    EXPECT_EQ(DigestFilePath(NoMediumReportPath(root, u"ABC 12345678")), P(u"/arch/ABC_12345678_0000.skt"_s));
    EXPECT_EQ(LabelFileName(3), u"etykieta_003.txt"_s);
    EXPECT_EQ(LabelFilePath(medium, u"etykieta_003.txt"), P(u"/arch/ABC_12345678.007/etykieta_003.txt"_s));
    EXPECT_EQ(LabelDigestPath(medium, u"etykieta_003.txt"), P(u"/arch/ABC_12345678.007/etykieta_003.skt"_s));
    EXPECT_EQ(KeyFilePath(medium, u"ABC 12345678", 7), P(u"/arch/ABC_12345678.007/ABC_12345678_007.skt"_s));
    // By the five-character rule, "0012.TXT" gives "0012." plus "skt", the usual digest name,
    // while "00123.txt" gives "00123skt".
    EXPECT_EQ(LeftoverDigestPath(medium, u"0012.TXT"), P(u"/arch/ABC_12345678.007/0012.skt"_s));
    // The digest of a leftover is named by the first five characters of its name.
    EXPECT_EQ(LeftoverDigestPath(medium, u"x0012.txt"), P(u"/arch/ABC_12345678.007/x0012skt"_s));
    EXPECT_EQ(LeftoverDigestPath(medium, u"00123.txt"), P(u"/arch/ABC_12345678.007/00123skt"_s));
}

// Negative numbers and an invalid QDate throw. A label name is "etykieta_", three ASCII digits
// from 001 to 999, and ".txt" in any case; non-ASCII digits, signs, blanks and exponents are
// refused. The path builders throw for names with separators or "..", with other digit counts, or
// with another extension.
TEST(ArchivePaths, NegativeNumbersAndUnsafeLabelNamesAreRefused)
{
    EXPECT_THROW(ReportFileName(-1), TAppError);
    EXPECT_THROW(MediumFolderName(u"ABC 12345678", -7), TAppError);
    EXPECT_THROW(DateFolderPath(u"/m/"_s, 2012, -1, 5), TAppError);
    EXPECT_THROW(DateFolderPath(u"/m/"_s, QDate()), TAppError);
    EXPECT_TRUE(IsSafeLabelFileName(u"ETYKIETA_001.TXT"));
    for (const QString &good : {u"etykieta_001.txt"_s, u"ETYKIETA_999.TXT"_s, u"Etykieta_010.tXt"_s})
        EXPECT_TRUE(IsLabelFileName(good)) << good.toStdString();
    for (const QString &odd : {u"etykieta_000.txt"_s, u"etykieta_+01.txt"_s, u"etykieta_ 01.txt"_s,
                               u"etykieta_1e1.txt"_s, u"etykieta_001.txt/"_s, u"etykieta_001.tx"_s,
                               u"etykieta_\u0661\u0662\u0663.txt"_s})
        EXPECT_FALSE(IsLabelFileName(odd)) << odd.toStdString();
    for (const QString &bad : {u"etykieta_/..txt"_s, u"etykieta_..\\.txt"_s, u"etykieta_01.txt"_s,
                               u"etykieta_0001.txt"_s, u"label_00001.txt"_s, u"etykieta_001.exe"_s}) {
        EXPECT_FALSE(IsSafeLabelFileName(bad)) << bad.toStdString();
        EXPECT_THROW(LabelFilePath(u"/m/"_s, bad), TAppError);
        EXPECT_THROW(LabelDigestPath(u"/m/"_s, bad), TAppError);
    }
}

// Only a folder form with exactly three medium digits parses. The printer comes back in shown
// form, and DiskText keeps the digits as written.
TEST(MediumFolderNames, ParseBackIntoPrinterAndMedium)
{
    const std::optional<TMediumFolder> medium = ParseMediumFolderName(u"ABC_12345678.007");
    ASSERT_TRUE(medium);
    EXPECT_EQ(medium->CashRegister, u"ABC 12345678"_s);
    EXPECT_EQ(medium->DiskNumber, 7);
    EXPECT_EQ(medium->DiskText, u"007"_s);
    for (const char16_t *bad : {u"ABC_12345678.07", u"ABC_12345678.0070", u"abc_12345678.007",
                                u"ABC 12345678.007", u"xABC_12345678.007", u"ABC_12345678x007"})
        EXPECT_FALSE(ParseMediumFolderName(QStringView(bad))) << QString::fromUtf16(bad).toStdString();
}

struct TMaskCase
{
    const char16_t *name;
    const char16_t *mask;
    bool matches;
};

class Masks : public ::testing::TestWithParam<TMaskCase> {};

TEST_P(Masks, MatchWithoutRegardToCase)
{
    EXPECT_EQ(MatchesMask(QStringView(GetParam().name), QStringView(GetParam().mask)), GetParam().matches);
}

// '*' matches any run of characters and '?' exactly one, over the whole name and without regard to
// case, Polish letters included. "*." matches a name with no dot, so "2010" fits and
// "ABC_12345678.007" does not; the empty name fits "*".
INSTANTIATE_TEST_SUITE_P(
    Table, Masks,
    ::testing::Values(
        TMaskCase{u"0012.TXT", u"*.txt", true}, TMaskCase{u"0012.txt.bak", u"*.txt", false},
        TMaskCase{u"ETYKIETA_001.TXT", u"etykieta*.txt", true}, TMaskCase{u"etykieta.txt", u"etykieta*.txt", true},
        TMaskCase{u"xetykieta_001.txt", u"etykieta*.txt", false}, TMaskCase{u"2010", u"*.", true},
        TMaskCase{u"ABC_12345678.007", u"*.", false}, TMaskCase{u"a.b.c", u"*.*", true},
        TMaskCase{u"abc", u"a?c", true}, TMaskCase{u"ac", u"a?c", false}, TMaskCase{u"", u"*", true},
        TMaskCase{u"aXbXc", u"*x*c", true}, TMaskCase{u"ŁÓDŹ.txt", u"łódź*", true}));

// Leftovers are four-digit .txt names in any case; digests and label files are not.
TEST(Leftovers, PartSendAndUnknownCopiesAreFoundByMaskAndPattern)
{
    EXPECT_TRUE(IsLeftoverReportName(u"0012.txt"));
    EXPECT_TRUE(IsLeftoverReportName(u"9999.TXT"));
    EXPECT_TRUE(IsLeftoverReportName(u"0012.tXt"));
    EXPECT_FALSE(IsLeftoverReportName(u"0012.skt"));
    EXPECT_FALSE(IsLeftoverReportName(u"etykieta_001.txt"));
}
