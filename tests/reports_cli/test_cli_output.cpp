/*
 * Checks that the command-line front end prints the same text as its building blocks, and checks
 * its PDF output, progress bars and UTF-8 line writing. Browse and search runs go through Run and
 * must match, character for character, what BuildSalesBrowse and RunSalesSearch collect for an
 * equal request. CliStreamTest builds that request from the fixture's medium (entries from
 * ScanMedium, labels from LoadMediumLabels), so the collected side never passes through the
 * argument parser. The PDF tests write into CliTest's scratch folder through Path, and
 * fShowProgress switches on the progress output that a terminal stderr gets.
 */
#include <functional>

#include <QBuffer>
#include <QDir>
#include <QFile>

#include "CliFixture.h"
#include "reports/cli/CliArchive.h"
#include "reports/cli/CliSupport.h"
#include "reports/engine/SalesBrowse.h"
#include "reports/engine/SearchRun.h"
#include "shared/ArchiveScan.h"
#include "shared/TDiskLabel_class.h"
#include "TestSupport.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// Ends every line with a newline, the last one too, as the printed output does. An empty list
// gives an empty string, which the stream test refuses through ASSERT_GT.
QString Joined(const QStringList &lines)
{
    QString text;
    for (const QString &line : lines)
        text += line + u'\n';
    return text;
}

} // namespace

// What browse and search print as they go equals the text the builders collect for a screen.
class CliStreamTest : public CliTest
{
public:
    // The indexes that CollectedBrowse takes are positions in this list. Null is passed for
    // ScanMedium's other four parameters.
    QStringList Entries(int medium) const
    {
        QStringList entries;
        ScanMedium(Medium(medium).Folder, entries, nullptr, nullptr, nullptr, nullptr);
        return entries;
    }

    // from and to are zero-based positions in Entries, so the command's --reports 1-8 on medium 1
    // becomes 0 and 7. Reports 10-13 on medium 2 become 1 and 4, which makes that medium's first
    // entry report 9.
    QString CollectedBrowse(int medium, int from, int to, bool reportsOnly) const
    {
        TSalesBrowseRequest r;
        r.ReportEntries = Entries(medium);
        r.FromIndex = from;
        r.ToIndex = to;
        r.ReportsOnly = reportsOnly;
        // The receipt range runs from the first receipt number of the first report to the last
        // number of the last report. last() requires the last report to offer at least one receipt
        // number.
        if (!reportsOnly) {
            r.ReceiptFrom = ReceiptNumberChoices(ScanEntryPath(r.ReportEntries.at(from))).value(0);
            r.ReceiptTo = ReceiptNumberChoices(ScanEntryPath(r.ReportEntries.at(to))).last();
        }
        QStringList lines;
        BuildSalesBrowse(r, lines);
        return Joined(lines);
    }

    // The search as the screen collects it; with receipts, every receipt of the list in its order.
    QString CollectedSearch(int medium, TSearchMode mode, const QString &criterion, bool receipts) const
    {
        TCliMedium m;
        m.Device = Device();
        m.Number = medium;
        // Pads to three digits, so medium 1 gives 001.
        m.MediumText = u"%1"_s.arg(medium, 3, 10, QLatin1Char('0'));
        m.Folder = Medium(medium).Folder;
        TDiskLabelList labels;
        LoadMediumLabels(m, labels);
        TSalesSearchRequest r;
        r.MediumFolder = m.Folder;
        r.MediumText = m.MediumText;
        // Points at the local list, which must outlive the RunSalesSearch call below.
        r.Labels = &labels;
        r.Mode = mode;
        // The one criterion fills Name, Symbol and Rate alike, and only Mode tells them apart
        // here.
        r.Name = criterion;
        r.Symbol = criterion;
        r.Rate = criterion;
        r.Period = PeriodOfDates(Medium(medium).DateFrom, Medium(medium).DateTo);
        r.ShowReceipts = receipts;
        TSearchOutput out;
        RunSalesSearch(r, out);
        // Without receipts, or when no receipt matched, the screen text is out.Result. A name that
        // matches nothing takes this branch even with --receipts.
        if (!receipts || out.Receipts.isEmpty())
            return Joined(out.Result);
        QStringList lines = out.Title;
        for (const QString &entry : std::as_const(out.Receipts))
            lines += ShowReceipt(entry, {});
        return Joined(lines);
    }
};

