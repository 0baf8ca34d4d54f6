/*
 * Drives the print preview window through its toolbar, page keys and printer-settings hook, and
 * checks captions, zoom limits, page navigation, progress text, page ranges and minimizing. Each
 * test gets a fixture that shows a fresh TfrmPrintPreview. Reports are fed in as generated lines
 * through SetReport. The print dialog is replaced through SetPrintDialogRunner, so no real dialog
 * opens and the test decides what the user picks. Printed output goes to PDF files, which are read
 * back with pdftotext. Only their "Strona" footers are compared, in page order.
 */
#include <gtest/gtest.h>

#include "QtPrint.h"

#include <QApplication>
#include <QLabel>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "reports/app/PrintPreview.h"
#include "reports/app/PrintPreviewFrm.h"
#include "reports/render/RenderReportPages.h"
#include "TestSupport.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// The tests treat this many lines as exactly one rendered page: 3 * LinesPerPage must give
// TotalPages 3.
constexpr int LinesPerPage = 108;

// The rows are numbered so no two lines are equal; n = 0 gives an empty list.
QStringList Lines(int n)
{
    QStringList lines;
    for (int i = 0; i < n; ++i)
        lines << u"wiersz %1"_s.arg(i);
    return lines;
}

// Runs pdftotext with "-" as the output, so the text comes back on stdout, and waits at most 30
// seconds. It keeps the trimmed lines that begin with "Strona", which are the page footers in page
// order. If the tool fails or yields nothing, the list is empty.
QStringList PdfFooters(const QString &file)
{
    QProcess p;
    p.start(u"pdftotext"_s, {file, u"-"_s});
    p.waitForFinished(30000);
    QStringList footers;
    for (const QString &line : QString::fromUtf8(p.readAllStandardOutput()).split(u'\n'))
        if (line.trimmed().startsWith(u"Strona"_s))
            footers << line.trimmed();
    return footers;
}

class PrintPreviewTest : public ::testing::Test
{
protected:
    // The window is shown and wider than it is tall, so buttons get real geometry and a portrait
    // page fits by height; the fit-button test relies on that.
    void SetUp() override
    {
        fFrm.resize(1000, 800);
        fFrm.show();
    }

    // These are lookups by object name. Panel dereferences the result at once, so the named label
    // must exist.
    QToolButton *Button(const QString &name) const { return fFrm.findChild<QToolButton *>(name); }
    QString Panel(const QString &name) const { return fFrm.findChild<QLabel *>(name)->text(); }
    // A real mouse click goes through the button's normal signal path, not a direct slot call.
    void Click(const QString &name) { QTest::mouseClick(Button(name), Qt::LeftButton); }
    TPrintPreview *Preview() const { return fFrm.Preview(); }

    TfrmPrintPreview fFrm;
};

TEST_F(PrintPreviewTest, ToolBarHoldsEveryButtonWithItsCaptionAndHint)
{
    // Each button is listed with its object name, its visible caption and its tooltip, in the
    // order expected on the toolbar.
    struct TButton { const char *Name, *Caption, *Hint; };
    const TButton buttons[] = {
        {"tbtnZoomToFit", "Cała strona", "Pokaż całą stronę"},
        {"tbtnZoomIn", "Powiększ", "Powiększ..."},
        {"tbtnZoomOut", "Pomniejsz", "Pomniejsz..."},
        {"tbtnZoomToWidth", "Dopasuj na szerokość", "Dopasuj na szerokość"},
        {"tbtnFirst", "Pierwsza", "Pierwsza strona"},
        {"tbtnPrevious", "Poprzednia", "Poprzednia strona"},
        {"tbtnNext", "Następna", "Następna strona"},
        {"tbtnLast", "Ostatnia", "Ostatnia strona"},
        {"tbtnPrinterSettings", "Ustawienia", "Ustawienia drukowania"},
        {"tbtnPrint", "Drukuj", "Drukuj..."},
        {"tbtnClose", "Zamknij", "Zamknij podgląd wydruku"},
    };
    // Each x must be strictly greater than the previous one, so the table's order is the toolbar's
    // left-to-right order.
    int lastX = -1;
    for (const TButton &b : buttons) {
        QToolButton *button = Button(QString::fromUtf8(b.Name));
        ASSERT_NE(button, nullptr) << b.Name;
        EXPECT_EQ(button->text(), QString::fromUtf8(b.Caption));
        EXPECT_EQ(button->toolTip(), QString::fromUtf8(b.Hint));
        EXPECT_EQ(button->size(), QSize(31, 30));
        EXPECT_GT(button->x(), lastX) << b.Name << " is out of order";
        lastX = button->x();
    }
    EXPECT_EQ(fFrm.windowTitle(), u"Podgląd wydruku..."_s);
}

