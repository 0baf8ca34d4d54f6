#pragma once

#include <QAbstractScrollArea>

#include "reports/render/ReportDocument.h"

class QPrinter;

// The preview component: keeps the pages drawn onto it, shows one page at a time at any zoom,
// pages and prints. Lengths are hundredths of a millimetre.
class TPrintPreview : public QAbstractScrollArea, public TRecordingCanvas
{
    Q_OBJECT

public:
    enum class TZoomState { Custom, ZoomToFit, ZoomToWidth };

    static constexpr int DefaultZoom = 100;
    static constexpr int DefaultZoomMin = 10;
    static constexpr int DefaultZoomMax = 1000;
    static constexpr int DefaultZoomStep = 10;

    explicit TPrintPreview(QWidget *parent = nullptr);

    // The printer whose paper a document takes when UsePrinterOptions is on.
    void SetPrinter(QPrinter *printer) { fPrinter = printer; }
    bool UsePrinterOptions() const { return fUsePrinterOptions; }
    void SetUsePrinterOptions(bool on) { fUsePrinterOptions = on; }
    // Takes the printer's paper size and orientation, when a printer is installed.
    void GetPrinterOptions();

    void Clear() override;
    void BeginDoc() override;
    void NewPage() override;
    void EndDoc() override;

    int CurrentPage() const { return fCurrentPage; }
    void SetCurrentPage(int page);

    int Zoom() const { return fZoom; }
    void SetZoom(int percent);
    int ZoomMin() const { return DefaultZoomMin; }
    int ZoomMax() const { return DefaultZoomMax; }
    int ZoomStep() const { return DefaultZoomStep; }
    TZoomState ZoomState() const { return fZoomState; }
    void SetZoomState(TZoomState state);

    // Prints every page, or pages from..to (1-based), on the printer.
    void Print();
    void PrintPages(int from, int to);

Q_SIGNALS:
    void documentBegun();
    void documentEnded();
    // A page was started while drawing; number counts from 1.
    void newPage(int number);
    // The pages or the current page changed.
    void changed();
    void zoomChanged(int percent);

protected:
    void paintEvent(QPaintEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    bool PrinterInstalled() const;
    double PixelsPerUnit() const;
    int FitZoom(TZoomState state) const;
    void ApplyZoom(int percent);
    void UpdateScrollBars();

    QPrinter *fPrinter = nullptr;
    bool fUsePrinterOptions = false;
    int fCurrentPage = 0;
    int fZoom = DefaultZoom;
    TZoomState fZoomState = TZoomState::ZoomToFit;
};
