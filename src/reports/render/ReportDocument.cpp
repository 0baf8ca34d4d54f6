/*
 * Records drawn text as runs, page by page, in a TReportDocument, and paints a recorded page back
 * through a QPainter. BeginDoc opens the first page, NewPage appends one and TextOut adds to the
 * last page. fDrawing marks an open document, so TotalPages leaves out the page still being drawn.
 * Widths and heights come from TUnitFontMetrics in units, so the layout does not depend on the
 * device.
 */
#include "reports/render/ReportDocument.h"

#include <cmath>

#include <QPainter>

#include "reports/render/ReportFont.h"

void PaintReportPage(QPainter &painter, const TReportDocument &doc, int pageIndex)
{
    if (pageIndex < 0 || pageIndex >= int(doc.Pages.size()))
        return;
    // A painter without a device falls back to 96 DPI.
    const int dpi = painter.device() ? painter.device()->logicalDpiY() : 96;
    painter.setFont(FontForUnitPainter(doc.Font, dpi));
    painter.setPen(Qt::black);
    // Runs hold the top of the text, but drawText takes the baseline, so the ascent is added.
    const double ascent = TUnitFontMetrics(doc.Font).Ascent();
    for (const TTextRun &run : doc.Pages[size_t(pageIndex)])
        painter.drawText(QPointF(run.X, run.Y + ascent), run.Text);
}

TRecordingCanvas::TRecordingCanvas()
{
    fDoc.Font = ReportFont();
}

void TRecordingCanvas::Clear()
{
    fDoc.Pages.clear();
    // Also gives back the memory of the pages dropped.
    fDoc.Pages.shrink_to_fit();
    fDrawing = false;
}

void TRecordingCanvas::SetFont(const QFont &font)
{
    fDoc.Font = font;
}

void TRecordingCanvas::SetPaper(QSize size)
{
    fDoc.Paper = size;
}

QSize TRecordingCanvas::Paper() const
{
    return fDoc.Paper;
}

void TRecordingCanvas::BeginDoc()
{
    fDoc.Pages.clear();
    fDoc.Pages.emplace_back();
    fDrawing = true;
}

void TRecordingCanvas::NewPage()
{
    fDoc.Pages.emplace_back();
}

void TRecordingCanvas::EndDoc()
{
    fDrawing = false;
}

void TRecordingCanvas::TextOut(int x, int y, const QString &text)
{
    // Text drawn before BeginDoc still gets a page to go on.
    if (fDoc.Pages.empty())
        fDoc.Pages.emplace_back();
    fDoc.Pages.back().push_back(TTextRun{x, y, text});
}

int TRecordingCanvas::TextWidth(const QString &text) const
{
    return int(std::lround(TUnitFontMetrics(fDoc.Font).Width(text)));
}

int TRecordingCanvas::TextHeight(const QString &) const
{
    return int(std::lround(TUnitFontMetrics(fDoc.Font).Height()));
}

int TRecordingCanvas::TotalPages() const
{
    const int pages = int(fDoc.Pages.size());
    // While drawing, the last page is unfinished: with 3 pages recorded, 2 are reported.
    return fDrawing ? pages - 1 : pages;
}
