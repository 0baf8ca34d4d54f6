#pragma once

#include <memory>

#include <QMainWindow>
#include <QPointer>

#include "reports/app/ReportScreen.h"
#include "shared/TDF_Params_class.h"

class QAction;
class QFrame;
class QLabel;
class QToolBar;
class TframeParams;

// The program's report screens.
TScreenFactories DefaultScreenFactories();

// The main window: the large buttons on the left, the menu, and the client panel panFrame that
// shows one screen at a time.
class TformMain : public QMainWindow
{
    Q_OBJECT

public:
    static constexpr int HelpNone = HelpMainWindow;

    explicit TformMain(TScreenFactories factories = DefaultScreenFactories(),
                       TParamsEnvironment env = {}, QWidget *parent = nullptr);
    ~TformMain() override;

    // The one print preview window; given to every screen created after this call.
    void SetPrintPreview(TfrmPrintPreview *preview) { fPreview = preview; }

    TDF_Params &Params() const { return *FParams; }
    int HelpContext() const { return fHelpContext; }
    // The screen now shown in panFrame, or null.
    TReportScreen *CurrentScreen() const;

    void acMonthReportExecute();
    void acAllSalesExecute();
    void acShowSaleExecute();
    void acSearchDetailExecute();
    void acParamsExecute();
    void acShowHelpExecute();
    void acAboutExecute();
    void acExitExecute();
    // The settings screen's OnHide: a saved change of the reports folder frees the screens that
    // read it.
    void FolderChanged();

Q_SIGNALS:
    // The wait window was shown while a screen was being created.
    void waitWindowShown();

private:
    QAction *AddAction(const char *name, const QString &caption, const QString &icon,
                       void (TformMain::*execute)());
    void BuildToolBar();
    void BuildMenu();
    void BuildStatusBar();
    // Shows a kept report screen, creating it first (with the wait window) when needed.
    void ShowReportScreen(QPointer<TReportScreen> &screen, const TScreenFactory &factory);
    TReportScreen *CreateScreen(const TScreenFactory &factory);
    void HideScreensExcept(const TReportScreen *keep);
    void FreeAllSales();
    void ShowScreen(TReportScreen *screen, bool bevel);
    void ScreenClosed();
    void SetCaption(const QString &heading);
    // The welcome text in the empty client panel, brought up to date.
    void ShowWelcome();

    std::unique_ptr<TDF_Params> FParams;
    TScreenFactories fFactories;
    TfrmPrintPreview *fPreview = nullptr;
    int fHelpContext = HelpNone;
    QFrame *panFrame;
    QLabel *lbWelcome;
    QToolBar *ToolBar1;
    QPointer<TframeParams> FParamsFrame;
    QPointer<TReportScreen> FMonthReportFrame;
    QPointer<TReportScreen> FSearchDetail;
    QPointer<TReportScreen> fShowSale;
    QPointer<TReportScreen> fAllSales;
    QAction *acExit;
    QAction *acParams;
    QAction *acMonthReport;
    QAction *acSearchDetail;
    QAction *acAllSales;
    QAction *acShowSale;
    QAction *acShowHelp;
    QAction *acAbout;
};
