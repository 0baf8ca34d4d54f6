/*
 * Tests the daily-report export. It covers the text helpers for rates, amounts, CSV fields and
 * JSON strings, and the row read from one stored daily report. It also checks the CSV and JSON
 * forms of the rows, with the JSON summary per currency, and the errors for a damaged input file
 * or an output path in a missing folder. ReportExportTest writes each report as a UTF-8 file in a
 * temporary folder and exports the files as one device with one medium.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include "Fixtures.h"
#include "reports/engine/ReportExport.h"
#include "shared/AppError.h"
#include "shared/PrintedForms.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// Five columns name the row, then come rate, sales and tax for each letter A to G, then six
// totals: 32 fields in all.
const QString CsvHeader =
    u"Drukarka;Nośnik;Raport;Data;Waluta;Stawka A;Sprzedaż A;PTU A;Stawka B;Sprzedaż B;PTU B;Stawka C;Sprzedaż C;"
    u"PTU C;Stawka D;Sprzedaż D;PTU D;Stawka E;Sprzedaż E;PTU E;Stawka F;Sprzedaż F;PTU F;Stawka G;Sprzedaż G;"
    u"PTU G;Łączna kwota PTU;Łączna należność;Paragony;Anulowane paragony;Kwota anulowanych;Zerowanie RAM"_s;

// A stored report file of one daily report: letters A 23%, B 8%, C 5%, D 0%, E exempt, F and G
// unused; cancelled receipts printed as an overflow; a RAM clearing before it.
Fx::TBlock DayBlock()
{
    Fx::TBlock b;
    b.Number = 45;
    b.Date = u"15-03-2024"_s;
    b.Sales = {{u'A', u"1230,00"_s}, {u'B', u"108,00"_s}, {u'D', u"10,00"_s}, {u'E', u"-5,50"_s}};
    b.Taxes = {{u'A', u"230,00"_s}, {u'B', u"8,00"_s}, {u'D', u"0,00"_s}, {u'E', u"1,00"_s}};
    b.Total = u"1342,50"_s;
    b.Cancelled = std::make_pair(3, u"PRZEPEŁNIENIE"_s);
    b.Receipts = 17;
    b.RamCleared = true;
    return b;
}

class ReportExportTest : public ::testing::Test
{
protected:
    QString WriteReport(const QString &name, const QStringList &lines)
    {
        const QString path = fDir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        // Every line, the last one too, ends with CR LF, and the three bytes before the text are
        // the UTF-8 byte order mark.
        f.write("\xEF\xBB\xBF" + lines.join(u"\r\n"_s).toUtf8() + "\r\n");
        return path;
    }

    TExportResult ExportOf(const QStringList &files)
    {
        // One printer with one medium, 002, lists the files in the order given; the rows come back
        // in that order.
        return BuildReportExport({TExportPrinter{u"ABC 12345678"_s, {TExportMedium{u"002"_s, files}}}});
    }

    QTemporaryDir fDir;
};

} // namespace

TEST(ReportExportText, RatesAndAmountsAsTheReportPrintsThem)
{
    // Rates are in hundredths of a percent, so 2300 prints as 23,00%. Amounts are in hundredths
    // with the separator passed in, and AmountOverflow has no JSON number.
    EXPECT_EQ(RateText(2300), u"23,00%"_s);
    EXPECT_EQ(RateText(0), u"0,00%"_s);
    EXPECT_EQ(RateText(RateExempt), u"SP.ZW.PTU"_s);
    EXPECT_EQ(RateText(RateUnused), u"-"_s);
    EXPECT_EQ(HundredthsText(123456, u','), u"1234,56"_s);
    EXPECT_EQ(HundredthsText(5, u'.'), u"0.05"_s);
    EXPECT_EQ(HundredthsText(-150, u','), u"-1,50"_s);
    EXPECT_EQ(JsonAmount(AmountOverflow), u"null"_s);
    EXPECT_EQ(CsvField(u"PLN"_s), u"PLN"_s);
    EXPECT_EQ(CsvField(u"A;\"B\""_s), u"\"A;\"\"B\"\"\""_s);
    EXPECT_EQ(JsonString(u"a\"b\\c\td"_s), u"\"a\\\"b\\\\c\\u0009d\""_s);
}

TEST_F(ReportExportTest, RowIsTheDailyReportAsTheReportsReadIt)
{
    const TExportResult result = ExportOf({WriteReport(u"0045.txt"_s, Fx::Block(DayBlock()))});
    ASSERT_EQ(result.Rows.size(), 1);
    const TExportRow &r = result.Rows.first();
    EXPECT_EQ(r.Device, u"ABC 12345678"_s);
    EXPECT_EQ(r.MediumText, u"002"_s);
    EXPECT_EQ(r.Report, 45);
    EXPECT_EQ(r.Date, QDate(2024, 3, 15));
    EXPECT_EQ(r.Currency, u"PLN"_s);
    // Amounts are read as hundredths: 1230,00 becomes 123000, and E's -5,50 becomes -550.
    EXPECT_EQ(r.Sales[0], 123000);
    EXPECT_EQ(r.Sales[4], -550);
    EXPECT_EQ(r.Tax[4], 0) << "an exempt letter has no tax";
    // 23800 is 230,00 + 8,00 + 0,00; the 1,00 written for exempt E is not in it.
    EXPECT_EQ(r.TaxTotal, 23800);
    EXPECT_EQ(r.Due, 134250);
    EXPECT_EQ(r.Receipts, 17);
    EXPECT_EQ(r.Cancelled, 3);
    EXPECT_EQ(r.CancelledValue, AmountOverflow);
    EXPECT_TRUE(r.RamCleared);

    const QByteArray csv = ExportCsv(result.Rows);
    ASSERT_TRUE(csv.startsWith("\xEF\xBB\xBF"));
    // The three byte-order-mark bytes are skipped, and the final CR LF leaves an empty third
    // piece.
    const QStringList lines = QString::fromUtf8(csv.mid(3)).split(u"\r\n"_s);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], CsvHeader);
    // C has a rate but no sales, so it shows 0,00 twice. Unused F and G print "-" with 0,00 sales
    // and an empty tax, and exempt E also has an empty tax. The overflow leaves the Kwota
    // anulowanych field empty, and RamCleared prints as 1.
    EXPECT_EQ(lines[1], u"ABC 12345678;002;45;2024-03-15;PLN;23,00%;1230,00;230,00;8,00%;108,00;8,00;5,00%;0,00;0,00;"
                        u"0,00%;10,00;0,00;SP.ZW.PTU;-5,50;;-;0,00;;-;0,00;;238,00;1342,50;17;3;;1"_s);
    EXPECT_TRUE(lines[2].isEmpty()) << "every row ends with CR LF";
}

TEST_F(ReportExportTest, JsonKeepsAmountsAsTextAndAddsTheSummary)
{
    // The second day drops the cancellations and the RAM clearing; the third differs from it only
    // in number, date and EUR.
    Fx::TBlock second = DayBlock();
    second.Number = 46;
    second.Date = u"16-03-2024"_s;
    second.Cancelled.reset();
    second.RamCleared = false;
    Fx::TBlock euro = second;
    euro.Number = 47;
    euro.Date = u"17-03-2024"_s;
    euro.Currency = u"EUR"_s;
    const TExportResult result = ExportOf({WriteReport(u"0045.txt"_s, Fx::Block(DayBlock())),
                                           WriteReport(u"0046.txt"_s, Fx::Block(second)),
                                           WriteReport(u"0047.txt"_s, Fx::Block(euro))});
    QJsonParseError error{};
    const QJsonObject doc = QJsonDocument::fromJson(ExportJson(result), &error).object();
    ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();

    const QJsonArray rows = doc.value(u"wiersze"_s).toArray();
    ASSERT_EQ(rows.size(), 3);
    const QJsonObject first = rows.at(0).toObject();
    // JSON amounts are strings with a dot, so 1230,00 becomes "1230.00".
    EXPECT_EQ(first.value(u"Sprzedaż A"_s).toString(), u"1230.00"_s);
    EXPECT_EQ(first.value(u"Stawka E"_s).toString(), u"SP.ZW.PTU"_s);
    EXPECT_TRUE(first.value(u"PTU E"_s).isNull());
    EXPECT_TRUE(first.value(u"Kwota anulowanych"_s).isNull()) << "an overflow is not a number";
    EXPECT_EQ(first.value(u"Anulowane paragony"_s).toInt(), 3);
    EXPECT_EQ(first.value(u"Data"_s).toString(), u"2024-03-15"_s);

    // One summary per currency, as the periodic report closes one part per currency.
    const QJsonArray summary = doc.value(u"podsumowanie"_s).toArray();
    ASSERT_EQ(summary.size(), 2);
    const QJsonObject pln = summary.at(0).toObject();
    EXPECT_EQ(pln.value(u"Waluta"_s).toString(), u"PLN"_s);
    EXPECT_EQ(pln.value(u"Raport od"_s).toInt(), 45);
    EXPECT_EQ(pln.value(u"Raport do"_s).toInt(), 46);
    // The PLN totals add reports 45 and 46: twice 238,00 is 476.00, twice 1342,50 is 2685.00,
    // twice 17 is 34, and twice -5,50 is -11.00. EUR report 47 is kept out of these sums.
    EXPECT_EQ(pln.value(u"Łączna kwota PTU"_s).toString(), u"476.00"_s);
    EXPECT_EQ(pln.value(u"Łączna należność"_s).toString(), u"2685.00"_s);
    EXPECT_EQ(pln.value(u"Paragony"_s).toInt(), 34);
    EXPECT_TRUE(pln.value(u"Kwota anulowanych"_s).isNull()) << "an overflow stays for the period";
    EXPECT_EQ(pln.value(u"Zerowania RAM"_s).toInt(), 1);
    EXPECT_EQ(pln.value(u"Sprzedaż zwolniona"_s).toObject().value(u"E"_s).toString(), u"-11.00"_s);
    EXPECT_EQ(summary.at(1).toObject().value(u"Waluta"_s).toString(), u"EUR"_s);
    EXPECT_EQ(summary.at(1).toObject().value(u"Raport od"_s).toInt(), 47);
}

TEST_F(ReportExportTest, DamagedFileStopsTheExportNamingIt)
{
    const QString good = WriteReport(u"0045.txt"_s, Fx::Block(DayBlock()));
    // One file is cut after 12 lines and another holds only a title line. Each is paired with a
    // good file and must stop the export with its own path in the message.
    const QString cut = WriteReport(u"0046.txt"_s, Fx::Block(DayBlock()).mid(0, 12));
    const QString none = WriteReport(u"0047.txt"_s, {u"TYLKO TYTUŁ"_s});
    for (const QString &bad : {cut, none}) {
        try {
            ExportOf({good, bad});
            ADD_FAILURE() << "no error for " << bad.toStdString();
        } catch (const TAppError &e) {
            EXPECT_TRUE(e.Message().contains(bad)) << e.Message().toStdString();
        }
    }
}

TEST_F(ReportExportTest, WholeFileOrNone)
{
    const QString path = fDir.filePath(u"wynik.csv"_s);
    SaveWholeFile(path, "abc");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "abc");
    // A path inside folders that do not exist raises TAppError.
    EXPECT_THROW(SaveWholeFile(fDir.filePath(u"no/such/folder/x.csv"_s), "abc"), TAppError);
}
