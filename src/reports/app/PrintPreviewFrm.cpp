/*
 * Builds the print preview dialog around a TPrintPreview: a toolbar for zoom, paging, printer
 * settings, printing and closing, a status bar with zoom, page and progress panels, and keys for
 * turning pages. The dialog owns a high-resolution QPrinter, which the preview takes its paper
 * from. SetReport keeps a closure that renders the report lines onto the preview and runs it once.
 * When the print dialog changes the printer's paper, orientation or name, the preview is cleared
 * and the closure runs again. Every button and key action goes through Busy, which shows a wait
 * cursor and runs the action under RunGuarded.
 */
#include "reports/app/PrintPreviewFrm.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QScopeGuard>
#include <QShortcut>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "reports/app/AppResources.h"
#include "reports/app/PrintPreview.h"
#include "reports/render/RenderReportPages.h"
#include "shared/ui/Msg.h"
#include "shared/ui/UiFont.h"

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr QSize ButtonSize{31, 30};
constexpr QSize ButtonImage{24, 24};
constexpr int ZoomPanelWidth = 150;
constexpr int PagePanelWidth = 150;
constexpr int ProgressPanelWidth = 50;

// The default for fRunPrintDialog; the form reaches the dialog only through that member. It offers
// a page range and printing to a file within minPage to maxPage, and returns true only when
// accepted.
bool RunQtPrintDialog(QPrinter &printer, int minPage, int maxPage, QWidget *parent)
{
    QPrintDialog dialog(&printer, parent);
    dialog.setObjectName(u"prntdlgPrintPrev"_s);
    dialog.setOptions(QAbstractPrintDialog::PrintPageRange | QAbstractPrintDialog::PrintToFile);
    dialog.setMinMax(minPage, maxPage);
    return dialog.exec() == QDialog::Accepted;
}

// A sunken, fixed-width label added to the status bar, with its text vertically centred.
QLabel *AddPanel(QStatusBar *bar, const char *name, int width, Qt::Alignment align)
{
    auto *panel = new QLabel(bar);
    panel->setObjectName(QString::fromLatin1(name));
    panel->setFixedWidth(width);
    panel->setAlignment(align | Qt::AlignVCenter);
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Sunken);
    bar->addWidget(panel);
    return panel;
}

// What the print dialog may change that needs a new layout.
struct TPrinterState
{
    QPageLayout::Orientation Orientation;
    QSizeF Paper;
    QString Name;

    explicit TPrinterState(const QPrinter &p)
        : Orientation(p.pageLayout().orientation()),
          Paper(p.pageLayout().fullRect(QPageLayout::Millimeter).size()), Name(p.printerName())
    {
    }
    // Defaulted equality compares orientation, paper size in millimetres and printer name; any
    // difference means the pages must be laid out again.
    bool operator==(const TPrinterState &) const = default;
};

} // namespace

