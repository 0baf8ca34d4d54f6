#pragma once

#include "reports/app/ReportScreen.h"

#include "reports/engine/BuilderTypes.h"

class QCheckBox;
class QProgressBar;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class IClock;
class TMediumSelector;
class TReportPageControl;
class TWrapLayout;
struct TSelectorSetup;

// A report screen built around the medium selector: the selector first in the top row, the
// screen's own groups beside it (or below, when the screen is too narrow), "Pokaż", "Drukuj" and "Nowa zakładka", the report tabs below.
class TSelectorScreen : public TReportScreen
{
    Q_OBJECT

public:
    TMediumSelector *Selector() const { return fSelector; }
    TReportPageControl *Tabs() const { return pc; }

    virtual void BitBtn1Click() = 0;        // "Pokaż"
    virtual void SpeedButton1Click() = 0;   // "Drukuj"

protected:
    TSelectorScreen(const TScreenContext &ctx, const QString &heading, int helpContext,
                    const TSelectorSetup &setup, const IClock *clock);

    // The body's layout with the selector placed; the screen adds its own groups to the row
    // returned, which wraps onto further rows on a narrow screen.
    TWrapLayout *BeginLayout();
    // "Pokaż" with the screen's picture, "Drukuj" and "Nowa zakładka", made where the screen lays
    // them out (their order is the screen's tab order).
    QPushButton *CreateShowButton(const QString &icon);
    QToolButton *CreatePrintButton();
    QCheckBox *CreateNewPageBox();
    // "Przerwij" (btnStop), shown only while a build runs, and the bar (pbBuild) above the tabs.
    QPushButton *CreateStopButton();
    // The report tabs at the bottom, and the handlers of "Pokaż", "Drukuj" and the tab strip.
    void EndLayout();
    // While a build runs only "Przerwij" answers: the selector, the screen's own groups (inputs),
    // its buttons and the tabs are disabled; after it they come back and the bar goes.
    void SetBuilding(bool building, const QList<QWidget *> &inputs);
    // The progress of a build that "Przerwij" can stop: the bar and the button show from the first
    // file on, the window repaints after every file. stopped is set when the build was stopped.
    TProgressFn StopProgress(bool &stopped);
    // Connects "Informacja o nośnikach" to the screen's handler and fills the selector.
    void StartSelector(const std::function<void()> &infoClick);
    // The selected medium's information in the target tab, in line mode ("Informacja o nośnikach").
    void ShowMediumInfo();
    // The caption of a tab that shows the selected medium's information.
    QString MediumInfoCaption() const;

    TDF_Params &FParams;
    TfrmPrintPreview *fPreview;
    TMediumSelector *fSelector;
    QVBoxLayout *fLayout = nullptr;
    QPushButton *BitBtn1 = nullptr;
    QToolButton *SpeedButton1 = nullptr;
    QCheckBox *chbNewPage = nullptr;
    QPushButton *btnStop = nullptr;
    QProgressBar *pbBuild = nullptr;
    bool fStopAsked = false;
    TReportPageControl *pc = nullptr;
};