// The command line numbers reports from 1, while the collectors take zero-based indexes.
TEST_F(CliStreamTest, PrintedTextEqualsTheCollectedText)
{
    struct TCase
    {
        QStringList Args;
        std::function<QString(const CliStreamTest &)> Collected;
    };
    const QList<TCase> cases{
        {{u"browse"_s, u"--medium"_s, u"1"_s, u"--reports"_s, u"1-8"_s},
         [](const CliStreamTest &t) { return t.CollectedBrowse(1, 0, 7, false); }},
        {{u"browse"_s, u"--medium"_s, u"2"_s, u"--reports"_s, u"10-13"_s, u"--reports-only"_s},
         [](const CliStreamTest &t) { return t.CollectedBrowse(2, 1, 4, true); }},
        {{u"search"_s, u"--medium"_s, u"1"_s, u"--rate"_s, u"23"_s},
         [](const CliStreamTest &t) { return t.CollectedSearch(1, TSearchMode::Rate, u"23"_s, false); }},
        {{u"search"_s, u"--medium"_s, u"1"_s, u"--symbol"_s, u"A"_s, u"--receipts"_s},
         [](const CliStreamTest &t) { return t.CollectedSearch(1, TSearchMode::Symbol, u"A"_s, true); }},
        {{u"search"_s, u"--medium"_s, u"2"_s, u"--rate"_s, u"23"_s, u"--receipts"_s},
         [](const CliStreamTest &t) { return t.CollectedSearch(2, TSearchMode::Rate, u"23"_s, true); }},
        {{u"search"_s, u"--medium"_s, u"1"_s, u"--name"_s, u"Nie ma takiego towaru"_s, u"--receipts"_s},
         [](const CliStreamTest &t) {
             return t.CollectedSearch(1, TSearchMode::Name, u"Nie ma takiego towaru"_s, true);
         }},
    };
    for (const TCase &c : cases) {
        // Labels any failure with the command that produced it.
        SCOPED_TRACE(c.Args.join(u' ').toStdString());
        const TCliRun run = Run(c.Args);
        ASSERT_EQ(run.Status, 0) << run.Err;
        const QString collected = c.Collected(*this);
        // Without this check, an empty collection compared against empty output would pass.
        ASSERT_GT(collected.size(), 0);
        EXPECT_EQ(run.Out, collected);
    }
}

// Receipts of several files, printed in the order of the receipt list, each taken whole from its
// file: the list interleaves the files (receipt numbers begin anew every day).
TEST_F(CliStreamTest, ReceiptsOfSeveralFilesKeepTheListOrder)
{
    const TCliRun run = Run({u"search"_s, u"--medium"_s, u"1"_s, u"--symbol"_s, u"A"_s, u"--receipts"_s});
    ASSERT_EQ(run.Status, 0) << run.Err;
    // More receipt headings than report files means at least one file contributed several
    // receipts.
    EXPECT_GT(run.Out.count(u"PARAGON FISKALNY"_s), Medium(1).ReportFiles.size());
}

