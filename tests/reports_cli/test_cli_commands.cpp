/*
 * Runs each lumeno-cli command in the same process against the fixture's archive and checks the
 * exit status and the Polish text. A success returns 0, a malformed command line returns 2, and an
 * archive or file problem returns 1. Every failure must be a single line on stderr. The helpers
 * below find lines and build the period text of a medium. They also count pages by rendering the
 * stdout lines onto a recording canvas, so that the page count a PDF run reports can be compared
 * with that count.
 */
#include <functional>

#include <QFile>
#include <QRegularExpression>

#include "CliFixture.h"
#include "reports/engine/ReportFormat.h"
#include "reports/render/RenderReportPages.h"
#include "reports/render/ReportDocument.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// The help checks go over exactly these commands.
const QStringList CommandNames{u"media"_s,  u"info"_s,   u"periodic"_s, u"total"_s,  u"browse"_s,
                               u"search"_s, u"verify"_s, u"export"_s,   u"summary"_s};

QString Period(const TSampleMedium &m)
{
    // This is the span a medium's line shows, so it can locate that medium's line in the media
    // list.
    return DateText(m.DateFrom) + u" ÷ "_s + DateText(m.DateTo);
}

QString LineWith(const QString &text, const QString &needle)
{
    // Returns the first line that contains the needle, or an empty string when no line does;
    // callers test the result with isEmpty or size.
    for (const QString &line : text.split(u'\n')) {
        if (line.contains(needle))
            return line;
    }
    return {};
}

// The stdout lines of a report, as they went to the page layout.
QStringList ReportLines(const QString &out)
{
    QStringList lines = out.split(u'\n');
    // A trailing newline leaves an empty last element. Dropping it keeps the renderer from
    // receiving a blank line that the report never printed.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

int PagesOf(const QStringList &lines, bool blockMode)
{
    TRecordingCanvas canvas;
    // The blockMode flag selects one of the two page layouts, and the PDF test needs them to give
    // different counts.
    RenderReportPages(canvas, lines, blockMode);
    return canvas.TotalPages();
}

int SavedPages(const QString &out)
{
    // The pattern is compiled once. When the text has no match, the capture is empty and toInt
    // gives 0, which fails the page comparison.
    static const QRegularExpression pages(u"stron: (\\d+)"_s);
    return pages.match(out).captured(1).toInt();
}

} // namespace

TEST_F(CliTest, EveryCommandExplainsItselfOnStdout)
{
    for (const QString &command : CommandNames) {
        SCOPED_TRACE(command.toStdString());
        const TCliRun run = Run({command, u"--help"_s});
        EXPECT_EQ(run.Status, 0);
        // Each command's help must begin with its own usage line on stdout, with nothing on
        // stderr.
        EXPECT_TRUE(run.Out.startsWith(u"Użycie: lumeno-cli "_s + command)) << run.Out;
        EXPECT_TRUE(run.Err.isEmpty());
    }
    const TCliRun all = Run({u"--help"_s});
    EXPECT_EQ(all.Status, 0);
    for (const QString &command : CommandNames)
        EXPECT_TRUE(LineWith(all.Out, u"  "_s + command + u' ').size() > 0) << command.toStdString();
    // Running with no arguments at all counts as a command-line mistake.
    EXPECT_EQ(Run({}).Status, 2);
}

