#pragma once

#include <memory>

#include <QPainter>
#include <QRawFont>

#include "reports/render/ReportCanvas.h"
#include "reports/render/ReportDocument.h"
#include "reports/render/SafeOutputFile.h"

class QPagedPaintDevice;
class QPdfWriter;
class QPrinter;

// Draws straight onto a paged device (a printer or a PDF writer) as the layout runs; nothing is
// kept, so a long report costs no memory per page. The device's paper starts at its corner.
class TPainterCanvas : public TReportCanvas
{
public:
    explicit TPainterCanvas(QPagedPaintDevice *device);

    void Clear() override;
    void SetFont(const QFont &font) override;
    void SetPaper(QSize size) override;
    QSize Paper() const override;
    void BeginDoc() override;
    void NewPage() override;
    void EndDoc() override;
    void TextOut(int x, int y, const QString &text) override;
    int TextWidth(const QString &text) const override;
    int TextHeight(const QString &text) const override;
    int TotalPages() const override;
    // The painter could not finish the document (its device refused the last pages).
    bool EndFailed() const { return fEndFailed; }

protected:
    void SetDevice(QPagedPaintDevice *device) { fDevice = device; }

private:
    void FlushPage();

    QPagedPaintDevice *fDevice;
    QPainter fPainter;
    QFont fFont;
    QSize fPaper = A4PortraitUnits;
    double fAscent = 0;
    QRawFont fRawFont;
    QList<quint32> fPageGlyphs;       // of the current page, drawn by FlushPage
    QList<QPointF> fPagePositions;
    int fPagesDone = 0;
    bool fEndFailed = false;
};

// A report written to a PDF file, which exists in full only after Save; a canvas dropped
// before it leaves the file as it was.
class TPdfCanvas : public TPainterCanvas
{
public:
    explicit TPdfCanvas(const QString &fileName, const QString &title = {});
    ~TPdfCanvas() override;

    void BeginDoc() override;
    // After the document ended: puts the file in place; throws TAppError "Nie można zapisać
    // pliku …" when any part of it could not be written.
    void Save();

private:
    QString fTitle;
    TSafeOutputFile fOutput;
    std::unique_ptr<QPdfWriter> fWriter;
};

// Prints pages from..to (1-based, inclusive) of a kept document on the printer; the printer's
// paper starts at its corner. A printer set to print to a PDF file writes it as TPdfCanvas does:
// in full or not at all. Throws TAppError in Polish when the pages cannot all be delivered.
void PrintReportDocument(QPrinter &printer, const TReportDocument &doc, int from, int to);