TEST_F(PrintPreviewTest, ZoomStepsByTenBetweenTenAndOneThousandPercent)
{
    // A fresh preview starts in whole-page fit mode.
    EXPECT_TRUE(Button(u"tbtnZoomToFit"_s)->isChecked());
    // Starting at 990, one step of 10 reaches the upper bound of 1000. At 1000 Zoom In is
    // disabled, and any manual zoom releases the fit button.
    Preview()->SetZoom(990);
    Click(u"tbtnZoomIn"_s);
    EXPECT_EQ(Preview()->Zoom(), 1000);
    EXPECT_FALSE(Button(u"tbtnZoomToFit"_s)->isChecked());
    EXPECT_FALSE(Button(u"tbtnZoomIn"_s)->isEnabled());
    EXPECT_EQ(Panel(u"panZoom"_s), u"Powiekszenie 1000%"_s);
    Click(u"tbtnZoomOut"_s);
    EXPECT_EQ(Preview()->Zoom(), 990);
    EXPECT_TRUE(Button(u"tbtnZoomIn"_s)->isEnabled());

    // From 20, one step reaches the lower bound of 10, where Zoom Out is disabled. A step back up
    // re-enables it and updates the panel to 20%.
    Preview()->SetZoom(20);
    Click(u"tbtnZoomOut"_s);
    EXPECT_EQ(Preview()->Zoom(), 10);
    EXPECT_FALSE(Button(u"tbtnZoomOut"_s)->isEnabled());
    Click(u"tbtnZoomIn"_s);
    EXPECT_EQ(Preview()->Zoom(), 20);
    EXPECT_EQ(Panel(u"panZoom"_s), u"Powiekszenie 20%"_s);
}

TEST_F(PrintPreviewTest, FitButtonsStayDownOneAtATime)
{
    // A report is loaded so that the fit modes have a page to measure.
    fFrm.SetReport(Lines(10), false);
    Click(u"tbtnZoomToWidth"_s);
    EXPECT_TRUE(Button(u"tbtnZoomToWidth"_s)->isChecked());
    EXPECT_FALSE(Button(u"tbtnZoomToFit"_s)->isChecked());
    const int width = Preview()->Zoom();
    Click(u"tbtnZoomToFit"_s);
    EXPECT_TRUE(Button(u"tbtnZoomToFit"_s)->isChecked());
    EXPECT_FALSE(Button(u"tbtnZoomToWidth"_s)->isChecked());
    // A portrait page in a landscape window: the whole page needs a smaller zoom than its width.
    EXPECT_LT(Preview()->Zoom(), width);
    EXPECT_TRUE(Button(u"tbtnZoomIn"_s)->isEnabled());
}