TEST_F(CliTest, CommandLineMistakesGiveOnePolishLineAndStatus2)
{
    // Each case must be rejected as a command-line mistake before any report is printed. The cases
    // include an unknown command, an unknown option, an option missing its value, values in a form
    // the parser refuses, medium 0, and option combinations the parser refuses.
    const QList<QStringList> cases{
        {u"nosuch"_s},
        {u"media"_s, u"--bogus"_s},
        {u"info"_s, u"--printer"_s},
        {u"info"_s, u"--printer"_s, u"12345"_s},
        {u"info"_s, u"--medium"_s, u"0"_s},
        {u"periodic"_s, u"--month"_s, u"2024-01"_s, u"--reports"_s, u"1-2"_s},
        {u"periodic"_s, u"--from"_s, u"01-01-2024"_s},
        {u"periodic"_s, u"--from"_s, u"2024-01-01"_s, u"--to"_s, u"01-02-2024"_s},
        {u"periodic"_s, u"--reports"_s, u"x-2"_s},
        {u"search"_s},
        {u"search"_s, u"--symbol"_s, u"H"_s},
        {u"search"_s, u"--symbol"_s, u"A"_s, u"--rate"_s, u"23"_s},
        {u"search"_s, u"--rate"_s, u"23%"_s},
        {u"browse"_s, u"extra"_s},
    };
    for (const QStringList &args : cases) {
        SCOPED_TRACE(args.join(u' ').toStdString());
        const TCliRun run = Run(args);
        EXPECT_EQ(run.Status, 2);
        EXPECT_TRUE(run.Out.isEmpty());
        EXPECT_TRUE(run.Err.startsWith(u"lumeno-cli: "_s));
        // Exactly one newline means the whole message is a single line.
        EXPECT_EQ(run.Err.count(u'\n'), 1) << run.Err;
    }
}

TEST_F(CliTest, ArchiveProblemsGiveOnePolishLineAndStatus1)
{
    struct TCase
    {
        QStringList Args;
        QString Says;
    };
    // These cases parse correctly but fail on the archive or on a file. They cover an unknown
    // printer, a medium past the two generated, a missing reports folder, and report numbers that
    // do not exist. In the 3-99 case only the end of the range is missing. A medium-2 folder given
    // alone makes the command ask for medium 001's folder. A PDF path inside a missing folder
    // cannot be written.
    const QList<TCase> cases{
        {{u"info"_s, u"--printer"_s, u"ZZZ 00000000"_s}, u"nie ma nośników drukarki ZZZ 00000000"_s},
        {{u"info"_s, u"--medium"_s, u"7"_s}, u"nie ma nośnika 007"_s},
        {{u"media"_s, u"--reports-dir"_s, Path(u"none"_s)}, u"nie istnieje"_s},
        {{u"periodic"_s, u"--medium"_s, u"1"_s, u"--reports"_s, u"90-91"_s}, u"nie ma raportu numer 90"_s},
        {{u"browse"_s, u"--medium"_s, u"1"_s, u"--reports"_s, u"3-99"_s}, u"nie ma raportu numer 99"_s},
        {{u"total"_s, u"--media-dir"_s, Medium(2).Folder}, u"Brak folderu nośnika 001"_s},
        {{u"media"_s, u"--pdf"_s, Path(u"no/such/folder/x.pdf"_s)}, u"Nie można zapisać pliku"_s},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Args.join(u' ').toStdString());
        const TCliRun run = Run(c.Args);
        EXPECT_EQ(run.Status, 1);
        EXPECT_TRUE(run.Err.startsWith(u"lumeno-cli: "_s));
        EXPECT_TRUE(run.Err.contains(c.Says)) << run.Err;
        EXPECT_EQ(run.Err.count(u'\n'), 1) << run.Err;
    }
}

TEST_F(CliTest, MediaListsRangesPeriodsAndKeys)
{
    const TCliRun run = Run({u"media"_s});
    ASSERT_EQ(run.Status, 0) << run.Err;
    // Each medium's line is found by its period. It is then checked for the device, the
    // three-digit medium number, its first and last report, and the key column at the end. Medium
    // 1 shows 1 to 8 and medium 2 shows 9 to 16.
    const QString first = LineWith(run.Out, Period(Medium(1)));
    EXPECT_TRUE(first.startsWith(Device() + u"   001"_s)) << first;
    EXPECT_TRUE(first.contains(u" 1 "_s) && first.contains(u" 8 "_s) && first.endsWith(u"jest"_s)) << first;
    const QString second = LineWith(run.Out, Period(Medium(2)));
    EXPECT_TRUE(second.startsWith(Device() + u"   002"_s)) << second;
    EXPECT_TRUE(second.contains(u" 9 "_s) && second.contains(u" 16 "_s) && second.endsWith(u"brak"_s)) << second;

    // A medium's own folder, used as the reports folder, holds no media. That is reported on
    // stdout with status 0, not as an error.
    const TCliRun empty = Run({u"media"_s, u"--reports-dir"_s, Medium(1).Folder});
    EXPECT_EQ(empty.Status, 0);
    EXPECT_TRUE(empty.Out.contains(u"Brak nośników."_s));
}

