/*
 * Implements the preview widget. As a TRecordingCanvas it records the pages a report draws, and as
 * a scroll area it paints the current page, scaled by the zoom, centred or scrolled within the
 * viewport. BeginDoc takes the printer's paper when asked, and EndDoc and resizes refit the zoom
 * unless it is custom. Every change to zoom or size recomputes the scroll ranges before
 * repainting, and signals tell the owner about the document, its pages and the zoom.
 */
#include "reports/app/PrintPreview.h"

#include <algorithm>
#include <cmath>

#include <QPainter>
#include <QPrinter>
#include <QScrollBar>

#include "reports/render/PainterCanvas.h"

namespace {

constexpr int PageMargin = 10;     // pixels around the page
constexpr int ShadowOffset = 3;
constexpr double PercentScale = 100.0;
const QColor Backdrop(128, 128, 128);
const QColor ShadowColor(64, 64, 64);

} // namespace

TPrintPreview::TPrintPreview(QWidget *parent) : QAbstractScrollArea(parent)
{
    setObjectName(QStringLiteral("ppPrintPrev"));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setAutoFillBackground(false);
}

bool TPrintPreview::PrinterInstalled() const
{
    // Only a native printer with a name counts, so PDF output or an unnamed printer leaves the
    // paper as it is.
    return fPrinter && fPrinter->outputFormat() == QPrinter::NativeFormat
           && !fPrinter->printerName().isEmpty();
}

void TPrintPreview::GetPrinterOptions()
{
    if (!PrinterInstalled())
        return;
    // fullRect is the whole sheet, margins included, in the page layout's orientation. Millimetres
    // are turned into canvas units and rounded to the nearest.
    const QSizeF mm = fPrinter->pageLayout().fullRect(QPageLayout::Millimeter).size();
    SetPaper(QSize(int(std::lround(mm.width() * UnitsPerMillimetre)),
                   int(std::lround(mm.height() * UnitsPerMillimetre))));
}

void TPrintPreview::Clear()
{
    TRecordingCanvas::Clear();
    // Page 0 means no page; paintEvent then draws only the empty sheet.
    fCurrentPage = 0;
    UpdateScrollBars();
    viewport()->update();
    Q_EMIT changed();
}

void TPrintPreview::BeginDoc()
{
    // The paper is taken before the base begins the document, so the new document is laid out on
    // it.
    if (fUsePrinterOptions)
        GetPrinterOptions();
    TRecordingCanvas::BeginDoc();
    fCurrentPage = 1;
    Q_EMIT documentBegun();
    Q_EMIT changed();
}

void TPrintPreview::NewPage()
{
    TRecordingCanvas::NewPage();
    Q_EMIT newPage(int(Document().Pages.size()));
    Q_EMIT changed();
}

void TPrintPreview::EndDoc()
{
    TRecordingCanvas::EndDoc();
    // A fit zoom is recomputed at the end, because the paper may have changed with this document.
    if (fZoomState != TZoomState::Custom)
        ApplyZoom(FitZoom(fZoomState));
    UpdateScrollBars();
    viewport()->update();
    Q_EMIT documentEnded();
    Q_EMIT changed();
}

void TPrintPreview::SetCurrentPage(int page)
{
    // The lower bound is 0 only when there are no pages. With 5 pages, 9 becomes 5 and 0 becomes
    // 1; with none, every request becomes 0.
    page = std::clamp(page, std::min(1, TotalPages()), TotalPages());
    if (page == fCurrentPage)
        return;
    fCurrentPage = page;
    viewport()->update();
    Q_EMIT changed();
}

void TPrintPreview::SetZoom(int percent)
{
    fZoomState = TZoomState::Custom;
    ApplyZoom(percent);
}

void TPrintPreview::SetZoomState(TZoomState state)
{
    fZoomState = state;
    if (state != TZoomState::Custom)
        ApplyZoom(FitZoom(state));
}

void TPrintPreview::ApplyZoom(int percent)
{
    // Clamped to 10 to 1000 percent; an unchanged value repaints nothing and emits nothing.
    percent = std::clamp(percent, ZoomMin(), ZoomMax());
    if (percent == fZoom)
        return;
    fZoom = percent;
    UpdateScrollBars();
    viewport()->update();
    Q_EMIT zoomChanged(fZoom);
}

double TPrintPreview::PixelsPerUnit() const
{
    // Device pixels for one canvas unit: at 100 percent, UnitsPerInch units span logicalDpiX
    // pixels. The horizontal DPI serves both axes.
    return fZoom / PercentScale * logicalDpiX() / UnitsPerInch;
}

