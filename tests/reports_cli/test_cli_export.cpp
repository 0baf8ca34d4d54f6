/*
 * Checks the export and summary commands against the periodic report. The same period is run once
 * as a short periodic report and once as a CSV, JSON or workbook export. For each currency, the
 * exported rows, added up in grosze, must equal the summary the periodic report prints.
 * SummariesOf parses the printed summaries, while ParseCsv and SheetAsCsv bring CSV text and a
 * workbook read by a Python script into one row form. SumsOfRows then rebuilds the summary's
 * labelled lines from those rows. ExportTest adds an archive of two printers to the fixture's own,
 * and the last tests cover a month spread over two media and failing runs that must leave no file.
 */
#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>

#include <cmath>

#include "CliFixture.h"
#include "reports/engine/ReportExportXlsx.h"
#include "reports/engine/ReportFormat.h"
#include "shared/ArchiveLayout.h"

using namespace Qt::Literals::StringLiterals;

namespace {

using TSums = QHash<QString, qint64>;

// "1234,56", "1234.56" or "-0,05" in grosze.
qint64 Grosze(QString text)
{
    // Removing both separators turns "1234,56" into 123456, so the result is only right when an
    // amount has exactly two decimals. The minus sign is kept, so "-0,05" gives -5.
    text.remove(u',').remove(u'.');
    return text.toLongLong();
}

// The labelled values of each summary of a periodic report, with its currency under "WALUTA".
QList<TSums> SummariesOf(const QString &report, QStringList &currencies)
{
    QList<TSums> out;
    bool inside = false;
    for (const QString &line : report.split(u'\n')) {
        // Each heading opens a new summary, and the following currency line closes it. The result
        // therefore runs parallel to currencies, one entry per currency in report order.
        if (line.trimmed() == u"ŁĄCZNY RAPORT OKRESOWY"_s) {
            out.append(TSums());
            inside = true;
        } else if (inside && line.startsWith(u"WALUTA EWIDENCYJNA"_s)) {
            // The currency code follows the 18-character "WALUTA EWIDENCYJNA" label.
            currencies << line.mid(18).trimmed();
            inside = false;
        } else if (inside && line.size() == 42 && !line.startsWith(u'-') && !line.contains(u"PRZEPEŁNIENIE"_s)) {
            const qsizetype space = line.lastIndexOf(u' ');
            out.last().insert(line.left(space).trimmed(), Grosze(line.mid(space + 1)));
        }
    }
    return out;
}

struct TCsv
{
    QStringList Header;
    QList<QStringList> Rows;
    // The column must be in the header, since indexOf gives -1 for a missing column.
    QString Value(const QStringList &row, const QString &column) const { return row.at(Header.indexOf(column)); }
};

TCsv ParseCsv(const QString &text)
{
    // The byte-order mark, when the decoding kept it.
    QStringList lines = (text.startsWith(QChar(0xFEFF)) ? text.mid(1) : text).split(u"\r\n"_s);
    // Every line ends in CRLF, so splitting leaves an empty last element. The check fails the test
    // when the final line lacks its line end.
    EXPECT_TRUE(lines.last().isEmpty());
    lines.removeLast();
    TCsv csv;
    // The first line is the header. Every field is split on semicolons alone, with no quoting
    // handled.
    csv.Header = lines.takeFirst().split(u';');
    for (const QString &l : std::as_const(lines))
        csv.Rows << l.split(u';');
    return csv;
}

// What the summary of the rows prints, line by line, computed from the rows alone.
TSums SumsOfRows(const TCsv &csv, const QList<QStringList> &rows)
{
    TSums s;
    for (const QStringList &row : rows) {
        // For each letter A to G, a sale counts as taxed when its rate ends in %, as exempt when
        // the rate reads SP.ZW.PTU, and in neither line otherwise. The tax amount is added in
        // every case. A letter whose rate changes between rows, such as B going from 8% to 7%,
        // still sums under one label, and keys missing from the hash start at 0.
        for (const QChar letter : u"ABCDEFG"_s) {
            const QString rate = csv.Value(row, u"Stawka "_s + letter);
            const qint64 sale = Grosze(csv.Value(row, u"Sprzedaż "_s + letter));
            if (rate.endsWith(u'%'))
                s[u"SPRZED. OPOD. PTU "_s + letter] += sale;
            else if (rate == u"SP.ZW.PTU"_s)
                s[u"SPRZED. ZWOL. PTU "_s + letter] += sale;
            s[u"KWOTA PTU "_s + letter] += Grosze(csv.Value(row, u"PTU "_s + letter));
        }
        s[u"ŁĄCZNA KWOTA PTU"_s] += Grosze(csv.Value(row, u"Łączna kwota PTU"_s));
        s[u"ŁĄCZNA NALEŻNOŚĆ"_s] += Grosze(csv.Value(row, u"Łączna należność"_s));
        // The counters are plain integers, not amounts, so they are read without the grosze
        // conversion.
        s[u"ILOŚĆ PARAGONÓW"_s] += csv.Value(row, u"Paragony"_s).toLongLong();
        s[u"ZEROWANIE RAM"_s] += csv.Value(row, u"Zerowanie RAM"_s).toLongLong();
        s[u"PARAGONÓW ANULOWANYCH"_s] += csv.Value(row, u"Anulowane paragony"_s).toLongLong();
        s[u"KWOTA ANULOWANYCH"_s] += Grosze(csv.Value(row, u"Kwota anulowanych"_s));
    }
    return s;
}

// A chain of two printers of two media each; the currency changes from PLN to EUR halfway and
// letter B goes from 8% to 7% later, both on the second medium.
class ExportTest : public CliTest
{
protected:
    void SetUp() override
    {
        // The fixture's own archive and settings are still built. The chain goes into a separate
        // folder, which RunChain passes as --reports-dir.
        CliTest::SetUp();
        TSampleArchiveOptions options;
        options.Root = Chain();
        options.Printers = 2;
        options.MediaPerPrinter = 2;
        options.DaysPerMedium = 9;
        options.ReceiptsPerDay = 3;
        options.FirstDate = QDate(2024, 3, 4);   // both media hold days of March
        options.FrameKey = FrameKey;
        fChain = GenerateSampleArchive(options);
    }