TfrmPrintPreview::TfrmPrintPreview(QWidget *parent)
    : QDialog(parent), fPrinter(std::make_unique<QPrinter>(QPrinter::HighResolution)),
      fRunPrintDialog(RunQtPrintDialog)
{
    setObjectName(u"frmPrintPreview"_s);
    setWindowTitle(u"Podgląd wydruku..."_s);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setFont(UiFont(UiFontPoints));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    toolbarPrintPreview = new QToolBar(this);
    toolbarPrintPreview->setObjectName(u"toolbarPrintPreview"_s);
    toolbarPrintPreview->setIconSize(ButtonImage);
    toolbarPrintPreview->setToolButtonStyle(Qt::ToolButtonIconOnly);
    layout->addWidget(toolbarPrintPreview);

    tbtnZoomToFit = AddButton("tbtnZoomToFit", u"Cała strona"_s, u"Pokaż całą stronę"_s,
                              u"ZoomToFit"_s, &TfrmPrintPreview::tbtnZoomToFitClick);
    tbtnZoomIn = AddButton("tbtnZoomIn", u"Powiększ"_s, u"Powiększ..."_s, u"ZoomIn"_s,
                           &TfrmPrintPreview::tbtnZoomInClick);
    tbtnZoomOut = AddButton("tbtnZoomOut", u"Pomniejsz"_s, u"Pomniejsz..."_s, u"ZoomOut"_s,
                            &TfrmPrintPreview::tbtnZoomOutClick);
    tbtnZoomToWidth = AddButton("tbtnZoomToWidth", u"Dopasuj na szerokość"_s,
                                u"Dopasuj na szerokość"_s, u"ZoomToWidth"_s,
                                &TfrmPrintPreview::tbtnZoomToWidthClick);
    toolbarPrintPreview->addSeparator();
    tbtnFirst = AddButton("tbtnFirst", u"Pierwsza"_s, u"Pierwsza strona"_s, u"First"_s,
                          &TfrmPrintPreview::tbtnFirstClick);
    tbtnPrevious = AddButton("tbtnPrevious", u"Poprzednia"_s, u"Poprzednia strona"_s,
                             u"Previous"_s, &TfrmPrintPreview::tbtnPreviousClick);
    tbtnNext = AddButton("tbtnNext", u"Następna"_s, u"Następna strona"_s, u"Next"_s,
                         &TfrmPrintPreview::tbtnNextClick);
    tbtnLast = AddButton("tbtnLast", u"Ostatnia"_s, u"Ostatnia strona"_s, u"Last"_s,
                         &TfrmPrintPreview::tbtnLastClick);
    toolbarPrintPreview->addSeparator();
    tbtnPrinterSettings = AddButton("tbtnPrinterSettings", u"Ustawienia"_s,
                                    u"Ustawienia drukowania"_s, u"PrinterSettings"_s,
                                    &TfrmPrintPreview::tbtnPrinterSettingsClick);
    tbtnPrint = AddButton("tbtnPrint", u"Drukuj"_s, u"Drukuj..."_s, u"Print"_s,
                          &TfrmPrintPreview::tbtnPrintClick);
    toolbarPrintPreview->addSeparator();
    tbtnClose = AddButton("tbtnClose", u"Zamknij"_s, u"Zamknij podgląd wydruku"_s, u"Close"_s,
                          &TfrmPrintPreview::tbtnCloseClick);
    tbtnZoomToFit->setCheckable(true);
    tbtnZoomToWidth->setCheckable(true);
    // Fit starts checked, matching the preview's initial ZoomToFit state.
    tbtnZoomToFit->setChecked(true);

    ppPrintPrev = new TPrintPreview(this);
    ppPrintPrev->SetPrinter(fPrinter.get());
    // With this on, the preview takes the printer's paper at every BeginDoc.
    ppPrintPrev->SetUsePrinterOptions(true);
    layout->addWidget(ppPrintPrev, 1);

    statbarPrintPrev = new QStatusBar(this);
    statbarPrintPrev->setObjectName(u"statbarPrintPrev"_s);
    statbarPrintPrev->setSizeGripEnabled(false);
    fZoomPanel = AddPanel(statbarPrintPrev, "panZoom", ZoomPanelWidth, Qt::AlignHCenter);
    fPagePanel = AddPanel(statbarPrintPrev, "panPage", PagePanelWidth, Qt::AlignLeft);
    fProgressPanel = AddPanel(statbarPrintPrev, "panProgress", ProgressPanelWidth, Qt::AlignLeft);
    fProgressPanel->setMinimumWidth(ProgressPanelWidth);
    // Fixed width first, then the maximum lifted: the progress panel starts at 50 pixels but may
    // grow wider.
    fProgressPanel->setMaximumWidth(QWIDGETSIZE_MAX);
    layout->addWidget(statbarPrintPrev);

    connect(ppPrintPrev, &TPrintPreview::zoomChanged, this, &TfrmPrintPreview::ZoomChanged);
    connect(ppPrintPrev, &TPrintPreview::changed, this, &TfrmPrintPreview::PreviewChanged);
    // The progress panel follows the recording: a text at the start, the number of each new page,
    // cleared at the end.
    connect(ppPrintPrev, &TPrintPreview::documentBegun, this,
            [this] { fProgressPanel->setText(u"Przygotowanie dokumentu..."_s); });
    connect(ppPrintPrev, &TPrintPreview::newPage, this, [this](int number) {
        fProgressPanel->setText(u"Przygotowanie strony %1..."_s.arg(number));
    });
    connect(ppPrintPrev, &TPrintPreview::documentEnded, this,
            [this] { fProgressPanel->clear(); });
    // The pages turn from the keyboard too, whatever the page buttons show.
    const std::pair<Qt::Key, void (TfrmPrintPreview::*)()> pageKeys[] = {
        {Qt::Key_Home, &TfrmPrintPreview::tbtnFirstClick},
        {Qt::Key_PageUp, &TfrmPrintPreview::tbtnPreviousClick},
        {Qt::Key_PageDown, &TfrmPrintPreview::tbtnNextClick},
        {Qt::Key_End, &TfrmPrintPreview::tbtnLastClick}};
    for (const auto &pageKey : pageKeys) {
        auto *shortcut = new QShortcut(QKeySequence(pageKey.first), this);
        const auto click = pageKey.second;
        // Each key calls the button's handler through Busy; turning past either end is harmless,
        // because SetCurrentPage clamps.
        connect(shortcut, &QShortcut::activated, this, [this, click] { Busy([this, click] { (this->*click)(); }); });
    }
    // The panels are filled once by hand, since the preview's signals have not fired yet.
    ZoomChanged(ppPrintPrev->Zoom());
    PreviewChanged();
}

