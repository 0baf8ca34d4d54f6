/*
 * Checks the reading of label text files into TDiskLabel, the TDiskLabelList that holds several
 * labels, and LoadDiskLabels, which reads a folder's labels of one printer. Label texts are built
 * from ClosedLabel, with one line swapped by With or the tail cut off by FirstLines. LabelFiles
 * writes them as CP1250 with CRLF line ends into a temporary folder of each test's own. A bad
 * label must end in one TAppError that names the 1-based line and, for a file, the file and its
 * folder.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "shared/AppError.h"
#include "shared/CodePage.h"
#include "shared/TDiskLabel_class.h"
#include "TestSupport.h"

using namespace Qt::Literals::StringLiterals;

namespace {

const QString DataDir = QStringLiteral(PELVARO_TEST_DATA "/shared/");
// Passed to every load, so results do not depend on the day the tests run; an open label takes
// this date as its last date.
const TFixedClock LoadTime(QDateTime(QDate(2024, 2, 15), QTime(10, 30)));

// Builds a turnover line in fixed columns: the caption padded to 22 characters, the amount
// right-aligned in 14, one blank, and the currency padded to 10. "PLN" becomes "PLN" plus seven
// blanks, which is why the parsed currencies below keep their trailing blanks.
QString Turnover(const QString &amount, const QString &currency)
{
    return u"Łączny obrót:"_s.leftJustified(22) + amount.rightJustified(14) + u' '
        + currency.leftJustified(10);
}

// A closed label of medium 7, reports 1 to 365, one turnover in PLN and two RAM clearings.
QStringList ClosedLabel()
{
    return {u"Numer nośnika: 007"_s,
            u"Dane z drukarki o numerze unikatowym: ABC 12345678"_s,
            u"NIP użytkownika drukarki: 526-104-08-28"_s,
            u"Raport początkowy: 0001 z dnia 01-01-2010"_s,
            u"Raport końcowy: 0365 z dnia 31-12-2010"_s,
            u"Data zamknięcia nośnika:  31-12-2010  23:59:58"_s,
            Turnover(u"1234.50"_s, u"PLN"_s),
            u"w tym podatek"_s,
            u"Zerow. RAM: 002"_s};
}

// Returns a copy of lines with the 1-based line lineNumber replaced; lines comes by value, so the
// caller's list is untouched. lineNumber must lie in 1..lines.size().
QStringList With(QStringList lines, int lineNumber, const QString &text)
{
    lines[lineNumber - 1] = text;
    return lines;
}

QStringList FirstLines(int count)
{
    return ClosedLabel().first(count);
}

class LabelFiles : public ::testing::Test
{
protected:
    // Writes the label under name in fDir and returns the full path; an empty list gives an empty
    // file.
    QString WriteLabel(const QString &name, const QStringList &lines) const
    {
        const QString path = fDir.filePath(name);
        TestSupport::WriteFile(path, ToCp1250(lines.join(u"\r\n"_s)));
        return path;
    }

    // The line that a label error of a file in fDir ends with.
    QString InFile(const QString &name) const
    {
        // Native separators, so the expected text also matches the message on Windows.
        return u"\nPlik etykiety: %1, folder nośnika: %2"_s.arg(name, QDir::toNativeSeparators(fDir.path()));
    }

    QTemporaryDir fDir;
};

} // namespace

struct TBadLabel
{
    const char *name;
    QStringList lines;
    QString message;
};

class BadLabels : public LabelFiles, public ::testing::WithParamInterface<TBadLabel> {};

// Each bad label is loaded twice: from a file, where the message must end with InFile's line, and
// from lines, where it is the bare message. FAIL() returns from the test, so a label that loads
// ends the case there.
TEST_P(BadLabels, FailWithOneErrorNamingTheLineAndTheFile)
{
    const QString path = WriteLabel(u"etykieta_007.txt"_s, GetParam().lines);
    try {
        TDiskLabel label(path, LoadTime);
        FAIL() << "loaded";
    } catch (const TAppError &e) {
        EXPECT_EQ(e.Message(), GetParam().message + InFile(u"etykieta_007.txt"_s));
    }
    TDiskLabel label;
    try {
        label.LoadFromLines(GetParam().lines, LoadTime);
        FAIL() << "loaded";
    } catch (const TAppError &e) {
        EXPECT_EQ(e.Message(), GetParam().message);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, BadLabels,
    ::testing::Values(
        TBadLabel{"EmptyFile", {}, u"Błąd w wierszu 1. Nieprawidłowy format etykiety dysku."_s},
        TBadLabel{"FiveLines", FirstLines(5), u"Błąd w wierszu 6. Nieprawidłowy format etykiety dysku."_s},
        TBadLabel{"SixLines", FirstLines(6), u"Błąd w wierszu 7. Nieprawidłowy format etykiety dysku."_s},
        TBadLabel{"NoRamLineAfterTurnover", FirstLines(8),
                  u"Błąd w wierszu 9. Nieprawidłowy format etykiety dysku."_s},
        TBadLabel{"MediumZero", With(ClosedLabel(), 1, u"Numer nośnika: 000"_s),
                  u"Błąd w wierszu 1. Numer dysku musi być w zakresie od 1 do 999."_s},
        TBadLabel{"MediumAbove999", With(ClosedLabel(), 1, u"Numer nośnika: 1000"_s),
                  u"Błąd w wierszu 1. Numer dysku musi być w zakresie od 1 do 999."_s},
        TBadLabel{"MediumNotANumber", With(ClosedLabel(), 1, u"Numer nośnika: 0x7"_s),
                  u"Błąd w wierszu 1. '0x7' nie jest poprawną liczbą całkowitą."_s},
        TBadLabel{"NoCaptionMark", With(ClosedLabel(), 2, u"ABC 12345678"_s),
                  u"Błąd w wierszu 2. Nieprawidłowy format etykiety dysku."_s},
        TBadLabel{"ShortUniqueNumber", With(ClosedLabel(), 2, u"Dane z drukarki o numerze unikatowym: ABC 1234567"_s),
                  u"Błąd w wierszu 2. Nieprawidłowy number unikatowy drukarki fiskalnej - ABC 1234567"_s},
        TBadLabel{"NipTooShort", With(ClosedLabel(), 3, u"NIP użytkownika drukarki: 123456789"_s),
                  u"Błąd w wierszu 3. Niewłaściwa długość NIP-u - 123456789"_s},
        TBadLabel{"NipNineDigits", With(ClosedLabel(), 3, u"NIP użytkownika drukarki: 123-456-78-9"_s),
                  u"Błąd w wierszu 3. Niewłaściwa ilość cyfr w NIP-ie - 123-456-78-9"_s},
        TBadLabel{"NipWithDots", With(ClosedLabel(), 3, u"NIP użytkownika drukarki: 123.456.78.90"_s),
                  u"Błąd w wierszu 3. Niedozwolone znaki w NIP-ie - 123.456.78.90"_s},
        TBadLabel{"FirstReportZero", With(ClosedLabel(), 4, u"Raport początkowy: 0000 z dnia 01-01-2010"_s),
                  u"Błąd w wierszu 4. Numer raportu fiskalengo musi być w zakresie od 1 do 2200."_s},
        TBadLabel{"FirstReportNotANumber", With(ClosedLabel(), 4, u"Raport początkowy: 00a1 z dnia 01-01-2010"_s),
                  u"Błąd w wierszu 4. '00a1' nie jest poprawną liczbą całkowitą."_s},
        TBadLabel{"BadFirstDate", With(ClosedLabel(), 4, u"Raport początkowy: 0001 z dnia 29-02-2011"_s),
                  u"Błąd w wierszu 4. Nieprawidłowy format daty (dd-mm-rrrr) - 29-02-2011"_s},
        TBadLabel{"LastReportAbove2200", With(ClosedLabel(), 5, u"Raport końcowy: 2201 z dnia 31-12-2010"_s),
                  u"Błąd w wierszu 5. Numer raportu fiskalengo musi być w zakresie od 1 do 2200."_s},
        TBadLabel{"BadCloseTime", With(ClosedLabel(), 6, u"Data zamknięcia nośnika:  31-12-2010  24:00:00"_s),
                  u"Błąd w wierszu 6. Nieprawidłowy format daty (dd-mm-rrrr  hh:mm:ss) - 31-12-2010  24:00:00"_s},
        TBadLabel{"TurnoverNotANumber", With(ClosedLabel(), 7, Turnover(u"12x4.50"_s, u"PLN"_s)),
                  u"Błąd w wierszu 7. Nieprawidłowy obrót dysku."_s},
        TBadLabel{"TurnoverNegative", With(ClosedLabel(), 7, Turnover(u"-1.00"_s, u"PLN"_s)),
                  u"Błąd w wierszu 7. Nieprawidłowy obrót dysku."_s},
        TBadLabel{"TurnoverTooShort", With(ClosedLabel(), 7, u"obrót"_s),
                  u"Błąd w wierszu 7. Nieprawidłowy obrót dysku."_s}),
    [](const auto &info) { return std::string(info.param.name); });

// Currencies keep the blanks of their 10-character column, so ixOfCurrency finds "EUR" only when
// it is padded and gives -1 for the bare code.
TEST_F(LabelFiles, ClosedLabelInCp1250WithTwoCurrencies)
{
    const TDiskLabel label(DataDir + u"label_closed_cp1250.txt"_s, LoadTime);
    EXPECT_EQ(label.Number, 2);
    EXPECT_EQ(label.CashRegister, u"ABC 12345678"_s);
    EXPECT_EQ(label.NIP, u"526-104-08-28"_s);
    EXPECT_EQ(label.ReportFrom, 366);
    EXPECT_EQ(label.ReportTo, 730);
    EXPECT_EQ(label.ReportFromDate, QDate(2011, 1, 1));
    EXPECT_EQ(label.ReportToDate, QDate(2011, 12, 31));
    EXPECT_EQ(label.CloseDiskDate, QDateTime(QDate(2011, 12, 31), QTime(23, 59, 58)));
    EXPECT_TRUE(label.IsClosed());
    ASSERT_EQ(label.DiskSums.size(), 2);
    EXPECT_EQ(label.DiskSums[0].Currency, u"PLN       "_s);
    EXPECT_EQ(label.DiskSums[0].Sum, 12345678) << "hundredths";
    EXPECT_EQ(label.DiskSums[1].Currency, u"EUR       "_s);
    EXPECT_EQ(label.DiskSums[1].Sum, 100050);
    EXPECT_EQ(label.ixOfCurrency(u"EUR       "_s), 1);
    EXPECT_EQ(label.ixOfCurrency(u"EUR"_s), -1);
    EXPECT_EQ(label.RAMClearCount, 3);
}

// An open medium: its last report is the top of the 1..2200 range and its last date is LoadTime's,
// 2024-02-15. The NIP keeps its letter prefix.
TEST_F(LabelFiles, OpenLabelInUtf8WithAMarkEndsAtTheMomentOfLoading)
{
    const TDiskLabel label(DataDir + u"label_open_utf8bom.txt"_s, LoadTime);
    EXPECT_EQ(label.Number, 3);
    EXPECT_EQ(label.NIP, u"PL 5261040828"_s);
    EXPECT_FALSE(label.IsClosed());
    EXPECT_EQ(label.ReportFrom, 731);
    EXPECT_EQ(label.ReportTo, 2200);
    EXPECT_EQ(label.ReportToDate, QDate(2024, 2, 15));
    EXPECT_TRUE(label.DiskSums.isEmpty());
    EXPECT_EQ(label.RAMClearCount, 0);
}

// A RAM line straight after the header gives no turnovers, and "004" reads as 4.
TEST_F(LabelFiles, TurnoverLinesAreOptionalAndAllAreRead)
{
    QStringList noTurnover = FirstLines(6);
    noTurnover << u"Zerow. RAM: 004"_s;
    const TDiskLabel plain(WriteLabel(u"a.txt"_s, noTurnover), LoadTime);
    EXPECT_TRUE(plain.DiskSums.isEmpty());
    EXPECT_EQ(plain.RAMClearCount, 4);

    // More turnovers than the old reader's table of 20 held.
    constexpr int Turnovers = 23;
    // Each turnover line is followed by one more line, as in ClosedLabel. Amounts may use a comma:
    // for i = 22, "22,25" gives 2225 hundredths. "---" reads as 0 clearings, and the line after
    // the RAM line is not read.
    QStringList many = FirstLines(6);
    for (int i = 0; i < Turnovers; ++i)
        many << Turnover(u"%1,25"_s.arg(i), u"W%1"_s.arg(i)) << u"-"_s;
    many << u"Zerow. RAM: ---"_s << u"ignored"_s;
    const TDiskLabel label(WriteLabel(u"b.txt"_s, many), LoadTime);
    ASSERT_EQ(label.DiskSums.size(), Turnovers);
    EXPECT_EQ(label.DiskSums.last().Sum, 2225);
    EXPECT_EQ(label.ixOfCurrency(u"W22       "_s), Turnovers - 1);
    EXPECT_EQ(label.RAMClearCount, 0);
}

// The blanks around the NIP are trimmed; the letters and hyphens stay.
TEST_F(LabelFiles, NipWithLettersBeforeTheDigitsPasses)
{
    const TDiskLabel label(
        WriteLabel(u"a.txt"_s, With(ClosedLabel(), 3, u"NIP użytkownika drukarki:  PL 123-456-78-90 "_s)),
        LoadTime);
    EXPECT_EQ(label.NIP, u"PL 123-456-78-90"_s);
}

// A failed load leaves the label empty, not a mix of the two files: medium 0, no printer, not
// closed. A missing file throws TAppError too.
TEST_F(LabelFiles, AFailedLoadLeavesNoPartOfTheLabel)
{
    TDiskLabel label(WriteLabel(u"good.txt"_s, ClosedLabel()), LoadTime);
    ASSERT_EQ(label.Number, 7);
    EXPECT_THROW(label.LoadFromFile(WriteLabel(u"bad.txt"_s, FirstLines(8)), LoadTime), TAppError);
    EXPECT_EQ(label.Number, 0);
    EXPECT_TRUE(label.CashRegister.isEmpty());
    EXPECT_FALSE(label.IsClosed());

    EXPECT_THROW(label.LoadFromFile(fDir.filePath(u"missing.txt"_s), LoadTime), TAppError);
}

// Cuts the stored label after every byte count from 0 to its full length. Each cut either loads as
// medium 2 or throws a TAppError that starts with the line prefix. CP1250 uses one byte per
// character, so no cut splits a character.
TEST_F(LabelFiles, EveryTruncationOfALabelLoadsOrFailsCleanly)
{
    const QByteArray bytes = TestSupport::ReadFile(DataDir + u"label_closed_cp1250.txt"_s);
    ASSERT_FALSE(bytes.isEmpty());
    const QString path = fDir.filePath(u"cut.txt"_s);
    for (qsizetype n = 0; n <= bytes.size(); ++n) {
        TestSupport::WriteFile(path, bytes.first(n));
        try {
            const TDiskLabel label(path, LoadTime);
            EXPECT_EQ(label.Number, 2);
        } catch (const TAppError &e) {
            EXPECT_TRUE(e.Message().startsWith(u"Błąd w wierszu "_s)) << e.what();
        }
    }
}

// PrintLabel appends six lines after what the list already holds: dates as dd-mm-yyyy, report
// numbers in four digits, and a rule of 42 hyphens.
TEST(DiskLabelPrint, PrintsSixLines)
{
    TDiskLabel label;
    label.LoadFromLines(ClosedLabel(), LoadTime);
    QStringList mm{u"before"_s};
    label.PrintLabel(mm);
    EXPECT_EQ(mm, (QStringList{u"before"_s, u"  ETYKIETA NOŚNIKA KOPII ELEKTRONICZNEJ"_s,
                              u"Numer nośnika: 007"_s, u"Zawiera dane z kasy: ABC 12345678"_s,
                              u"Od dnia 01-01-2010 do 31-12-2010"_s, u"Od rap. nr 0001 do 0365"_s,
                              QString(42, u'-')}));
}

// A failed add throws and adds nothing, so three labels remain. Sort orders them by medium number;
// ixOfDisk then gives the position (9 at index 2) or -1, and Delete(0) removes medium 2.
TEST_F(LabelFiles, ListOwnsSortsFindsAndWalksItsLabels)
{
    TDiskLabelList list;
    for (int number : {5, 2, 9}) {
        const QString path = WriteLabel(u"l%1.txt"_s.arg(number),
                                        With(ClosedLabel(), 1, u"Numer nośnika: %1"_s.arg(number)));
        EXPECT_EQ(list.AddFromFile(path, LoadTime).Number, number);
    }
    EXPECT_THROW(list.AddFromFile(WriteLabel(u"bad.txt"_s, {}), LoadTime), TAppError);
    ASSERT_EQ(list.Count(), 3);
    list.Sort();
    QList<int> numbers;
    for (const TDiskLabel &label : std::as_const(list))
        numbers << label.Number;
    EXPECT_EQ(numbers, (QList<int>{2, 5, 9}));
    EXPECT_EQ(list.ixOfDisk(9), 2);
    EXPECT_EQ(list.ixOfDisk(7), -1);
    list.Delete(0);
    EXPECT_EQ(list.Items(0).Number, 5);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
}

// File numbers and media are crossed (etykieta_001 holds medium 2, etykieta_002 holds medium 1),
// one name is in upper case, etykieta_004 holds medium 7 of another printer, and the .skt file is
// empty.
class DiskLabelFolder : public LabelFiles
{
protected:
    void SetUp() override
    {
        WriteLabel(u"etykieta_001.txt"_s, With(ClosedLabel(), 1, u"Numer nośnika: 002"_s));
        WriteLabel(u"etykieta_002.txt"_s, With(ClosedLabel(), 1, u"Numer nośnika: 001"_s));
        WriteLabel(u"ETYKIETA_003.TXT"_s, With(ClosedLabel(), 1, u"Numer nośnika: 003"_s));
        WriteLabel(u"etykieta_004.txt"_s,
                   With(ClosedLabel(), 2, u"Dane z drukarki o numerze unikatowym: XYZ 00000001"_s));
        WriteLabel(u"etykieta_005.skt"_s, {});
    }

    QList<int> Numbers(const TDiskLabelList &labels) const
    {
        QList<int> numbers;
        for (const TDiskLabel &label : labels)
            numbers << label.Number;
        return numbers;
    }
};

// The printer, given in folder form and lower case, comes back in shown form. The list holds media
// 1 and 2 in medium order, without medium 7 of the other printer.
TEST_F(DiskLabelFolder, KeepsTheLabelsOfOnePrinterGivenInFolderForm)
{
    TDiskLabelList labels;
    QString cashRegister = u"abc_12345678"_s;
    LoadDiskLabels(fDir.path(), cashRegister, labels, LoadTime);
    EXPECT_EQ(cashRegister, u"ABC 12345678"_s);
    EXPECT_EQ(Numbers(labels), (QList<int>{1, 2}));
}

// The second call replaces the list's contents rather than adding to them: with the other printer,
// only medium 7 is left.
TEST_F(DiskLabelFolder, EmptyPrinterIsTakenFromTheFirstLabel)
{
    TDiskLabelList labels;
    QString cashRegister;
    LoadDiskLabels(fDir.path(), cashRegister, labels, LoadTime);
    EXPECT_EQ(cashRegister, u"ABC 12345678"_s);
    EXPECT_EQ(Numbers(labels), (QList<int>{1, 2}));

    cashRegister = u"XYZ 00000001"_s;
    LoadDiskLabels(fDir.path(), cashRegister, labels, LoadTime);
    EXPECT_EQ(Numbers(labels), (QList<int>{7}));
}

TEST_F(DiskLabelFolder, ABadLabelThrowsAndKeepsThoseLoadedBefore)
{
    // Windows names files without regard to case: the bad label must not land in the foreign one.
    ASSERT_TRUE(QFile::remove(fDir.filePath(u"ETYKIETA_003.TXT"_s)));
    WriteLabel(u"etykieta_003.txt"_s, FirstLines(5));
    TDiskLabelList labels;
    QString cashRegister = u"ABC 12345678"_s;
    try {
        LoadDiskLabels(fDir.path(), cashRegister, labels, LoadTime);
        FAIL() << "loaded";
    } catch (const TAppError &e) {
        EXPECT_EQ(e.Message(), u"Błąd w wierszu 6. Nieprawidłowy format etykiety dysku."_s
                                   + InFile(u"etykieta_003.txt"_s));
    }
    // The labels read before the bad file stay in the list, in the order of their files and
    // unsorted: medium 2 from etykieta_001 comes first.
    EXPECT_EQ(Numbers(labels), (QList<int>{2, 1}));
}

// A missing folder is no error: the list stays empty and the printer is unchanged.
TEST(DiskLabelFolderMissing, GivesAnEmptyList)
{
    TDiskLabelList labels;
    QString cashRegister;
    LoadDiskLabels(u"/nonexistent/folder"_s, cashRegister, labels);
    EXPECT_EQ(labels.Count(), 0);
    EXPECT_TRUE(cashRegister.isEmpty());
}