    QString Chain() const { return Path(u"chain"_s); }
    // The arguments are taken by value, so appending the folder changes only this copy.
    TCliRun RunChain(QStringList args) const { return Run(args << u"--reports-dir"_s << Chain()); }
    // The media are indexed printer by printer, two per printer, so printer 1's medium 2 is at 1 ·
    // 2 + 2 − 1 = 3.
    const TSampleMedium &ChainMedium(int printer, int number) const { return fChain.Media.at(printer * 2 + number - 1); }

    TSampleArchive fChain;
};

// The workbook as a spreadsheet reads it (tests/reports_cli/read_xlsx.py): its title and sheets.
QJsonObject ReadWorkbook(const QString &file)
{
    QProcess reader;
    // The script path is built from the PELVARO_TEST_DATA definition of the test build.
    reader.start(u"python3"_s, {QStringLiteral(PELVARO_TEST_DATA) + u"/../reports_cli/read_xlsx.py"_s, file});
    // A timeout after 30 seconds or a non-zero exit adds a failure and returns an empty object,
    // and the sheet-count assertion then stops the test.
    if (!reader.waitForFinished(30000) || reader.exitCode() != 0) {
        ADD_FAILURE() << "read_xlsx.py: " << reader.readAllStandardError().toStdString();
        return {};
    }
    return QJsonDocument::fromJson(reader.readAllStandardOutput()).object();
}

// A sheet's rows as the CSV form writes them, so that the CSV checks read them: amounts in
// grosze, a rate as "23%" or its text; the cells' types and formats are checked on the way.
TCsv SheetAsCsv(const QJsonObject &sheet)
{
    TCsv csv;
    const QJsonArray rows = sheet.value(u"rows"_s).toArray();
    // Row 0 gives the column names. Each later row is padded to the header's width, and missing
    // cells become empty strings.
    for (const QJsonValue &cell : rows.first().toArray())
        csv.Header << cell.toObject().value(u"v"_s).toString();
    for (qsizetype r = 1; r < rows.size(); ++r) {
        QStringList values;
        const QJsonArray cells = rows.at(r).toArray();
        for (qsizetype c = 0; c < csv.Header.size(); ++c) {
            const QJsonObject cell = c < cells.size() ? cells.at(c).toObject() : QJsonObject();
            const QString format = cell.value(u"fmt"_s).toString();
            const double number = cell.value(u"v"_s).toDouble();
            // String cells and absent cells keep their text. A #,##0.00 cell becomes grosze,
            // rounded rather than truncated, so 12.34 gives 1234 even when 12.34 · 100 falls just
            // below 1234. A 0.00% cell of 0.23 becomes "23%", and any other number is printed with
            // no decimals.
            if (cell.isEmpty() || cell.value(u"t"_s) == u"s"_s)
                values << cell.value(u"v"_s).toString();
            else if (format == u"#,##0.00"_s)
                values << QString::number(std::llround(number * 100));
            else if (format == u"0.00%"_s)
                values << QString::number(number * 100) + u'%';
            else
                values << QString::number(number, 'f', 0);
        }
        csv.Rows << values;
    }
    return csv;
}

} // namespace