// Defaulted here, where QPrinter is complete, for the std::unique_ptr that owns it.
TfrmPrintPreview::~TfrmPrintPreview() = default;

QToolButton *TfrmPrintPreview::AddButton(const char *name, const QString &caption,
                                         const QString &hint, const QString &icon,
                                         void (TfrmPrintPreview::*click)())
{
    auto *button = new QToolButton(toolbarPrintPreview);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(caption);
    button->setToolTip(hint);
    button->setIcon(LumenoIcon(icon));
    button->setIconSize(ButtonImage);
    button->setFixedSize(ButtonSize);
    button->setAutoRaise(true);
    toolbarPrintPreview->addWidget(button);
    // click is a pointer to a member handler, called on this dialog through Busy.
    connect(button, &QToolButton::clicked, this, [this, click] { Busy([this, click] { (this->*click)(); }); });
    return button;
}

void TfrmPrintPreview::Busy(const std::function<void()> &action)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Events are processed so the wait cursor shows before a long action starts; the guard
    // restores the cursor on any exit.
    QCoreApplication::processEvents();
    const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    RunGuarded(action, this);
}

void TfrmPrintPreview::SetReport(const QStringList &lines, bool blockMode,
                                 const std::function<void(int)> &progress)
{
    // lines, blockMode and progress are captured by value, so the closure can render again later,
    // after the caller's list is gone.
    PrintDocument = [lines, blockMode, progress](TReportCanvas &preview) {
        RenderReportPages(preview, lines, blockMode, progress);
    };
    PrintDocument(*ppPrintPrev);
}

void TfrmPrintPreview::PreviewReport(const QStringList &lines, bool blockMode,
                                     const std::function<void(int)> &progress)
{
    SetReport(lines, blockMode, progress);
    ShowModal();
}

int TfrmPrintPreview::ShowModal()
{
    // The window is maximized before exec, which returns the dialog's result code.
    setWindowState(windowState() | Qt::WindowMaximized);
    return exec();
}

void TfrmPrintPreview::UpdateZoomButtons()
{
    tbtnZoomIn->setEnabled(ppPrintPrev->Zoom() < ppPrintPrev->ZoomMax());
    tbtnZoomOut->setEnabled(ppPrintPrev->Zoom() > ppPrintPrev->ZoomMin());
}

void TfrmPrintPreview::tbtnZoomToFitClick()
{
    tbtnZoomToFit->setChecked(true);
    tbtnZoomToWidth->setChecked(false);
    ppPrintPrev->SetZoomState(TPrintPreview::TZoomState::ZoomToFit);
    UpdateZoomButtons();
}

void TfrmPrintPreview::tbtnZoomToWidthClick()
{
    tbtnZoomToWidth->setChecked(true);
    tbtnZoomToFit->setChecked(false);
    ppPrintPrev->SetZoomState(TPrintPreview::TZoomState::ZoomToWidth);
    UpdateZoomButtons();
}

void TfrmPrintPreview::tbtnZoomInClick()
{
    // A manual zoom leaves both fit modes, since SetZoom switches the preview to a custom zoom.
    tbtnZoomToFit->setChecked(false);
    tbtnZoomToWidth->setChecked(false);
    tbtnZoomOut->setEnabled(true);
    // Example: at 995 percent the next step gives min(1005, 1000) = 1000, after which zoom in is
    // disabled.
    ppPrintPrev->SetZoom(std::min(ppPrintPrev->Zoom() + ppPrintPrev->ZoomStep(), ppPrintPrev->ZoomMax()));
    tbtnZoomIn->setEnabled(ppPrintPrev->Zoom() < ppPrintPrev->ZoomMax());
}