TEST_F(CliTest, InfoShowsTheLabelsOfTheChosenMedium)
{
    // Medium 2's folder keeps medium 1's label beside its own.
    const TCliRun run = Run({u"info"_s, u"--printer"_s, Device().toLower().replace(u' ', u'_')});
    ASSERT_EQ(run.Status, 0) << run.Err;
    EXPECT_TRUE(run.Out.contains(u"Drukarka fiskalna: "_s + Device()));
    EXPECT_TRUE(run.Out.contains(u"Wybrany nośnik: 002"_s));
    // Label rows are found by their number, padded with leading spaces. Label 1 must be followed
    // by medium 1's first date.
    EXPECT_TRUE(LineWith(run.Out, u"     1   "_s).startsWith(u"     1   "_s + DateText(Medium(1).DateFrom)));
    EXPECT_FALSE(LineWith(run.Out, u"     2   "_s).isEmpty());

    const TCliRun one = Run({u"info"_s, u"--medium"_s, u"1"_s});
    // Choosing medium 1 lists only its own label, so no row for label 2 appears.
    EXPECT_TRUE(LineWith(one.Out, u"     2   "_s).isEmpty()) << one.Out;
}

TEST_F(CliTest, PeriodicReportFollowsTheChosenPeriod)
{
    struct TCase
    {
        QStringList Args;
        QStringList Shows;
    };
    // Medium 2's report 9 falls in January, so its latest month, February, covers reports 10 to
    // 16. A reversed range such as 12-10, or reversed dates, is put in order rather than refused.
    // The --short option adds the nonfiscal banner and the short title.
    const QList<TCase> cases{
        // Without a period: the medium's latest month.
        {{u"--medium"_s, u"2"_s}, {u"Miesiąć: 02-2024"_s, u"Od 10 do 16"_s}},
        {{u"--medium"_s, u"1"_s, u"--month"_s, u"2024-01"_s}, {u"Miesiąć: 01-2024"_s, u"Od 1 do 8"_s}},
        {{u"--medium"_s, u"2"_s, u"--reports"_s, u"12-10"_s}, {u"Od 10 do 12"_s}},
        {{u"--medium"_s, u"2"_s, u"--from"_s, u"02-02-2024"_s, u"--to"_s, u"01-02-2024"_s, u"--short"_s},
         {u"# NIEFISKALNY #"_s, u"SKRÓCONY RAPORT OKRESOWY"_s, u"Od 01-02-2024 do 02-02-2024"_s}},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Args.join(u' ').toStdString());
        const TCliRun run = Run(QStringList{u"periodic"_s} + c.Args);
        ASSERT_EQ(run.Status, 0) << run.Err;
        EXPECT_TRUE(run.Err.isEmpty()) << run.Err;
        for (const QString &text : c.Shows)
            EXPECT_TRUE(run.Out.contains(text)) << text.toStdString() << "\n" << run.Out.toStdString();
    }
}

TEST_F(CliTest, PeriodicReportOverTwoMediaKeepsToTheChosenOneAndSaysSo)
{
    // Medium 2 holds only report 9 of January. The rest of that month is on medium 001, which a
    // stderr warning names, while the report keeps to report 9.
    const TCliRun run = Run({u"periodic"_s, u"--medium"_s, u"2"_s, u"--month"_s, u"2024-01"_s});
    ASSERT_EQ(run.Status, 0) << run.Err;
    EXPECT_TRUE(run.Err.startsWith(u"Uwaga: "_s) && run.Err.contains(u"001"_s)) << run.Err;
    EXPECT_TRUE(run.Out.contains(u"Od 9 do 9"_s)) << run.Out;
}