TEST_F(ExportTest, RowsAddUpToThePeriodicSummaryToTheGroszAcrossRateAndCurrencyChanges)
{
    const TSampleMedium &first = ChainMedium(0, 1), &last = ChainMedium(0, 2);
    // The period runs from printer 0's first medium to its second. Medium 2 is chosen with
    // --all-media, so the reports of both media are taken.
    const QStringList period{u"--printer"_s, first.UniqueNumber, u"--medium"_s, u"2"_s, u"--all-media"_s,
                             u"--from"_s,    DateText(first.DateFrom), u"--to"_s, DateText(last.DateTo)};
    const TCliRun periodic = RunChain(QStringList{u"periodic"_s, u"--short"_s} + period);
    ASSERT_EQ(periodic.Status, 0) << periodic.Err;
    QStringList currencies;
    const QList<TSums> summaries = SummariesOf(periodic.Out, currencies);
    // The currency changes within the period, so the short periodic report prints one summary per
    // currency, PLN first and EUR second.
    ASSERT_EQ(currencies, (QStringList{u"PLN"_s, u"EUR"_s}));

    const TCliRun exported = RunChain(QStringList{u"export"_s} + period);
    ASSERT_EQ(exported.Status, 0) << exported.Err;
    const TCsv csv = ParseCsv(exported.Out);
    // The export must have one row for each daily report file of the two media.
    EXPECT_EQ(csv.Rows.size(), first.ReportFiles.size() + last.ReportFiles.size());

    bool sawRateChange = false;
    for (qsizetype part = 0; part < summaries.size(); ++part) {
        SCOPED_TRACE(currencies.at(part).toStdString());
        QList<QStringList> rows;
        for (const QStringList &row : csv.Rows) {
            // Only the rows in this summary's currency are added, because each summary covers one
            // currency.
            if (csv.Value(row, u"Waluta"_s) == currencies.at(part))
                rows << row;
        }
        const TSums expected = SumsOfRows(csv, rows);
        for (auto it = summaries.at(part).cbegin(); it != summaries.at(part).cend(); ++it) {
            QString label = it.key();
            // Printed labels are compared with their '+' characters removed.
            label.remove(u'+');
            // The cancelled-receipts line carries its count in the label, after the 22-character
            // prefix, and the cancelled amount as its value.
            if (label.startsWith(u"PARAGONÓW ANULOWANYCH "_s)) {
                EXPECT_EQ(label.mid(22).toLongLong(), expected[u"PARAGONÓW ANULOWANYCH"_s]);
                EXPECT_EQ(it.value(), expected[u"KWOTA ANULOWANYCH"_s]);
                continue;
            }
            sawRateChange = sawRateChange || label.startsWith(u"SPRZED."_s);
            // A printed label that the row sums never produce stops the test at that label.
            ASSERT_TRUE(expected.contains(label)) << label.toStdString();
            EXPECT_EQ(it.value(), expected[label]) << label.toStdString();
        }
    }
    EXPECT_TRUE(sawRateChange) << "the period holds a change of rates";

    // The JSON form carries the same rows and the periodic report's own sums.
    const TCliRun json = RunChain(QStringList{u"export"_s, u"--format"_s, u"json"_s} + period);
    ASSERT_EQ(json.Status, 0) << json.Err;
    const QJsonObject doc = QJsonDocument::fromJson(json.Out.toUtf8()).object();
    // The JSON "wiersze" array holds as many rows as the CSV, and "podsumowanie" holds one part
    // per currency, in the same order.
    EXPECT_EQ(doc.value(u"wiersze"_s).toArray().size(), csv.Rows.size());
    const QJsonArray parts = doc.value(u"podsumowanie"_s).toArray();
    ASSERT_EQ(parts.size(), 2);
    for (qsizetype part = 0; part < 2; ++part) {
        const QJsonObject s = parts.at(part).toObject();
        EXPECT_EQ(s.value(u"Waluta"_s).toString(), currencies.at(part));
        // The JSON totals are text, so they go through the same grosze conversion before being
        // compared with the printed sums.
        EXPECT_EQ(Grosze(s.value(u"Łączna kwota PTU"_s).toString()), summaries.at(part)[u"ŁĄCZNA KWOTA PTU"_s]);
        EXPECT_EQ(Grosze(s.value(u"Łączna należność"_s).toString()), summaries.at(part)[u"ŁĄCZNA NALEŻNOŚĆ"_s]);
    }
}

