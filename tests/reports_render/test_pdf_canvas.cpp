/*
 * Tests the report font, the PDF canvas and printing of rendered report pages. RenderReportPages
 * lays line lists onto a TPdfCanvas or a TRecordingCanvas, whose recorded document
 * PrintReportDocument then sends to a QPrinter. The PDF files are read back with the pdftotext and
 * pdfinfo command-line tools. Checks that need those tools are skipped when TestSupport finds them
 * unreachable, after the file's header has been checked. Write errors must name the file.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>

#include "reports/render/PainterCanvas.h"
#include "reports/render/RenderReportPages.h"
#include "reports/render/ReportFont.h"
#include "shared/AppError.h"
#include "TestSupport.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// A timeout, a failure to start or a nonzero exit all give an empty string, so checks on the
// output fail instead of hanging.
QString RunTool(const QString &tool, const QStringList &args)
{
    QProcess p;
    p.start(tool, args);
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The text of each page, as pdftotext reads it back.
QStringList PdfPages(const QString &file)
{
    // -layout keeps the columns on their lines and "-" writes to standard output; pdftotext ends
    // each page with a form feed, so the text after the last one is blank and is dropped.
    QStringList pages = RunTool(u"pdftotext"_s, {u"-layout"_s, file, u"-"_s}).split(u'\f');
    if (!pages.isEmpty() && pages.back().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

// What a PDF kept with the fiscal records carries, as pdfinfo reads it: its title, the program
// that made it, the producer and creation date, and the PDF/A-1b mark of its XMP metadata.
void ExpectArchivalPdf(const QString &file, const QString &title)
{
    // A newline is put in front so every field, the first one included, can be matched as
    // "\nName:" at the start of a line.
    const QString info = u'\n' + RunTool(u"pdfinfo"_s, {file});
    EXPECT_TRUE(info.contains(u"\nTitle:           "_s + title + u'\n')) << info.toStdString();
    EXPECT_TRUE(info.contains(u"\nCreator:         "_s)) << info.toStdString();
    EXPECT_TRUE(info.contains(u"(Pelvaro)"_s)) << info.toStdString();
    EXPECT_TRUE(info.contains(u"\nProducer:        "_s)) << info.toStdString();
    EXPECT_TRUE(info.contains(u"\nCreationDate:    "_s)) << info.toStdString();
    // -meta prints the XMP packet, where PDF/A-1b shows as part 1 with conformance B.
    const QString meta = RunTool(u"pdfinfo"_s, {u"-meta"_s, file});
    EXPECT_TRUE(meta.contains(u"pdfaid:part=\"1\""_s) && meta.contains(u"pdfaid:conformance=\"B\""_s))
        << meta.toStdString();
}

// A receipt-like print block of n lines.
QStringList Receipt(int number, int n)
{
    // The head line ends with a TAB, the mark that starts a print block in block mode.
    QStringList lines{u"PARAGON FISKALNY %1\t"_s.arg(number)};
    for (int i = 1; i < n; ++i)
        lines << u"Towar %1 x 1,00 %2,00 A"_s.arg(i).arg(number);
    return lines;
}

TEST(ReportFont, FitsThreeColumnsOfFortyTwoCharactersAcrossA4)
{
    // Measured in the same units as ReportTextFrame, so a run of ReportColumns spaces gives one
    // column's width.
    const TUnitFontMetrics metrics(ReportFont());
    const double column = metrics.Width(QString(ReportColumns, u' '));
    const int frameWidth = ReportTextFrame().width();
    // Three columns with two gaps fit the frame and four with three do not, so exactly three
    // columns fit.
    EXPECT_LE(3 * column + 2 * ColumnGap, frameWidth) << ReportFontFamily().toStdString();
    EXPECT_GT(4 * column + 3 * ColumnGap, frameWidth);
    // About 53 mm, as with Courier New.
    EXPECT_NEAR(column, 5334, 150);
    EXPECT_GT(metrics.Height(), 200);
    EXPECT_LT(metrics.Height(), 300);
}

TEST(PdfCanvas, WritesA4PagesWithFootersAndTheLinesReadBack)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(u"report.pdf"_s);
    QStringList lines;
    for (int r = 1; r <= 30; ++r)
        lines += Receipt(r, 20);
    // A line with Polish diacritics replaces receipt 1's second line, to check they come back from
    // the PDF text.
    lines[1] = u"ZAŻÓŁĆ GĘŚLĄ JAŹŃ 1 x 2,50 2,50 B"_s;
    {
        // The canvas lives in its own scope so it is destroyed before the file is read back.
        TPdfCanvas canvas(file, u"Raport"_s);
        // Thirty 20-line blocks, 600 lines, which must fill exactly two pages.
        RenderReportPages(canvas, lines, true);
        EXPECT_EQ(canvas.TotalPages(), 2);
        // Only Save writes the file; after layout alone nothing is on disk.
        EXPECT_FALSE(QFile::exists(file)) << "the file appears only when saved whole";
        canvas.Save();
    }
    ASSERT_TRUE(TestSupport::ReadFile(file).startsWith("%PDF-"));
    if (!TestSupport::PdfToolsReachable())
        GTEST_SKIP() << TestSupport::NoPdfTools;
    const QString info = RunTool(u"pdfinfo"_s, {file});
    EXPECT_TRUE(info.contains(u"Pages:           2"_s)) << info.toStdString();
    // pdfinfo ends its page size line with "pts (A4)" when the page is A4.
    EXPECT_TRUE(info.contains(u"pts (A4)"_s)) << info.toStdString();
    ExpectArchivalPdf(file, u"Raport"_s);

    const QStringList pages = PdfPages(file);
    ASSERT_EQ(pages.size(), 2);
    EXPECT_TRUE(pages[0].contains(u"Strona 1 z 2"_s));
    EXPECT_TRUE(pages[1].contains(u"Strona 2 z 2"_s));
    EXPECT_TRUE(pages[0].contains(u"PARAGON FISKALNY 1"_s));
    EXPECT_TRUE(pages[0].contains(u"ZAŻÓŁĆ GĘŚLĄ JAŹŃ 1 x 2,50 2,50 B"_s));
    // Towar 19 is receipt 1's last line, so the whole first block is on page 1.
    EXPECT_TRUE(pages[0].contains(u"Towar 19 x 1,00 1,00 A"_s));
    EXPECT_TRUE(pages[1].contains(u"PARAGON FISKALNY 30"_s));
}

TEST(PdfCanvas, UnwritableFileIsAnErrorNamingTheFile)
{
    QTemporaryDir dir;
    // The folders missing/sub are never created, so the PDF cannot be opened there; the error
    // comes from RenderReportPages itself.
    const QString file = dir.filePath(u"missing/sub/report.pdf"_s);
    TPdfCanvas canvas(file);
    try {
        RenderReportPages(canvas, {u"x"_s}, false);
        FAIL() << "no error";
    } catch (const std::exception &e) {
        // Compared in native separators, the form the message uses.
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QDir::toNativeSeparators(u"missing/sub/report.pdf"_s)))
            << e.what();
    }
}

TEST(PrintReportDocument, PrintsTheChosenPagesAndRefusesAPrinterWithNowhereToPrint)
{
    TRecordingCanvas pages;
    QStringList lines;
    // 450 short lines in line mode give at least four pages, enough to print pages 2 and 3.
    for (int i = 0; i < 3 * 150; ++i)
        lines << u"wiersz %1"_s.arg(i);
    RenderReportPages(pages, lines, false);
    ASSERT_GE(pages.TotalPages(), 4);

    // A PDF printer with no output file name has nowhere to print, and PrintReportDocument throws.
    QPrinter nowhere(QPrinter::HighResolution);
    nowhere.setOutputFormat(QPrinter::PdfFormat);
    EXPECT_THROW(PrintReportDocument(nowhere, pages.Document(), 1, 2), TAppError);

    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFileName(dir.filePath(u"out.pdf"_s));
    printer.setDocName(u"Raport okresowy"_s);
    // Pages 2 to 3, both included; the printed file has two pages whose footers keep the
    // document's numbering, "Strona 2 z N".
    PrintReportDocument(printer, pages.Document(), 2, 3);
    ASSERT_TRUE(TestSupport::ReadFile(dir.filePath(u"out.pdf"_s)).startsWith("%PDF-"));
    if (!TestSupport::PdfToolsReachable())
        GTEST_SKIP() << TestSupport::NoPdfTools;
    ExpectArchivalPdf(dir.filePath(u"out.pdf"_s), u"Raport okresowy"_s);
    const QStringList printed = PdfPages(dir.filePath(u"out.pdf"_s));
    ASSERT_EQ(printed.size(), 2);
    EXPECT_TRUE(printed[0].contains(u"Strona 2 z %1"_s.arg(pages.TotalPages())));
    EXPECT_TRUE(printed[1].contains(u"Strona 3 z %1"_s.arg(pages.TotalPages())));
}

// Printing to a file that cannot take the pages (a full device, a missing folder) is an error
// naming the file, never a quiet success.
TEST(PrintReportDocument, PrintingToAFileThatCannotBeWrittenIsAnError)
{
    TRecordingCanvas pages;
    RenderReportPages(pages, {u"wiersz"_s}, false);
    QTemporaryDir dir;
    // A missing folder always; /dev/full, which fails every write, is added where it exists.
    QStringList targets{dir.filePath(u"missing/out.pdf"_s)};
    if (QFile::exists(u"/dev/full"_s))
        targets << u"/dev/full"_s;
    for (const QString &target : targets) {
        SCOPED_TRACE(target.toStdString());
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFileName(target);
        try {
            PrintReportDocument(printer, pages.Document(), 1, 1);
            ADD_FAILURE() << "no error";
        } catch (const TAppError &e) {
            // The same message for both targets, with the path in native separators.
            EXPECT_EQ(e.Message(), u"Nie można zapisać pliku %1."_s.arg(QDir::toNativeSeparators(target)));
        }
    }
}

} // namespace