TEST_F(PrintPreviewTest, PageButtonsMoveWithinTheDocument)
{
    // 3 * LinesPerPage lines give three pages. The page panel text starts with a space.
    fFrm.SetReport(Lines(3 * LinesPerPage), false);
    EXPECT_EQ(Preview()->TotalPages(), 3);
    EXPECT_EQ(Panel(u"panPage"_s), u" Strona 1 z 3"_s);
    struct TStep { const char *Button; int Page; bool Back, Forward; };
    // Each step names a button, the page it should lead to, and whether the back pair (First,
    // Previous) and the forward pair (Next, Last) are enabled. Previous on page 1 and Next on page
    // 3 stay where they are.
    const TStep steps[] = {
        {"tbtnPrevious", 1, false, true}, {"tbtnNext", 2, true, true}, {"tbtnLast", 3, true, false},
        {"tbtnNext", 3, true, false},     {"tbtnPrevious", 2, true, true}, {"tbtnFirst", 1, false, true},
    };
    for (const TStep &s : steps) {
        Click(QString::fromLatin1(s.Button));
        EXPECT_EQ(Preview()->CurrentPage(), s.Page) << s.Button;
        EXPECT_EQ(Panel(u"panPage"_s), u" Strona %1 z 3"_s.arg(s.Page));
        EXPECT_EQ(Button(u"tbtnFirst"_s)->isEnabled(), s.Back);
        EXPECT_EQ(Button(u"tbtnPrevious"_s)->isEnabled(), s.Back);
        EXPECT_EQ(Button(u"tbtnNext"_s)->isEnabled(), s.Forward);
        EXPECT_EQ(Button(u"tbtnLast"_s)->isEnabled(), s.Forward);
    }
}

TEST_F(PrintPreviewTest, PageKeysTurnThePages)
{
    fFrm.SetReport(Lines(4 * LinesPerPage), false);
    // Key clicks only reach the preview once its window is active and it holds the focus.
    QApplication::setActiveWindow(&fFrm);
    Preview()->setFocus();
    // PageDown and PageUp move one page, End and Home jump to the ends, and a repeat at either end
    // leaves the page unchanged.
    const std::pair<Qt::Key, int> steps[] = {{Qt::Key_PageDown, 2}, {Qt::Key_End, 4}, {Qt::Key_PageDown, 4},
                                             {Qt::Key_PageUp, 3}, {Qt::Key_Home, 1}, {Qt::Key_PageUp, 1}};
    for (const auto &[key, page] : steps) {
        QTest::keyClick(Preview(), key);
        EXPECT_EQ(Preview()->CurrentPage(), page) << QKeySequence(key).toString().toStdString();
        EXPECT_EQ(Panel(u"panPage"_s), u" Strona %1 z 4"_s.arg(page));
        EXPECT_EQ(Button(u"tbtnNext"_s)->isEnabled(), page < 4);
    }
}

TEST_F(PrintPreviewTest, ProgressPanelFollowsTheDocument)
{
    QStringList seen;
    // The progress callback samples the panel only at position 0 and at 2 * 2 * LinesPerPage - 1
    // (431). The first must show document preparation, the last the preparation of page 2.
    fFrm.SetReport(Lines(2 * LinesPerPage), false, [&](int pos) {
        if (pos == 0 || pos == 2 * 2 * LinesPerPage - 1)
            seen << Panel(u"panProgress"_s);
    });
    EXPECT_EQ(seen, (QStringList{u"Przygotowanie dokumentu..."_s, u"Przygotowanie strony 2..."_s}));
    // Once SetReport returns, the progress panel is empty again.
    EXPECT_TRUE(Panel(u"panProgress"_s).isEmpty());
}