// The workbook holds what the CSV holds, typed: it adds up to the periodic report's summary, and
// its second sheet is that summary.
TEST_F(ExportTest, WorkbookAddsUpToThePeriodicSummaryWithTypedCells)
{
    // Without the workbook library there is nothing to read back, so the test is skipped rather
    // than failed.
    if (!XlsxExportAvailable())
        GTEST_SKIP() << "built without the workbook library";
    const TSampleMedium &first = ChainMedium(0, 1), &last = ChainMedium(0, 2);
    const QStringList period{u"--printer"_s, first.UniqueNumber, u"--medium"_s, u"2"_s, u"--all-media"_s,
                             u"--from"_s,    DateText(first.DateFrom), u"--to"_s, DateText(last.DateTo)};
    const TCliRun periodic = RunChain(QStringList{u"periodic"_s, u"--short"_s} + period);
    ASSERT_EQ(periodic.Status, 0) << periodic.Err;
    QStringList currencies;
    const QList<TSums> summaries = SummariesOf(periodic.Out, currencies);
    ASSERT_EQ(currencies, (QStringList{u"PLN"_s, u"EUR"_s}));

    const QString file = Path(u"okres.xlsx"_s);
    const TCliRun run = RunChain(QStringList{u"export"_s, u"--format"_s, u"xlsx"_s, u"--output"_s, file} + period);
    ASSERT_EQ(run.Status, 0) << run.Err;
    const QJsonObject book = ReadWorkbook(file);
    const QJsonArray sheets = book.value(u"sheets"_s).toArray();
    ASSERT_EQ(sheets.size(), 2);
    const QJsonObject daily = sheets.at(0).toObject(), totals = sheets.at(1).toObject();
    EXPECT_EQ(daily.value(u"name"_s).toString(), u"Raporty dobowe"_s);
    EXPECT_EQ(totals.value(u"name"_s).toString(), u"Podsumowanie"_s);
    // One frozen row keeps the header in view.
    EXPECT_EQ(daily.value(u"frozen"_s).toInt(), 1) << "the header row stays in view";
    EXPECT_FALSE(book.value(u"title"_s).toString().isEmpty());

    // Row 1 is the first data row. Column 1 is the medium as the text "001", and column 3 is the
    // date as a number with a date format.
    const QJsonArray firstRow = daily.value(u"rows"_s).toArray().at(1).toArray();
    const QJsonObject medium = firstRow.at(1).toObject(), date = firstRow.at(3).toObject();
    EXPECT_EQ(medium.value(u"t"_s).toString(), u"s"_s);
    EXPECT_EQ(medium.value(u"v"_s).toString(), u"001"_s);
    EXPECT_EQ(date.value(u"t"_s).toString(), u"n"_s);
    EXPECT_EQ(date.value(u"fmt"_s).toString(), u"yyyy-mm-dd"_s);
    // Days since 30-12-1899, as every spreadsheet counts them.
    EXPECT_EQ(qint64(date.value(u"v"_s).toDouble()), QDate(1899, 12, 30).daysTo(first.DateFrom));
    EXPECT_EQ(firstRow.at(6).toObject().value(u"fmt"_s).toString(), u"#,##0.00"_s) << "Sprzedaż A";

    const TCsv csv = ParseCsv(RunChain(QStringList{u"export"_s} + period).Out);
    // The sheet, converted back to rows, must match the CSV's header and row count, so the same
    // sum checks apply to it.
    const TCsv rows = SheetAsCsv(daily);
    EXPECT_EQ(rows.Header, csv.Header);
    ASSERT_EQ(rows.Rows.size(), csv.Rows.size());
    const TCsv parts = SheetAsCsv(totals);
    ASSERT_EQ(parts.Rows.size(), summaries.size());
    for (qsizetype part = 0; part < summaries.size(); ++part) {
        SCOPED_TRACE(currencies.at(part).toStdString());
        QList<QStringList> ofCurrency;
        for (const QStringList &row : rows.Rows) {
            if (rows.Value(row, u"Waluta"_s) == currencies.at(part))
                ofCurrency << row;
        }
        const TSums fromRows = SumsOfRows(rows, ofCurrency);
        const TSums &printed = summaries.at(part);
        for (auto it = printed.cbegin(); it != printed.cend(); ++it) {
            QString label = it.key();
            label.remove(u'+');
            if (!label.startsWith(u"PARAGONÓW ANULOWANYCH "_s)) {
                // Looking the label up with a default of -1 makes a label that is missing from the
                // row sums fail, instead of being compared with 0.
                EXPECT_EQ(it.value(), fromRows.value(label, -1)) << label.toStdString();
            }
        }
        // Each row of the second sheet is one currency's summary, in the periodic report's order.
        const QStringList &summary = parts.Rows.at(part);
        EXPECT_EQ(parts.Value(summary, u"Waluta"_s), currencies.at(part));
        EXPECT_EQ(Grosze(parts.Value(summary, u"Łączna kwota PTU"_s)), printed[u"ŁĄCZNA KWOTA PTU"_s]);
        EXPECT_EQ(Grosze(parts.Value(summary, u"Łączna należność"_s)), printed[u"ŁĄCZNA NALEŻNOŚĆ"_s]);
        EXPECT_EQ(parts.Value(summary, u"Paragony"_s).toLongLong(), printed[u"ILOŚĆ PARAGONÓW"_s]);
    }
}