TEST_F(CliTest, PeriodicReportOverAllMediaTakesTheEarlierMediumToo)
{
    // With --all-media the earlier medium's reports 1 to 8 join report 9, and no warning is given.
    const TCliRun run = Run({u"periodic"_s, u"--medium"_s, u"2"_s, u"--month"_s, u"2024-01"_s, u"--all-media"_s});
    ASSERT_EQ(run.Status, 0) << run.Err;
    EXPECT_TRUE(run.Err.isEmpty()) << run.Err;
    EXPECT_TRUE(run.Out.contains(u"Od 1 do 9"_s)) << run.Out;
}

TEST_F(CliTest, TotalReportTakesTheMediaFoldersInAnyOrder)
{
    const TCliRun fromSettings = Run({u"total"_s});
    ASSERT_EQ(fromSettings.Status, 0) << fromSettings.Err;
    EXPECT_TRUE(fromSettings.Out.contains(u"Nr rap.  Od 1 do 16"_s)) << fromSettings.Out;

    // The folders given on the command line, in reverse order, must produce output identical to
    // the folders taken from the settings.
    const TCliRun given = Run({u"total"_s, u"--media-dir"_s, Medium(2).Folder, u"--media-dir"_s, Medium(1).Folder});
    ASSERT_EQ(given.Status, 0) << given.Err;
    EXPECT_EQ(given.Out, fromSettings.Out);
}

TEST_F(CliTest, BrowseShowsReceiptsOrTheDailyReports)
{
    // Without --reports-only, browse prints the receipts and no daily reports. With it, the range
    // 2-4 prints exactly three daily reports and no receipts.
    const TCliRun receipts = Run({u"browse"_s, u"--medium"_s, u"1"_s});
    ASSERT_EQ(receipts.Status, 0) << receipts.Err;
    EXPECT_TRUE(receipts.Out.contains(u"PARAGON FISKALNY"_s));
    EXPECT_FALSE(receipts.Out.contains(u"RAPORT FISKALNY DOBOWY"_s));

    const TCliRun reports = Run({u"browse"_s, u"--medium"_s, u"1"_s, u"--reports"_s, u"2-4"_s, u"--reports-only"_s});
    ASSERT_EQ(reports.Status, 0) << reports.Err;
    EXPECT_EQ(reports.Out.count(u"RAPORT FISKALNY DOBOWY"_s), 3);
    EXPECT_FALSE(reports.Out.contains(u"PARAGON FISKALNY"_s));

    // A receipt number that is not in the report shows nothing, and says so.
    const TCliRun none = Run({u"browse"_s, u"--medium"_s, u"1"_s, u"--receipts"_s, u"900-901"_s});
    EXPECT_EQ(none.Status, 0);
    // The run still returns 0; only the warning on stderr tells that nothing matched.
    EXPECT_TRUE(none.Out.isEmpty());
    EXPECT_TRUE(none.Err.startsWith(u"Uwaga: "_s));
}

TEST_F(CliTest, SearchFindsSalesByRateSymbolOrName)
{
    // Without a period, the search covers the whole medium, and its heading states the medium's
    // first and last dates.
    const QString mediumSpan = u"od "_s + DateText(Medium(1).DateFrom) + u" do "_s + DateText(Medium(1).DateTo);
    const TCliRun rate = Run({u"search"_s, u"--medium"_s, u"1"_s, u"--rate"_s, u"23"_s});
    ASSERT_EQ(rate.Status, 0) << rate.Err;
    EXPECT_TRUE(rate.Out.startsWith(u"Sprzedaż towaru w stawce 23,00% "_s + mediumSpan)) << rate.Out;
    EXPECT_TRUE(rate.Out.contains(u"Nr rap. 1"_s));

    // The symbol is accepted in lower case. The single day 23-01-2024 limits the match to report
    // 2, and the newline makes the negative check match a whole report number 1 only.
    const TCliRun symbol = Run({u"search"_s, u"--medium"_s, u"1"_s, u"--symbol"_s, u"a"_s, u"--from"_s,
                                u"23-01-2024"_s, u"--to"_s, u"23-01-2024"_s});
    ASSERT_EQ(symbol.Status, 0) << symbol.Err;
    EXPECT_TRUE(symbol.Out.contains(u"od 23-01-2024 do 23-01-2024"_s)) << symbol.Out;
    EXPECT_TRUE(symbol.Out.contains(u"Nr rap. 2"_s));
    EXPECT_FALSE(symbol.Out.contains(u"Nr rap. 1\n"_s));

    const TCliRun nothing = Run({u"search"_s, u"--medium"_s, u"1"_s, u"--name"_s, u"Nie ma takiego towaru"_s});
    ASSERT_EQ(nothing.Status, 0) << nothing.Err;
    // When nothing matches, the run still returns 0 and the output ends with the no-sales line.
    EXPECT_TRUE(nothing.Out.endsWith(u"\nBrak sprzedaży wg wybranych kryteriów\n"_s)) << nothing.Out;
}

