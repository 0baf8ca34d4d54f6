#include "reports/render/PainterCanvas.h"

#include <cmath>

#include <QCoreApplication>
#include <QGlyphRun>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPdfWriter>
#include <QPrinter>

#include "reports/render/ReportFont.h"
#include "shared/AppError.h"
#include "shared/CommandLine.h"

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int PdfResolution = 1200;

// Every PDF the programs write says what it is, which program made it, and is PDF/A-1b (fonts
// embedded, metadata as XMP), so that it may be kept with the fiscal records. The PDF's producer
// and creation date are Qt's own entries.
void DescribePdf(QPdfWriter &writer, const QString &title)
{
    writer.setPdfVersion(QPagedPaintDevice::PdfVersion_A1b);
    writer.setTitle(title.isEmpty() ? u"Raport"_s : title);
    const QString program = QCoreApplication::applicationName();
    writer.setCreator(ProgramVersionText(program.isEmpty() ? u"Lumeno"_s : program));
}

QPageSize PageSizeOf(QSize paper)
{
    if (paper == A4PortraitUnits)
        return QPageSize(QPageSize::A4);
    return QPageSize(QSizeF(paper.width() / UnitsPerMillimetre, paper.height() / UnitsPerMillimetre),
                     QPageSize::Millimeter);
}

// Makes the painter draw in units from the paper's corner.
void ScaleToUnits(QPainter &painter, QPaintDevice &device)
{
    painter.scale(double(device.logicalDpiX()) / UnitsPerInch,
                  double(device.logicalDpiY()) / UnitsPerInch);
}

// Pages from..to of the document on the device; false when the device refused them.
bool PaintPages(QPagedPaintDevice &device, const TReportDocument &doc, int from, int to)
{
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    for (int page = from; page <= to; ++page) {
        if (page > from)
            device.newPage();
        painter.save();
        ScaleToUnits(painter, device);
        PaintReportPage(painter, doc, page - 1);
        painter.restore();
    }
    return painter.end();
}

} // namespace

TPainterCanvas::TPainterCanvas(QPagedPaintDevice *device) : fDevice(device), fFont(ReportFont())
{
}

void TPainterCanvas::Clear()
{
    fPagesDone = 0;
}

void TPainterCanvas::SetFont(const QFont &font)
{
    fFont = font;
}

void TPainterCanvas::SetPaper(QSize size)
{
    fPaper = size;
}

QSize TPainterCanvas::Paper() const
{
    return fPaper;
}

void TPainterCanvas::BeginDoc()
{
    fDevice->setPageLayout(QPageLayout(PageSizeOf(fPaper), QPageLayout::Portrait, QMarginsF()));
    if (!fPainter.begin(fDevice))
        throw TAppError(u"Nie można rozpocząć wydruku."_s);
    ScaleToUnits(fPainter, *fDevice);
    fPainter.setFont(FontForUnitPainter(fFont, fDevice->logicalDpiY()));
    fPainter.setPen(Qt::black);
    fAscent = TUnitFontMetrics(fFont).Ascent();
    fRawFont = QRawFont::fromFont(fFont);
    fRawFont.setPixelSize(FontSizeInUnits(fFont));
    fPagesDone = 0;
    fEndFailed = false;
}

void TPainterCanvas::NewPage()
{
    FlushPage();
    fDevice->newPage();
    ++fPagesDone;
}

void TPainterCanvas::EndDoc()
{
    if (fPainter.isActive()) {
        FlushPage();
        fEndFailed = !fPainter.end();
        ++fPagesDone;
    }
}

// The glyphs of a page are collected and drawn as one run when the page ends: the PDF engine's
// cost is mostly per call, and a long report has hundreds of thousands of lines. A line with a
// character the font lacks goes through drawText, which finds a fallback font.
void TPainterCanvas::TextOut(int x, int y, const QString &text)
{
    const QList<quint32> glyphs = fRawFont.glyphIndexesForString(text);
    if (glyphs.contains(0u) || glyphs.size() != text.size()) {
        fPainter.drawText(QPointF(x, y + fAscent), text);
        return;
    }
    const QList<QPointF> advances = fRawFont.advancesForGlyphIndexes(glyphs);
    QPointF pen(x, y + fAscent);
    for (const QPointF &a : advances) {
        fPagePositions << pen;
        pen += a;
    }
    fPageGlyphs += glyphs;
}

void TPainterCanvas::FlushPage()
{
    if (fPageGlyphs.isEmpty())
        return;
    QGlyphRun run;
    run.setRawFont(fRawFont);
    run.setGlyphIndexes(fPageGlyphs);
    run.setPositions(fPagePositions);
    fPainter.drawGlyphRun(QPointF(0, 0), run);
    fPageGlyphs.clear();
    fPagePositions.clear();
}

int TPainterCanvas::TextWidth(const QString &text) const
{
    return int(std::lround(TUnitFontMetrics(fFont).Width(text)));
}

int TPainterCanvas::TextHeight(const QString &) const
{
    return int(std::lround(TUnitFontMetrics(fFont).Height()));
}

int TPainterCanvas::TotalPages() const
{
    return fPagesDone;
}

TPdfCanvas::TPdfCanvas(const QString &fileName, const QString &title)
    : TPainterCanvas(nullptr), fTitle(title), fOutput(fileName)
{
}

TPdfCanvas::~TPdfCanvas() = default;

void TPdfCanvas::BeginDoc()
{
    fWriter = std::make_unique<QPdfWriter>(fOutput.Open());
    fWriter->setResolution(PdfResolution);
    DescribePdf(*fWriter, fTitle);
    SetDevice(fWriter.get());
    try {
        TPainterCanvas::BeginDoc();
    } catch (const TAppError &) {
        throw TAppError(fOutput.FailureText());
    }
}

void TPdfCanvas::Save()
{
    if (!fWriter || EndFailed())
        throw TAppError(fOutput.FailureText());
    fOutput.Commit();
}

void PrintReportDocument(QPrinter &printer, const TReportDocument &doc, int from, int to)
{
    from = std::max(from, 1);
    to = std::min(to, int(doc.Pages.size()));
    if (from > to)
        return;
    if (printer.outputFormat() == QPrinter::PdfFormat && printer.outputFileName().isEmpty())
        throw TAppError(u"Nie wybrano drukarki. Wybierz drukarkę albo drukowanie do pliku "
                        u"przyciskiem „Ustawienia”."_s);
    printer.setFullPage(true);
    if (printer.outputFormat() == QPrinter::PdfFormat) {
        TSafeOutputFile output(printer.outputFileName());
        QPdfWriter writer(output.Open());
        writer.setPageLayout(QPageLayout(printer.pageLayout().pageSize(), printer.pageLayout().orientation(),
                                         QMarginsF()));
        writer.setResolution(printer.resolution());
        DescribePdf(writer, printer.docName());
        if (!PaintPages(writer, doc, from, to))
            throw TAppError(output.FailureText());
        output.Commit();
        return;
    }
    if (!PaintPages(printer, doc, from, to))
        throw TAppError(u"Nie można wydrukować raportu na drukarce %1."_s.arg(printer.printerName()));
}