void TfrmPrintPreview::tbtnZoomOutClick()
{
    tbtnZoomToFit->setChecked(false);
    tbtnZoomToWidth->setChecked(false);
    tbtnZoomIn->setEnabled(true);
    ppPrintPrev->SetZoom(std::max(ppPrintPrev->Zoom() - ppPrintPrev->ZoomStep(), ppPrintPrev->ZoomMin()));
    tbtnZoomOut->setEnabled(ppPrintPrev->Zoom() > ppPrintPrev->ZoomMin());
}

void TfrmPrintPreview::UpdatePageButtons()
{
    const int current = ppPrintPrev->CurrentPage();
    const int pages = ppPrintPrev->TotalPages();
    // With no pages, current and pages are both 0, so all four buttons end up disabled.
    tbtnFirst->setEnabled(current > 1);
    tbtnPrevious->setEnabled(current > 1);
    tbtnNext->setEnabled(current < pages);
    tbtnLast->setEnabled(current < pages);
}

void TfrmPrintPreview::tbtnFirstClick()
{
    ppPrintPrev->SetCurrentPage(1);
    UpdatePageButtons();
}

void TfrmPrintPreview::tbtnPreviousClick()
{
    const int current = ppPrintPrev->CurrentPage();
    ppPrintPrev->SetCurrentPage(current >= 2 ? current - 1 : 1);
    UpdatePageButtons();
}

void TfrmPrintPreview::tbtnNextClick()
{
    const int current = ppPrintPrev->CurrentPage();
    const int pages = ppPrintPrev->TotalPages();
    ppPrintPrev->SetCurrentPage(current < pages ? current + 1 : pages);
    UpdatePageButtons();
}

void TfrmPrintPreview::tbtnLastClick()
{
    ppPrintPrev->SetCurrentPage(ppPrintPrev->TotalPages());
    UpdatePageButtons();
}

void TfrmPrintPreview::tbtnPrinterSettingsClick()
{
    // At least 1, so the dialog gets a valid range even for an empty document.
    const int pages = std::max(1, ppPrintPrev->TotalPages());
    // Until a print dialog has been accepted, the range is reset to the whole document; after that
    // the user's range is kept.
    if (fRunOnce)
        fPrinter->setFromTo(1, pages);
    // The state before the dialog decides below whether the pages need a new layout.
    const TPrinterState before(*fPrinter);
    if (!fRunPrintDialog(*fPrinter, 1, pages, this))
        return;
    fRunOnce = false;
    // Unchanged paper, orientation and printer keep the current pages. A change takes the new
    // paper and, if a report is set, records it again from scratch.
    if (TPrinterState(*fPrinter) == before)
        return;
    ppPrintPrev->GetPrinterOptions();
    if (PrintDocument) {
        ppPrintPrev->Clear();
        PrintDocument(*ppPrintPrev);
    }
}

void TfrmPrintPreview::tbtnPrintClick()
{
    // The range chosen in the print dialog is honoured; otherwise every page is printed.
    if (fPrinter->printRange() == QPrinter::PageRange)
        ppPrintPrev->PrintPages(fPrinter->fromPage(), fPrinter->toPage());
    else
        ppPrintPrev->Print();
}

void TfrmPrintPreview::tbtnCloseClick()
{
    close();
}

void TfrmPrintPreview::ZoomChanged(int percent)
{
    fZoomPanel->setText(u"Powiekszenie %1%"_s.arg(percent));
}

void TfrmPrintPreview::PreviewChanged()
{
    fPagePanel->setText(u" Strona %1 z %2"_s.arg(ppPrintPrev->CurrentPage()).arg(ppPrintPrev->TotalPages()));
}

void TfrmPrintPreview::changeEvent(QEvent *e)
{
    QDialog::changeEvent(e);
    // Only a change into the minimized state goes further.
    if (e->type() != QEvent::WindowStateChange || !isMinimized())
        return;
    // Minimizing the preview minimizes the whole program.
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w != this && w->isVisible() && w->isWindow() && !w->isMinimized())
            w->showMinimized();
    }
}