int TPrintPreview::FitZoom(TZoomState state) const
{
    const QSize paper = Paper();
    const double pageWidthAt100 = paper.width() * double(logicalDpiX()) / UnitsPerInch;
    const double pageHeightAt100 = paper.height() * double(logicalDpiY()) / UnitsPerInch;
    // The width fit leaves room for the vertical scroll bar it will need.
    const int scrollBar = state == TZoomState::ZoomToWidth ? verticalScrollBar()->sizeHint().width() : 0;
    // maximumViewportSize is the room without scroll bars, so the fit does not depend on the bars
    // shown at the moment.
    const QSize room = maximumViewportSize();
    const double byWidth = (room.width() - scrollBar - 2 * PageMargin) / pageWidthAt100;
    const double byHeight = (room.height() - 2 * PageMargin) / pageHeightAt100;
    // Example: 820 pixels of room, no scroll bar and a page 1000 pixels wide at 100 percent give
    // (820 - 20) / 1000 = 0.8. With 620 pixels of height and a page 1400 high, 600 / 1400 ≈ 0.43,
    // so fitting the whole page floors to 42 percent.
    const double factor = state == TZoomState::ZoomToWidth ? byWidth : std::min(byWidth, byHeight);
    return std::clamp(int(std::floor(factor * PercentScale)), ZoomMin(), ZoomMax());
}

void TPrintPreview::UpdateScrollBars()
{
    const double k = PixelsPerUnit();
    const QSize page(int(Paper().width() * k), int(Paper().height() * k));
    const QSize view = viewport()->size();
    // Only what exceeds the view, margins included, needs scrolling; a page that fits gets a 0 to
    // 0 range.
    horizontalScrollBar()->setRange(0, std::max(0, page.width() + 2 * PageMargin - view.width()));
    horizontalScrollBar()->setPageStep(view.width());
    verticalScrollBar()->setRange(0, std::max(0, page.height() + 2 * PageMargin - view.height()));
    verticalScrollBar()->setPageStep(view.height());
    // One arrow step is a twentieth of the view height, at least one pixel.
    verticalScrollBar()->setSingleStep(std::max(1, view.height() / 20));
}

void TPrintPreview::resizeEvent(QResizeEvent *e)
{
    QAbstractScrollArea::resizeEvent(e);
    // A fit zoom is refitted to the new size before the ranges are recomputed.
    if (fZoomState != TZoomState::Custom)
        ApplyZoom(FitZoom(fZoomState));
    UpdateScrollBars();
}

void TPrintPreview::scrollContentsBy(int, int)
{
    // paintEvent places the page from the scroll bar values itself, so a repaint is all scrolling
    // needs; the viewport's pixels are not shifted.
    viewport()->update();
}

void TPrintPreview::paintEvent(QPaintEvent *)
{
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), Backdrop);
    const double k = PixelsPerUnit();
    const QSize page(int(Paper().width() * k), int(Paper().height() * k));
    const QSize view = viewport()->size();
    // A page that fits with its margins is centred on that axis; one that does not starts a margin
    // in and moves with the scroll bar.
    const int x = page.width() + 2 * PageMargin <= view.width()
                      ? (view.width() - page.width()) / 2
                      : PageMargin - horizontalScrollBar()->value();
    const int y = page.height() + 2 * PageMargin <= view.height()
                      ? (view.height() - page.height()) / 2
                      : PageMargin - verticalScrollBar()->value();
    const QRect pageRect(QPoint(x, y), page);
    painter.fillRect(pageRect.translated(ShadowOffset, ShadowOffset), ShadowColor);
    painter.fillRect(pageRect, Qt::white);
    painter.setPen(Qt::black);
    // The border is drawn one pixel inside, so its right and bottom edges stay within the page.
    painter.drawRect(pageRect.adjusted(0, 0, -1, -1));
    // The empty sheet still shows when there is no page or the document is still being recorded.
    if (fCurrentPage < 1 || Drawing())
        return;
    painter.setClipRect(pageRect);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // After translate and scale, the painter works in canvas units, with page 1 at index 0.
    painter.translate(x, y);
    painter.scale(k, k);
    PaintReportPage(painter, Document(), fCurrentPage - 1);
}

void TPrintPreview::Print()
{
    PrintPages(1, TotalPages());
}

void TPrintPreview::PrintPages(int from, int to)
{
    // Without a printer nothing happens; the page numbers are passed on as given.
    if (fPrinter)
        PrintReportDocument(*fPrinter, Document(), from, to);
}
