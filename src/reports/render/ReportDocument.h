#pragma once

#include <vector>

#include <QFont>
#include <QSize>
#include <QString>

#include "reports/render/ReportCanvas.h"

class QPainter;

struct TTextRun
{
    int X = 0;
    int Y = 0;
    QString Text;
};

using TReportPage = std::vector<TTextRun>;

// Pages kept as drawn, to be shown at any zoom and printed later (the preview's metafiles).
struct TReportDocument
{
    QSize Paper = A4PortraitUnits;
    QFont Font;
    std::vector<TReportPage> Pages;
};

// Paints one page of the document; the painter's world transform must map units to the device.
void PaintReportPage(QPainter &painter, const TReportDocument &doc, int pageIndex);

// A canvas that keeps what is drawn in a TReportDocument. TextWidth and TextHeight measure the
// font in units; tests override them to get round numbers.
class TRecordingCanvas : public TReportCanvas
{
public:
    TRecordingCanvas();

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

    const TReportDocument &Document() const { return fDoc; }
    bool Drawing() const { return fDrawing; }

private:
    TReportDocument fDoc;
    bool fDrawing = false;
};