TEST_F(ExportTest, AllPrintersGoOverEveryMediumOfThePeriodIntoAWholeFile)
{
    const QString file = Path(u"marzec.csv"_s);
    // With --output, the rows go to the file, and stdout carries only the "Zapisano" line.
    const TCliRun run = RunChain({u"export"_s, u"--all-printers"_s, u"--month"_s, u"2024-03"_s, u"--output"_s, file});
    ASSERT_EQ(run.Status, 0) << run.Err;
    EXPECT_TRUE(run.Out.startsWith(u"Zapisano "_s));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF")) << "a byte-order mark for the spreadsheet";
    const TCsv csv = ParseCsv(QString::fromUtf8(bytes));
    QSet<QString> seen;
    for (const QStringList &row : csv.Rows) {
        // Every row must fall in March 2024. Each of the two printers' two media must appear at
        // least once, keyed by device and three-digit medium number.
        EXPECT_TRUE(csv.Value(row, u"Data"_s).startsWith(u"2024-03-"_s));
        seen.insert(csv.Value(row, u"Drukarka"_s) + u'/' + csv.Value(row, u"Nośnik"_s));
    }
    for (int printer = 0; printer < 2; ++printer) {
        for (int medium = 1; medium <= 2; ++medium)
            EXPECT_TRUE(seen.contains(ChainMedium(printer, medium).UniqueNumber + u'/' + DiskNumberText(medium)));
    }
}

TEST_F(CliTest, SummaryReadsAPrinterOverBothMediaOfTheMonth)
{
    // Medium 1 from Monday 20 May, medium 2 from 25 May into June.
    TSampleArchiveOptions options;
    options.Root = Path(u"span"_s);
    options.MediaPerPrinter = 2;
    options.DaysPerMedium = 5;
    options.ReceiptsPerDay = 2;
    options.FirstDate = QDate(2024, 5, 20);
    options.SecondCurrency = false;
    const TSampleArchive span = GenerateSampleArchive(options);
    // Medium 2 must still start in May, or the month would not span both media.
    ASSERT_EQ(span.Media.at(1).DateFrom.month(), 5);
    const QStringList month{u"--month"_s, u"2024-05"_s, u"--reports-dir"_s, options.Root};

    const TCliRun text = Run(QStringList{u"summary"_s} + month);
    ASSERT_EQ(text.Status, 0) << text.Err;
    EXPECT_TRUE(text.Out.contains(u"Nośniki: 001, 002"_s)) << text.Out;
    EXPECT_TRUE(text.Out.contains(u"RAZEM PLN"_s));

    // The export of the same month over all printers supplies the rows the summary's total must
    // match.
    const TCliRun exported = Run(QStringList{u"export"_s, u"--all-printers"_s} + month);
    const TCsv rows = ParseCsv(exported.Out);
    const TCliRun csvRun = Run(QStringList{u"summary"_s, u"--format"_s, u"csv"_s} + month);
    ASSERT_EQ(csvRun.Status, 0) << csvRun.Err;
    const TCsv summary = ParseCsv(csvRun.Out);
    ASSERT_EQ(summary.Rows.size(), 2);   // the printer, then the total of its currency
    const QStringList &total = summary.Rows.last();
    EXPECT_EQ(summary.Value(total, u"Drukarka"_s), u"Razem"_s);
    // The total counts one report per exported row, and its amount due equals the rows' sum.
    EXPECT_EQ(summary.Value(total, u"Raporty"_s).toLongLong(), rows.Rows.size());
    EXPECT_EQ(Grosze(summary.Value(total, u"Łączna należność"_s)), SumsOfRows(rows, rows.Rows)[u"ŁĄCZNA NALEŻNOŚĆ"_s]);
}

