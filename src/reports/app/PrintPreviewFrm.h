#pragma once

#include <functional>
#include <memory>

#include <QDialog>
#include <QStringList>

class QLabel;
class QPrinter;
class QStatusBar;
class QToolBar;
class QToolButton;
class TPrintPreview;
class TReportCanvas;

// Lays the current document out into the preview component it is given.
using TPrintDocument = std::function<void(TReportCanvas &preview)>;

// The one print preview window of the program, reused by every report screen: zoom, paging,
// printer choice and printing of the pages laid out into it.
class TfrmPrintPreview : public QDialog
{
    Q_OBJECT

public:
    // Runs the print dialog on the printer with page limits minPage..maxPage; true when the
    // user confirmed. Tests replace it.
    using TPrintDialogRunner = std::function<bool(QPrinter &printer, int minPage, int maxPage,
                                                  QWidget *parent)>;

    explicit TfrmPrintPreview(QWidget *parent = nullptr);
    ~TfrmPrintPreview() override;

    // Set by the report screen before it shows the window; called again after a printer change.
    TPrintDocument PrintDocument;

    // True until the user first confirms the print dialog.
    bool RunOnce() const { return fRunOnce; }
    TPrintPreview *Preview() const { return ppPrintPrev; }
    QPrinter &Printer() const { return *fPrinter; }
    void SetPrintDialogRunner(TPrintDialogRunner runner) { fRunPrintDialog = std::move(runner); }

    // What a report screen does to print: lines become the document (block or line mode), it is
    // laid out once (progress gets 0 .. twice the line count) and the window is shown modally.
    void PreviewReport(const QStringList &lines, bool blockMode,
                       const std::function<void(int)> &progress = {});
    // The same without showing the window: sets PrintDocument and lays the document out.
    void SetReport(const QStringList &lines, bool blockMode,
                   const std::function<void(int)> &progress = {});
    // Shows the window maximized and modally.
    int ShowModal();

    void tbtnZoomToFitClick();
    void tbtnZoomInClick();
    void tbtnZoomOutClick();
    void tbtnZoomToWidthClick();
    void tbtnFirstClick();
    void tbtnPreviousClick();
    void tbtnNextClick();
    void tbtnLastClick();
    void tbtnPrinterSettingsClick();
    void tbtnPrintClick();
    void tbtnCloseClick();

protected:
    void changeEvent(QEvent *e) override;

private:
    QToolButton *AddButton(const char *name, const QString &caption, const QString &hint,
                           const QString &icon, void (TfrmPrintPreview::*click)());
    // Runs an action with the hourglass cursor and shows any error it raises.
    void Busy(const std::function<void()> &action);
    void UpdateZoomButtons();
    void UpdatePageButtons();
    void ZoomChanged(int percent);
    void PreviewChanged();

    bool fRunOnce = true;
    std::unique_ptr<QPrinter> fPrinter;
    TPrintDialogRunner fRunPrintDialog;
    QToolBar *toolbarPrintPreview;
    QToolButton *tbtnZoomToFit;
    QToolButton *tbtnZoomIn;
    QToolButton *tbtnZoomOut;
    QToolButton *tbtnZoomToWidth;
    QToolButton *tbtnFirst;
    QToolButton *tbtnPrevious;
    QToolButton *tbtnNext;
    QToolButton *tbtnLast;
    QToolButton *tbtnPrinterSettings;
    QToolButton *tbtnPrint;
    QToolButton *tbtnClose;
    TPrintPreview *ppPrintPrev;
    QStatusBar *statbarPrintPrev;
    QLabel *fZoomPanel;
    QLabel *fPagePanel;
    QLabel *fProgressPanel;
};
