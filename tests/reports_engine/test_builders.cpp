/*
 * Tests the report builders against a temporary medium folder that holds five day copies and two
 * disk labels. The day copies are reports 44 to 48: three March days in PLN, one April day in EUR
 * and one April day in PLN. SetUp writes the files, loads the labels and scans the medium. Each
 * periodic test then starts from Request and changes only the fields it checks. Progress callbacks
 * move the fixed clock forward, so the tests can see when each summary is stamped. TotalReportTest
 * drives the TTotalReportBuilder wizard over two card folders: first Start on the last medium,
 * then AddMedium for each earlier one.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "Fixtures.h"
#include "reports/engine/PeriodicReport.h"
#include "reports/engine/PeriodicReportMedia.h"
#include "reports/engine/SalesBrowse.h"
#include "reports/engine/SearchRun.h"
#include "reports/engine/TotalReport.h"
#include "shared/AppError.h"
#include "shared/ArchiveScan.h"
#include "shared/Clock.h"
#include "shared/CodePage.h"
#include "shared/TDiskLabel_class.h"
#include "TestSupport.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// Register text passed to LoadDiskLabels and every request; captions begin with it, as in "ABC
// 12345678 [002]: 2024\03".
const QString Device = u"ABC 12345678"_s;
// A separator as wide as a printout line, 42 characters, the same width SummaryTimes and the
// browse checks rely on.
const QString Dashes(42, u'-');

// A day copy: shop title, receipts 12..14 (13 a non-fiscal printout in between), daily report.
QStringList DayLines(int number, const QString &date, const QString &currency)
{
    // Two title lines come first; the built periodic report repeats the first one with a tab
    // appended.
    QStringList l{u"  SKLEP \"POD LIPĄ\""_s, u"  NIP 521-000-12-34"_s};
    // A fiscal receipt with one item takes 5 lines and an empty non-fiscal printout takes 4, so
    // the day is 2 + 5 + 4 + 5 + 5 = 21 lines before the daily report; the browse and search
    // checks index into it with these counts.
    l += Fx::Printout(date, u"00012"_s, u"08:10:00"_s, true, {{u"CHLEB ZWYKŁY"_s, u"1*4,00"_s, u"4,00"_s, u'A'}});
    l += Fx::Printout(date, u"#0003"_s, u"08:20:00"_s, false, {});
    l += Fx::Printout(date, u"00013"_s, u"09:00:00"_s, true, {{u"MLEKO"_s, u"2*3,00"_s, u"6,00"_s, u'B'}});
    l += Fx::Printout(date, u"00014"_s, u"10:00:00"_s, true, {{u"SER"_s, u"1*9,00"_s, u"9,00"_s, u'A'}});
    Fx::TBlock b;
    b.Number = number;
    b.Date = date;
    // Rate A sums receipts 12 and 14 (4,00 + 9,00) and rate B sums receipt 13, giving the total of
    // 19,00 below.
    b.Sales = {{u'A', u"13,00"_s}, {u'B', u"6,00"_s}};
    b.Taxes = {{u'A', u"2,43"_s}, {u'B', u"0,44"_s}};
    b.Total = u"19,00"_s;
    // Counts only the fiscal receipts 12, 13 and 14; the two '#' printouts are not included.
    b.Receipts = 3;
    b.Currency = currency;
    l += Fx::Printout(date, u"#0004"_s, u"22:00:00"_s, false, {}).mid(0, 1);
    l += Fx::Block(b);
    return l;
}

// Writes the day under medium/yyyy/MM/dd/ with the report number padded to four digits. For
// example, report 44 of 14-03-2024 goes to 2024/03/14/0044.txt. The path is returned so that tests
// can overwrite or delete that file later.
QString WriteDay(const QString &medium, int number, const QString &date, const QString &currency = u"PLN"_s)
{
    const QDate d = QDate::fromString(date, u"dd-MM-yyyy"_s);
    const QString path = medium + d.toString(u"yyyy/MM/dd/"_s) + QString::number(number).rightJustified(4, u'0') + u".txt"_s;
    // Lines are joined with CRLF, end with one more CRLF and are encoded by ToCp1250 before being
    // written.
    TestSupport::WriteFile(path, ToCp1250(QString(DayLines(number, date, currency).join(u"\r\n"_s) + u"\r\n"_s)));
    return path;
}

// Fixture with one medium 002 holding reports 44 to 48, plus a label saying that medium 001 ended
// at report 43.
class BuilderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The trailing slash matters, because WriteDay appends the date folders directly to this
        // string.
        fMedium = fRoot.path() + u"/ABC_12345678.002/"_s;
        // Medium 1 closes at report 43 on 13-03-2024 and medium 2 opens at 44 on 14-03-2024. A
        // March report therefore also touches medium 1, which is what triggers the AskEarlierMedia
        // case.
        Fx::WriteLabel(fMedium, Fx::ClosedLabel(1, 1, u"02-01-2024"_s, 43, u"13-03-2024"_s));
        Fx::WriteLabel(fMedium, Fx::OpenLabel(2, 44, u"14-03-2024"_s));
        // Report 47 is in EUR, so the April month has mixed currencies and a date range through
        // April splits into PLN, EUR, PLN.
        fFiles << WriteDay(fMedium, 44, u"14-03-2024"_s) << WriteDay(fMedium, 45, u"15-03-2024"_s)
               << WriteDay(fMedium, 46, u"16-03-2024"_s) << WriteDay(fMedium, 47, u"01-04-2024"_s, u"EUR"_s)
               << WriteDay(fMedium, 48, u"02-04-2024"_s);
        QString cashRegister = Device;
        LoadDiskLabels(fMedium, cashRegister, fLabels, fClock);
        // Every later test indexes entries 0 to 4 (reports 44 to 48), so a scan that finds any
        // other count stops the test here.
        ScanMedium(fMedium, fEntries, nullptr, nullptr, nullptr, nullptr);
        ASSERT_EQ(fEntries.size(), 5);
    }

    // Builds a request with every field set. From is later than To on purpose, so the date tests
    // can show that either order gives the same range.
    TPeriodicRequest Request(TPeriodicType type) const
    {
        TPeriodicRequest r;
        r.MediumFolder = fMedium;
        r.DeviceText = Device;
        r.MediumText = u"002"_s;
        r.MediumNumber = 2;
        r.Type = type;
        // The month is written as year, backslash, month; the built caption repeats it as
        // "2024\03".
        r.Month = u"2024\\03"_s;
        r.From = QDate(2024, 3, 16);
        r.To = QDate(2024, 3, 14);
        r.ReportEntries = fEntries;
        // Labels and clock are passed as pointers into the fixture, so the request must not
        // outlive it.
        r.Labels = &fLabels;
        r.Clock = &fClock;
        // True, so the month report is built instead of stopping to ask about medium 1.
        r.CurrentMediumOnly = true;
        return r;
    }

    QTemporaryDir fRoot;
    QString fMedium;
    QStringList fFiles;
    QStringList fEntries;
    TDiskLabelList fLabels;
    // The report date 06-05-2024 and the closing "#…13:14:15" line come from this clock, not from
    // the system time.
    TFixedClock fClock{QDateTime(QDate(2024, 5, 6), QTime(13, 14, 15))};
};

TEST_F(BuilderTest, MonthlyReportAsksAboutEarlierMediaThenBuilds)
{
    TPeriodicRequest r = Request(TPeriodicType::Month);
    r.CurrentMediumOnly = false;
    // March reaches back onto medium 1, so the first call returns a question with no lines and
    // sets EarlierMedium to 1. The caller then repeats the request with CurrentMediumOnly set.
    TPeriodicResult asked = BuildPeriodicReport(r);
    EXPECT_EQ(asked.Status, TPeriodicStatus::AskEarlierMedia);
    EXPECT_EQ(asked.EarlierMedium, 1);
    EXPECT_EQ(asked.Message, u"Dane raportu znajdują się na więcej niż jeden nośnik. Czy wygenerować raport tylko z beżącego nośnika?"_s);
    EXPECT_EQ(asked.Caption, u"ABC 12345678 [002]: 2024\\03"_s);
    EXPECT_TRUE(asked.Lines.isEmpty());

    r.CurrentMediumOnly = true;
    const TPeriodicResult built = BuildPeriodicReport(r);
    ASSERT_EQ(built.Status, TPeriodicStatus::Built);
    // The heading uses the clock's date, and the report range covers only the March days 44 to 46.
    EXPECT_EQ(built.Lines.mid(0, 9), (QStringList{
        u"  SKLEP \"POD LIPĄ\"\t"_s, u"  NIP 521-000-12-34"_s, u"06-05-2024"_s, Dashes,
        u"       R A P O R T   F I S K A L N Y"_s, u"   O K R E S O W Y   M I E S I Ę C Z N Y"_s, QString(),
        u"Miesiąć: 03-2024"_s, u"           Nr rap.  Od 44 do 46"_s}));
    EXPECT_EQ(built.Lines[9], Dashes + u"\t"_s);
    // 57,00 is three March days at 19,00 each.
    EXPECT_TRUE(built.Lines.contains(Fx::Right(u"ŁĄCZNA NALEŻNOŚĆ"_s, u"57,00"_s)));
    EXPECT_TRUE(built.Lines.contains(u"#                                 13:14:15"_s));
    // Without Short, each daily report is copied into the output exactly once.
    EXPECT_EQ(built.Lines.count(Fx::Right(u"15-03-2024     RAPORT NR"_s, u"0045"_s)), 1) << "full form copies each report";
}

TEST_F(BuilderTest, DateRangeInEitherOrderAndSplitByCurrency)
{
    TPeriodicRequest r = Request(TPeriodicType::Dates);
    const TPeriodicResult swapped = BuildPeriodicReport(r);
    std::swap(r.From, r.To);
    const TPeriodicResult ordered = BuildPeriodicReport(r);
    // Swapping From and To changes neither the lines nor the caption, which always shows the
    // earlier date first.
    EXPECT_EQ(swapped.Lines, ordered.Lines);
    EXPECT_EQ(swapped.Caption, u"ABC 12345678 [002]: 14-03-2024 - 16-03-2024"_s);
    EXPECT_TRUE(swapped.Lines.contains(u"       Od 14-03-2024 do 16-03-2024"_s));

    r.To = QDate(2024, 4, 30);
    r.Short = true;
    const TPeriodicResult split = BuildPeriodicReport(r);
    // Running to 30-04 reads 44 to 46 in PLN, 47 in EUR and 48 in PLN, so each currency change
    // starts a new summary part.
    EXPECT_EQ(split.Lines.count(u"          ŁĄCZNY RAPORT OKRESOWY"_s), 3) << "PLN, EUR, PLN again";
    EXPECT_EQ(split.Lines.count(u"             # NIEFISKALNY #"_s), 6);

    TPeriodicRequest month = Request(TPeriodicType::Month);
    month.Month = u"2024\\04"_s;
    const TPeriodicResult refused = BuildPeriodicReport(month);
    EXPECT_EQ(refused.Status, TPeriodicStatus::MixedCurrencies);
    // A month with two currencies is refused, and its message becomes the only output line.
    EXPECT_EQ(refused.Lines, QStringList{refused.Message});
    EXPECT_TRUE(refused.Message.startsWith(u"Wykonanie raportu miesięcznego jest niemożliwe"_s));
}

TEST_F(BuilderTest, ReportRangeNoFilesNoReportsAndInterruption)
{
    TPeriodicRequest one = Request(TPeriodicType::Reports);
    // Entry index 1 is report 45; the caption pads it to four digits while the body line does not.
    one.RepFromIndex = one.RepToIndex = 1;
    const TPeriodicResult single = BuildPeriodicReport(one);
    EXPECT_EQ(single.Caption, u"ABC 12345678 [002]: 0045 - 0045"_s);
    EXPECT_TRUE(single.Lines.contains(u"           Nr rap.  Od 45 do 45"_s));

    TPeriodicRequest empty = Request(TPeriodicType::Month);
    empty.Month = u"2024\\05"_s;
    // A month with no day files gives the single "no sales" line rather than an error status.
    EXPECT_EQ(BuildPeriodicReport(empty).Lines, QStringList{u"Brak sprzedaży wg wybranych kryteriów"_s});
    empty.Month.clear();
    const TPeriodicResult none = BuildPeriodicReport(empty);
    EXPECT_EQ(none.Status, TPeriodicStatus::NoReports);
    EXPECT_EQ(none.Message, u"Brak raportów fiskalnych na tym nośniku."_s);

    TPeriodicRequest all = Request(TPeriodicType::Reports);
    all.RepFromIndex = 4;
    // The indexes are given in reverse, and the progress total is still all five entries.
    all.RepToIndex = 0;
    std::vector<int> calls;
    const TPeriodicResult stopped = BuildPeriodicReport(all, [&](int done, int total) {
        calls.push_back(done);
        EXPECT_EQ(total, 5);
        // Returns true for 0 and 1 and false for 2, so reports 44 and 45 are read and the build
        // stops before the third. The summary written after the interruption note therefore spans
        // 14-03 to 15-03.
        return done < 2;
    });
    EXPECT_TRUE(stopped.Interrupted);
    EXPECT_EQ(calls, (std::vector<int>{0, 1, 2}));
    const qsizetype at = stopped.Lines.indexOf(u"Przerwane przez użytkownika."_s);
    ASSERT_GT(at, 0);
    EXPECT_EQ(stopped.Lines[at + 4], u"       Od 14-03-2024 do 15-03-2024"_s) << "summary of the files read";
}

// The lines "#hh:mm:ss" that close each summary.
QStringList SummaryTimes(const QStringList &lines)
{
    // Keeps only 42-character lines that begin with '#' and returns the text after the mark,
    // trimmed; for example, a padded "#…13:14:15" gives "13:14:15". The "# NIEFISKALNY #" heading
    // starts with spaces, so it is left out.
    QStringList times;
    for (const QString &line : lines) {
        if (line.startsWith(u'#') && line.size() == 42)
            times << line.mid(1).trimmed();
    }
    return times;
}

TEST_F(BuilderTest, SummariesShowTheTimeTheyAreWritten)
{
    // The clock moves on by a minute for every file read: PLN 14.03-16.03, EUR 01.04, PLN 02.04.
    TPeriodicRequest r = Request(TPeriodicType::Dates);
    r.From = QDate(2024, 3, 14);
    r.To = QDate(2024, 4, 30);
    r.Short = true;
    const QDateTime start = fClock.Now();
    const TPeriodicResult built = BuildPeriodicReport(r, [&](int done, int) {
        // Sets the clock to one minute past the start for each file about to be read: done 0 gives
        // 13:15:15, and done 4 gives 13:19:15.
        fClock.Set(start.addSecs(60 * (done + 1)));
        return true;
    });
    // The PLN part closes when report 47 (EUR) is read at 13:18:15. The EUR part closes when
    // report 48 is read at 13:19:15, and the last PLN part closes at the end with the clock still
    // at 13:19:15.
    EXPECT_EQ(SummaryTimes(built.Lines), (QStringList{u"13:18:15"_s, u"13:19:15"_s, u"13:19:15"_s}))
        << "each summary when it closes its part, not when the build began";
}

TEST_F(BuilderTest, ReportOverMediaReadsEarlierMediaFirstAndRefusesAMissingFolder)
{
    const TPeriodicRequest r = Request(TPeriodicType::Month);
    // The second argument is the folder above the medium folders, and the third is the first
    // medium to read. Starting at 2 reads the current medium only.
    EXPECT_EQ(BuildPeriodicReportOverMedia(r, fRoot.path(), 2).Lines, BuildPeriodicReport(r).Lines)
        << "the current medium alone is the single-medium report";
    EXPECT_THROW(BuildPeriodicReportOverMedia(r, fRoot.path(), 1), TAppError) << "medium 001 has no folder";

    // Medium 1 now holds report 43, the one its label names as its last.
    WriteDay(fRoot.path() + u"/ABC_12345678.001/"_s, 43, u"13-03-2024"_s);
    std::vector<int> totals;
    const TPeriodicResult both = BuildPeriodicReportOverMedia(r, fRoot.path(), 1, [&](int, int total) {
        totals.push_back(total);
        return true;
    });
    EXPECT_EQ(both.Status, TPeriodicStatus::Built);
    // The total counts reports 43 to 46 across both media and stays the same on every call.
    EXPECT_EQ(totals, (std::vector<int>{4, 4, 4, 4}));
    EXPECT_TRUE(both.Lines.contains(u"           Nr rap.  Od 43 do 46"_s));
    const qsizetype first = both.Lines.indexOf(Fx::Right(u"13-03-2024     RAPORT NR"_s, u"0043"_s));
    ASSERT_GE(first, 0);
    // Report 43 from the earlier medium comes before report 44 from the current one.
    EXPECT_LT(first, both.Lines.indexOf(Fx::Right(u"14-03-2024     RAPORT NR"_s, u"0044"_s)));
}

TEST_F(BuilderTest, BrokenFileStopsWithItsName)
{
    // Overwrites report 45 with a title and one marked line, so its text has no complete daily
    // report to read.
    TestSupport::WriteFile(fFiles[1], QByteArray("only a title\r\n") + Fx::Marked(u"x"_s, u"\t\t"_s).toLatin1());
    TPeriodicRequest r = Request(TPeriodicType::Dates);
    try {
        BuildPeriodicReport(r);
        FAIL() << "no error";
    } catch (const TAppError &e) {
        // The error message must name the overwritten file's path.
        EXPECT_TRUE(e.Message().contains(fFiles[1])) << e.Message().toStdString();
    }
}

TEST_F(BuilderTest, BrowsingShowsLineRangesAndDailyReports)
{
    // Receipt numbers are listed without leading zeros, and the non-fiscal #0003 is not among
    // them.
    EXPECT_EQ(ReceiptNumberChoices(fFiles[0]), (QStringList{u"12"_s, u"13"_s, u"14"_s}));

    TSalesBrowseRequest r;
    r.ReportEntries = fEntries;
    r.FromIndex = r.ToIndex = 1;
    r.ReceiptFrom = u"14"_s;
    r.ReceiptTo = u"12"_s;
    // The caption keeps the receipt numbers in the order given, each followed by the padded report
    // number.
    EXPECT_EQ(SalesBrowseCaption(r), u"Par. nr od 14/0045 do 12/0045"_s);
    QStringList lines;
    BuildSalesBrowse(r, lines);
    const QStringList day = DayLines(45, u"15-03-2024"_s, u"PLN"_s);
    QStringList expected;
    // The whole 21-line body of report 45 is expected, each line cut to 42 characters; even with
    // the range given as 14 to 12, all three receipts and the printout between them appear.
    for (const QString &line : day.mid(0, 2 + 5 + 4 + 5 + 5))
        expected << line.left(42);
    EXPECT_EQ(lines, expected) << "the title, the non-fiscal printout, all three receipts";

    r.FromIndex = 0;
    r.ToIndex = 2;
    r.ReceiptFrom = u"14"_s;
    r.ReceiptTo = u"12"_s;
    lines.clear();
    BuildSalesBrowse(r, lines);
    // 5 lines for receipt 14 of report 44, all 21 lines of report 45, and the title plus receipt
    // 12 (2 + 5) of report 46.
    EXPECT_EQ(lines.size(), 5 + 21 + 7) << "receipt 14 of the first, everything of the second, up to 12 of the last";

    r.ReportsOnly = true;
    // FromIndex is still 0, so only report 44's daily report is shown, with each line padded with
    // spaces to 42 characters.
    r.ToIndex = 0;
    lines.clear();
    BuildSalesBrowse(r, lines);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.first(), u"14-03-2024  SKLEP TESTOWY"_s.leftJustified(42, u' ')) << "the printout of the daily report";
    EXPECT_EQ(lines[1], u"       RAPORT FISKALNY DOBOWY"_s.leftJustified(42, u' '));
    EXPECT_EQ(lines.last(), u"          ABC 12345678"_s.leftJustified(42, u' '));
}

TEST_F(BuilderTest, SearchRunCaptionsNoMatchAndReceiptList)
{
    TSalesSearchRequest r;
    r.MediumFolder = fMedium;
    r.MediumText = u"002"_s;
    r.Labels = &fLabels;
    r.Mode = TSearchMode::Rate;
    r.Rate = u"23"_s;
    r.From = QDate(2024, 3, 16);
    r.To = QDate(2024, 3, 14);
    TSearchOutput out;
    // The returned caption orders the dates, and the rate is shown as "23%"; the title writes the
    // same rate as "23,00%".
    EXPECT_EQ(RunSalesSearch(r, out), u"23% od 14-03-2024 do 16-03-2024"_s);
    EXPECT_EQ(out.Result.count(u"Nr rap. 45"_s), 1);
    EXPECT_EQ(out.Title.first(), u"Sprzedaż towaru w stawce 23,00% od 14-03-2024 do 16-03-2024"_s);

    r.Mode = TSearchMode::Name;
    r.Name = u"  kawa "_s;
    // The name is trimmed before it is used in the caption.
    EXPECT_EQ(RunSalesSearch(r, out), u"kawa"_s);
    EXPECT_EQ(out.Result.mid(out.Result.size() - 2), (QStringList{QString(), u"Brak sprzedaży wg wybranych kryteriów"_s}));

    r.ShowReceipts = true;
    RunSalesSearch(r, out);
    // With ShowReceipts and no match, only the blank line and the "no sales" line are left.
    EXPECT_EQ(out.Result, (QStringList{QString(), u"Brak sprzedaży wg wybranych kryteriów"_s}));

    r.Name = u"mleko"_s;
    RunSalesSearch(r, out);
    // MLEKO is sold on receipt 13 of each March file. Each entry is the receipt number, a slash,
    // the padded report number, a bar and the file path.
    ASSERT_EQ(out.Receipts.size(), 3);
    EXPECT_EQ(out.Receipts.first(), u"00013 /0044|"_s + fFiles[0]);
    QStringList expected = out.Title;
    expected << QString();
    // The result is the title, a blank line and the first match's five receipt lines.
    expected += DayLines(44, u"14-03-2024"_s, u"PLN"_s).mid(2 + 5 + 4, 5);
    EXPECT_EQ(out.Result, expected);
    // ShowReceipt on the second entry ends with the last line of receipt 13 of report 45.
    EXPECT_EQ(ShowReceipt(out.Receipts[1], out.Title).last(), DayLines(45, u"15-03-2024"_s, u"PLN"_s)[2 + 5 + 4 + 4]);

    r.From = r.To = QDate(2024, 5, 1);
    // Dates that hold no day file give an empty caption.
    EXPECT_TRUE(RunSalesSearch(r, out).isEmpty()) << "no file: the caption stays";
}

// card1 holds medium 1's label and reports 1 and 2. card2 holds the same label for medium 1, an
// open label for medium 2 from report 3, and reports 3 (PLN) and 4 (EUR).
class TotalReportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fFirst = fRoot.path() + u"/card1/"_s;
        fLast = fRoot.path() + u"/card2/"_s;
        Fx::WriteLabel(fFirst, Fx::ClosedLabel(1, 1, u"01-03-2024"_s, 2, u"02-03-2024"_s));
        Fx::WriteLabel(fLast, Fx::ClosedLabel(1, 1, u"01-03-2024"_s, 2, u"02-03-2024"_s));
        Fx::WriteLabel(fLast, Fx::OpenLabel(2, 3, u"03-03-2024"_s));
        WriteDay(fFirst, 1, u"01-03-2024"_s);
        // Keeps the path of report 2 so that one test can delete it and write it again.
        fMissing = WriteDay(fFirst, 2, u"02-03-2024"_s);
        WriteDay(fLast, 3, u"03-03-2024"_s);
        WriteDay(fLast, 4, u"04-03-2024"_s, u"EUR"_s);
    }

    QTemporaryDir fRoot;
    QString fFirst, fLast, fMissing;
    TFixedClock fClock{QDateTime(QDate(2024, 5, 6), QTime(13, 14, 15))};
};

TEST_F(TotalReportTest, AddsMediaInOrderAndRejectsOtherFolders)
{
    TTotalReportBuilder b(true, &fClock);
    EXPECT_TRUE(b.Message().startsWith(u"1. Wskaż folder"_s));
    // Starting on the last medium reports two disks and then asks for medium 1.
    ASSERT_EQ(b.Start(fLast), TTotalReportBuilder::TStep::NextMedium);
    EXPECT_EQ(b.DiskCount(), 2);
    EXPECT_EQ(b.Message(), u"2. Zmień nośnik lub wybierz folder, który zawiera dane nośnika 1 kasy rejestrującej "
                           u"ABC 12345678 i wciśnij przycisk „Dalej”"_s);
    // card2 is refused as medium 1, and ErrorText names the register and the medium number it
    // expected.
    EXPECT_EQ(b.AddMedium(fLast), TTotalReportBuilder::TStep::WrongFolder);
    EXPECT_EQ(b.ErrorText(), u"Ten folder nie zawiera informacji kasy ABC 12345678 i nośnika o numerze 1."_s);
    ASSERT_EQ(b.AddMedium(fFirst), TTotalReportBuilder::TStep::NextMedium);
    EXPECT_TRUE(b.Message().startsWith(u"3. Zmień nośnik"_s));
    ASSERT_EQ(b.AddMedium(fLast), TTotalReportBuilder::TStep::Done);
    EXPECT_TRUE(b.Done());

    const QStringList done = b.Lines();
    bool accepted = false;
    // Once the report is done, another medium is neither accepted nor added, so the lines stay as
    // they were.
    EXPECT_EQ(b.AddMedium(fLast, {}, [&] { accepted = true; }), TTotalReportBuilder::TStep::Done);
    EXPECT_EQ(b.Lines(), done) << "a finished report takes no medium again";
    EXPECT_FALSE(accepted);

    const QStringList &lines = b.Lines();
    EXPECT_EQ(lines.first(), u"  SKLEP \"POD LIPĄ\"\t"_s);
    // Report 4 is in EUR, so the PLN part covers reports 1 to 3 and a second part holds report 4.
    EXPECT_EQ(lines.count(u"          ŁĄCZNY RAPORT OKRESOWY"_s), 2) << "the currency changes on medium 2";
    EXPECT_TRUE(lines.contains(u"       Od 01-03-2024 do 03-03-2024"_s));
    EXPECT_TRUE(lines.contains(u"       Od 04-03-2024 do 04-03-2024"_s));
    EXPECT_EQ(lines.count(u"            Nr rap.  Od 1 do 3"_s), 2) << "slot and summary";
}

TEST_F(TotalReportTest, MissingReportStopsAndTheMediumCanBeAddedAgain)
{
    TTotalReportBuilder b(false, &fClock);
    QDir().remove(fMissing);
    ASSERT_EQ(b.Start(fLast), TTotalReportBuilder::TStep::NextMedium);
    try {
        // Report 2 is missing on medium 1, so the step throws and leaves the lines empty.
        b.AddMedium(fFirst);
        FAIL() << "no error";
    } catch (const TAppError &e) {
        EXPECT_EQ(e.Message(), u"Brak raportu fiskalnego numer 2 na nośniku numer 1 drukarki fiskalnej ABC 12345678"_s);
    }
    EXPECT_TRUE(b.Lines().isEmpty());
    WriteDay(fFirst, 2, u"02-03-2024"_s);
    // After the file is written again, the same medium is accepted. Report 1 appears once, so the
    // failed attempt left nothing behind.
    ASSERT_EQ(b.AddMedium(fFirst), TTotalReportBuilder::TStep::NextMedium);
    EXPECT_EQ(b.Lines().count(Fx::Right(u"01-03-2024     RAPORT NR"_s, u"0001"_s)), 1);

    TTotalReportBuilder empty(false, &fClock);
    // The root folder itself holds no label files.
    EXPECT_EQ(empty.Start(fRoot.path()), TTotalReportBuilder::TStep::NoLabels);
    EXPECT_EQ(empty.ErrorText(), u"Folder \"%1\" nie zawiera informacji o nośnikach."_s.arg(fRoot.path()));
}

TEST_F(TotalReportTest, ProgressCountsReportNumbersAndSummariesTakeTheirOwnTime)
{
    TTotalReportBuilder b(true, &fClock);
    ASSERT_EQ(b.Start(fLast), TTotalReportBuilder::TStep::NextMedium);
    EXPECT_EQ(b.MediumFirstReport(), 1);
    const QDateTime start = fClock.Now();
    QList<int> reports;
    const auto progress = [&](int done, int) {
        // Progress counts from the medium's first report: medium 1 gives 1 and 2, and medium 2
        // gives 3 and 4. The clock is set to report × 60 seconds past the start.
        const int report = b.MediumFirstReport() + done;
        reports << report;
        fClock.Set(start.addSecs(60 * report));
        return true;
    };
    int acceptedAt = 0;
    const auto accepted = [&] { acceptedAt = b.CurrentDisk(); };
    ASSERT_EQ(b.AddMedium(fFirst, progress, accepted), TTotalReportBuilder::TStep::NextMedium);
    EXPECT_EQ(acceptedAt, 1);
    // After medium 1 is added, the next medium starts at report 3.
    EXPECT_EQ(b.MediumFirstReport(), 3);
    ASSERT_EQ(b.AddMedium(fLast, progress, accepted), TTotalReportBuilder::TStep::Done);
    EXPECT_EQ(acceptedAt, 2);
    EXPECT_EQ(reports, (QList<int>{1, 2, 3, 4}));
    // PLN closes at report 4 (EUR), the EUR part at the end.
    EXPECT_EQ(SummaryTimes(b.Lines()), (QStringList{u"13:18:15"_s, u"13:18:15"_s}));
}

TEST_F(TotalReportTest, StopByUserEndsTheWizard)
{
    TTotalReportBuilder b(true, &fClock);
    b.Start(fLast);
    // The callback returns false at done 1, so the wizard ends as Interrupted with the note as its
    // last line.
    EXPECT_EQ(b.AddMedium(fFirst, [](int done, int) { return done < 1; }), TTotalReportBuilder::TStep::Interrupted);
    EXPECT_EQ(b.Lines().last(), u"Przerwane przez użytkownika."_s);
    EXPECT_EQ(b.AddMedium(fLast), TTotalReportBuilder::TStep::Interrupted);
    // Each later AddMedium call also returns Interrupted and adds another note.
    EXPECT_EQ(b.Lines().count(u"Przerwane przez użytkownika."_s), 2);
}

} // namespace