TEST_F(CliTest, BadExportInputGivesOnePolishLineAndNoFile)
{
    // Report index 2 of medium 1 is overwritten, so an export whose range includes it must fail
    // and name that file in native separators.
    QFile damaged(Medium(1).ReportFiles.at(2));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
    damaged.write("ZEPSUTY PLIK\r\n");
    damaged.close();
    QDir().mkpath(Path(u"empty"_s));
    struct TCase
    {
        QStringList Args;
        QString Says;
    };
    const QString out = Path(u"out/wynik.csv"_s);
    QDir().mkpath(Path(u"out"_s));
    // Each case fails after parsing. The failures are a damaged report, an unknown printer, a
    // period in 2030 that has no reports, and an empty reports folder used by both export and
    // summary.
    const QList<TCase> cases{
        {{u"export"_s, u"--medium"_s, u"1"_s, u"--reports"_s, u"1-99"_s, u"--output"_s, out},
         QDir::toNativeSeparators(damaged.fileName())},
        {{u"export"_s, u"--printer"_s, u"ZZZ 00000000"_s}, u"nie ma nośników drukarki ZZZ 00000000"_s},
        {{u"export"_s, u"--from"_s, u"01-01-2030"_s, u"--to"_s, u"31-01-2030"_s}, u"nie ma żadnego raportu"_s},
        {{u"summary"_s, u"--month"_s, u"2030-01"_s}, u"nie ma żadnego raportu"_s},
        {{u"export"_s, u"--all-printers"_s, u"--reports-dir"_s, Path(u"empty"_s)}, u"nie ma żadnego nośnika"_s},
        {{u"summary"_s, u"--reports-dir"_s, Path(u"empty"_s)}, u"nie ma żadnego nośnika"_s},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Args.join(u' ').toStdString());
        const TCliRun run = Run(c.Args);
        EXPECT_EQ(run.Status, 1);
        EXPECT_TRUE(run.Out.isEmpty()) << run.Out;
        EXPECT_TRUE(run.Err.contains(c.Says)) << run.Err;
        EXPECT_EQ(run.Err.count(u'\n'), 1) << run.Err;
    }
    // The export that failed on the damaged report had --output set inside this folder, and it
    // must leave neither the file nor a temporary one there.
    EXPECT_TRUE(QDir(Path(u"out"_s)).isEmpty()) << "neither the file nor a temporary one is left";

    // The workbook targets a subfolder that does not exist. The run returns status 1 whether or
    // not the library is built in, but the message is checked only when it is.
    const TCliRun xlsx = Run({u"export"_s, u"--medium"_s, u"1"_s, u"--reports"_s, u"1-2"_s, u"--format"_s, u"xlsx"_s,
                              u"--output"_s, Path(u"out/brak/wynik.xlsx"_s)});
    EXPECT_EQ(xlsx.Status, 1);
    if (XlsxExportAvailable()) {
        EXPECT_TRUE(xlsx.Err.contains(u"Nie można zapisać pliku"_s)) << xlsx.Err;
    }
    EXPECT_TRUE(QDir(Path(u"out"_s)).isEmpty()) << "a workbook that cannot be saved leaves nothing";

    // An unknown format, --all-printers combined with --medium, and --pdf with a CSV summary are
    // all command-line mistakes.
    for (const QStringList &args : QList<QStringList>{{u"export"_s, u"--format"_s, u"xml"_s},
                                                      {u"export"_s, u"--all-printers"_s, u"--medium"_s, u"1"_s},
                                                      {u"summary"_s, u"--format"_s, u"csv"_s, u"--pdf"_s, out}}) {
        SCOPED_TRACE(args.join(u' ').toStdString());
        EXPECT_EQ(Run(args).Status, 2);
    }
}