TEST_F(PrintPreviewTest, PrinterSettingsResetTheRangeOnlyTheFirstTimeAndRelayoutOnPaperChange)
{
    int layouts = 0;
    // The layout is replaced by one that counts its runs and renders four pages.
    fFrm.PrintDocument = [&](TReportCanvas &canvas) {
        ++layouts;
        RenderReportPages(canvas, Lines(4 * LinesPerPage), false);
    };
    // It runs once to fill the preview. The counter is then reset, so only relayouts caused by the
    // settings dialog are counted.
    fFrm.PrintDocument(*Preview());
    layouts = 0;

    struct TCall { int Min, Max, From, To; };
    std::vector<TCall> calls;
    bool confirm = false;
    bool turn = false;
    // The runner records the allowed range and the printer's from/to as the dialog would open with
    // them. When confirm is set, it picks pages 2–3 and, when turn is also set, turns the paper to
    // landscape.
    fFrm.SetPrintDialogRunner([&](QPrinter &printer, int min, int max, QWidget *) {
        calls.push_back({min, max, printer.fromPage(), printer.toPage()});
        if (confirm) {
            printer.setFromTo(2, 3);
            if (turn)
                printer.setPageOrientation(QPageLayout::Landscape);
        }
        return confirm;
    });

    // The test expects RunOnce to stay true after a cancelled dialog and to turn false after the
    // first confirmed one.
    Click(u"tbtnPrinterSettings"_s);   // cancelled
    EXPECT_TRUE(fFrm.RunOnce());
    confirm = true;
    Click(u"tbtnPrinterSettings"_s);   // confirmed, nothing that needs a new layout
    EXPECT_FALSE(fFrm.RunOnce());
    // Choosing a page range alone triggers no new layout.
    EXPECT_EQ(layouts, 0);
    turn = true;
    Click(u"tbtnPrinterSettings"_s);   // the range chosen before stays
    // The orientation change triggers exactly one relayout.
    EXPECT_EQ(layouts, 1);

    ASSERT_EQ(calls.size(), 3u);
    // On the first opening the range is reset to the whole document, 1 to 4.
    EXPECT_EQ(calls[0].From, 1);
    EXPECT_EQ(calls[0].To, 4);
    EXPECT_EQ(calls[2].Min, 1);
    EXPECT_EQ(calls[2].Max, 4);
    // On the third opening the 2–3 chosen earlier is still there, not reset again.
    EXPECT_EQ(calls[2].From, 2);
    EXPECT_EQ(calls[2].To, 3);
}

TEST_F(PrintPreviewTest, ChosenPageRangeIsPrintedForThisAndLaterDocuments)
{
    // The test is skipped when pdftotext cannot be run.
    if (!TestSupport::PdfToolsReachable())
        GTEST_SKIP() << TestSupport::NoPdfTools;
    QTemporaryDir dir;
    // Every dialog run picks the page range 2–3 and confirms.
    fFrm.SetPrintDialogRunner([&](QPrinter &printer, int, int, QWidget *) {
        printer.setPrintRange(QPrinter::PageRange);
        printer.setFromTo(2, 3);
        return true;
    });
    fFrm.SetReport(Lines(4 * LinesPerPage), false);
    Click(u"tbtnPrinterSettings"_s);

    // An output file name makes the printer write a PDF into the temporary directory instead of
    // sending to a device.
    fFrm.Printer().setOutputFileName(dir.filePath(u"first.pdf"_s));
    Click(u"tbtnPrint"_s);
    EXPECT_EQ(PdfFooters(dir.filePath(u"first.pdf"_s)),
              (QStringList{u"Strona 2 z 4"_s, u"Strona 3 z 4"_s}));

    // The range outlives the report: a five-page document prints pages 2 and 3 of 5.
    fFrm.SetReport(Lines(5 * LinesPerPage), false);
    fFrm.Printer().setOutputFileName(dir.filePath(u"second.pdf"_s));
    Click(u"tbtnPrint"_s);
    EXPECT_EQ(PdfFooters(dir.filePath(u"second.pdf"_s)),
              (QStringList{u"Strona 2 z 5"_s, u"Strona 3 z 5"_s}));

    // Switching the range back to all pages prints every page of the next document.
    fFrm.Printer().setPrintRange(QPrinter::AllPages);
    fFrm.SetReport(Lines(2 * LinesPerPage), false);
    fFrm.Printer().setOutputFileName(dir.filePath(u"all.pdf"_s));
    Click(u"tbtnPrint"_s);
    EXPECT_EQ(PdfFooters(dir.filePath(u"all.pdf"_s)),
              (QStringList{u"Strona 1 z 2"_s, u"Strona 2 z 2"_s}));
}

TEST_F(PrintPreviewTest, MinimizingThePreviewMinimizesTheProgram)
{
    // A separate shown top-level window: minimizing the preview is expected to minimize it as
    // well.
    QWidget main;
    main.show();
    fFrm.showMinimized();
    EXPECT_TRUE(main.isMinimized());
}

} // namespace