// Each target fails in its own way and is tried with both browse and verify. Every run must exit
// with status 1, print no success line, and name the target with native separators.
TEST_F(CliTest, PdfThatCannotBeWrittenIsAnErrorNamingTheFile)
{
    struct TCase
    {
        const char *Name;
        QString Target;
    };
    QList<TCase> cases{
        {"missing folder", Path(u"no-such-folder/report.pdf"_s)},
        {"a folder in the file's place", Path(u"archive"_s)},
    };
    // /dev/full opens but fails on write, so this case covers a failure after opening.
    if (QFile::exists(u"/dev/full"_s))
        cases.append({"full device", u"/dev/full"_s});
    const QStringList commands[] = {
        {u"browse"_s, u"--medium"_s, u"1"_s},
        {u"verify"_s, u"--medium"_s, u"1"_s},
    };
    for (const TCase &c : cases) {
        for (const QStringList &command : commands) {
            SCOPED_TRACE(std::string(c.Name) + " " + command.first().toStdString());
            const TCliRun run = Run(command + QStringList{u"--pdf"_s, c.Target});
            EXPECT_EQ(run.Status, 1);
            EXPECT_FALSE(run.Out.contains(u"Zapisano"_s)) << run.Out;
            EXPECT_TRUE(run.Err.contains(u"Nie można zapisać pliku "_s + QDir::toNativeSeparators(c.Target)))
                << run.Err;
        }
    }
}

// The file appears whole, under its own name, with nothing left beside it.
TEST_F(CliTest, PdfIsPutInPlaceWhole)
{
    // An older file already at the target must be replaced.
    const QString pdf = Path(u"report.pdf"_s);
    TestSupport::WriteFile(pdf, "older report");
    const TCliRun run = Run({u"browse"_s, u"--medium"_s, u"1"_s, u"--pdf"_s, pdf});
    ASSERT_EQ(run.Status, 0) << run.Err;
    EXPECT_TRUE(run.Out.startsWith(u"Zapisano "_s)) << run.Out;
    const QByteArray bytes = TestSupport::ReadFile(pdf);
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    EXPECT_TRUE(bytes.trimmed().endsWith("%%EOF"));
    // The name filter catches any hidden or visible file whose name extends report.pdf, and none
    // may remain.
    EXPECT_EQ(QDir(Path(QString())).entryList({u"report.pdf?*"_s}, QDir::Files | QDir::Hidden), QStringList());
}

// With stderr a terminal, laying out the pages draws a bar of its own after the report's.
TEST_F(CliTest, PdfPagesDrawTheirOwnProgress)
{
    fShowProgress = true;
    const TCliRun run = Run({u"periodic"_s, u"--medium"_s, u"1"_s, u"--pdf"_s, Path(u"okres.pdf"_s)});
    ASSERT_EQ(run.Status, 0) << run.Err;
    // Each redraw starts with a carriage return. The pages bar must appear somewhere, while stderr
    // begins with the reports bar and ends with a bar at 100%.
    const qsizetype pages = run.Err.indexOf(u"\rStrony ["_s);
    ASSERT_NE(pages, -1) << run.Err;
    EXPECT_TRUE(run.Err.startsWith(u"\rRaporty ["_s)) << run.Err;
    EXPECT_TRUE(run.Err.endsWith(u"] 100%\n"_s)) << run.Err;
}

// Lines go out as QString::toUtf8 gives them, whatever their characters: Polish letters, signs
// of three bytes, a pair of surrogates, and a lone surrogate of a damaged copy ("?").
TEST(CliOutput, LinesAreWrittenAsTheirUtf8)
{
    // The empty string must come out as a bare newline.
    const QStringList lines{
        u"PARAGON FISKALNY 0001"_s,
        u"ŁĄCZNA NALEŻNOŚĆ           12,50"_s,
        u"€ 10,00 … „cytat” ±"_s,
        QString::fromUtf16(u"znak \U0001F600 spoza BMP"),
        u"przed "_s + QChar(0xD800) + u" po"_s,
        QString(),
    };
    // In-memory buffers take the place of stdout and stderr.
    QBuffer out, err;
    out.open(QIODevice::WriteOnly);
    err.open(QIODevice::WriteOnly);
    TCliContext context(out, err, TCliEnvironment{});
    QByteArray expected;
    for (const QString &line : lines) {
        context.WriteLine(line);
        expected += line.toUtf8() + '\n';
    }
    // out.data() is read only after Flush, so any text that WriteLine held back is included in the
    // comparison.
    context.Flush();
    EXPECT_EQ(out.data(), expected);
}
