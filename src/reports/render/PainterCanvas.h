#pragma once

#include <memory>

#include <QPainter>
#include <QRawFont>

#include "ReportCanvas.h"
#include "ReportDocument.h"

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
};

// A report written to a PDF file.
class TPdfCanvas : public TPainterCanvas
{
public:
    explicit TPdfCanvas(const QString &fileName, const QString &title = {});
    ~TPdfCanvas() override;

    void BeginDoc() override;

private:
    QString fFileName;
    QString fTitle;
    std::unique_ptr<QPdfWriter> fWriter;
};

// Prints pages from..to (1-based, inclusive) of a kept document on the printer; the printer's
// paper starts at its corner.
void PrintReportDocument(QPrinter &printer, const TReportDocument &doc, int from, int to);