TEST_F(CliTest, SearchWithReceiptsPrintsEveryMatchingReceiptWhole)
{
    // With --receipts, every receipt containing a matching sale is printed after the heading, so
    // more than one receipt appears.
    const TCliRun run = Run({u"search"_s, u"--medium"_s, u"1"_s, u"--rate"_s, u"23"_s, u"--receipts"_s});
    ASSERT_EQ(run.Status, 0) << run.Err;
    EXPECT_TRUE(run.Out.startsWith(u"Sprzedaż towaru w stawce 23,00%"_s));
    EXPECT_GT(run.Out.count(u"PARAGON FISKALNY"_s), 1);
}

TEST_F(CliTest, PdfLaysReportsOutAsThePreviewWould)
{
    struct TCase
    {
        QStringList Args;
        bool BlockMode;
    };
    // Each case names the layout its report uses. The first check ensures that the two layouts
    // give different counts, since otherwise equal counts would prove nothing.
    const QList<TCase> cases{
        {{u"total"_s}, true},
        {{u"browse"_s, u"--medium"_s, u"1"_s, u"--reports"_s, u"1-8"_s}, true},
        {{u"search"_s, u"--medium"_s, u"1"_s, u"--rate"_s, u"23"_s, u"--receipts"_s}, false},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Args.join(u' ').toStdString());
        const TCliRun text = Run(c.Args);
        ASSERT_EQ(text.Status, 0) << text.Err;
        const QStringList lines = ReportLines(text.Out);
        const int pages = PagesOf(lines, c.BlockMode);
        ASSERT_NE(pages, PagesOf(lines, !c.BlockMode)) << "the case does not tell the two layouts apart";

        const QString pdf = Path(u"report.pdf"_s);
        const TCliRun run = Run(c.Args + QStringList{u"--pdf"_s, pdf});
        ASSERT_EQ(run.Status, 0) << run.Err;
        // The PDF run prints the saved page count on stdout, and that count must equal the count
        // from the case's layout.
        EXPECT_EQ(SavedPages(run.Out), pages) << run.Out;
        QFile file(pdf);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // A PDF file starts with the bytes %PDF.
        EXPECT_TRUE(file.read(4) == "%PDF");
    }
}

TEST_F(CliTest, ProgressIsDrawnOnStderrOnlyForATerminal)
{
    const QStringList args{u"periodic"_s, u"--medium"_s, u"1"_s};
    const TCliRun quiet = Run(args);
    // Setting fShowProgress makes the next run behave as when stderr is a terminal.
    fShowProgress = true;
    const TCliRun drawn = Run(args);
    ASSERT_EQ(drawn.Status, 0);
    EXPECT_TRUE(quiet.Err.isEmpty());
    EXPECT_EQ(drawn.Out, quiet.Out);
    // The progress bar redraws with a carriage return and finishes at 100% with a newline, and
    // stdout is the same as in the quiet run.
    EXPECT_TRUE(drawn.Err.startsWith(u"\rRaporty ["_s)) << drawn.Err;
    EXPECT_TRUE(drawn.Err.endsWith(u"100%\n"_s)) << drawn.Err;
}
