/*
 * The main window owns the settings object and switches the client panel panFrame between a
 * welcome text and report screens built by the factories. The month, search and sale screens are
 * made on first use and kept behind QPointers. The all-sales wizard is released whenever another
 * screen or the settings open, and it is rebuilt the next time. Every action and the F1 shortcut
 * run their handler through RunGuarded. A screen's closed signal clears the caption and help
 * context and brings back the welcome text.
 */
#include "reports/app/Main_form.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenuBar>
#include <QScopeGuard>
#include <QShortcut>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "reports/app/AllSales_frame.h"
#include "reports/app/AppResources.h"
#include "reports/app/MonthReport_frame.h"
#include "reports/app/Params_frame.h"
#include "reports/app/SearchDetail_frame.h"
#include "reports/app/ShowSale_frame.h"
#include "reports/app/Wait_form.h"
#include "reports/app/WelcomeText.h"
#include "shared/ui/About_form.h"
#include "shared/ui/HelpOpener.h"
#include "shared/ui/Msg.h"
#include "shared/ui/ProgramSetup.h"
#include "shared/ui/UiFont.h"

using namespace Qt::Literals::StringLiterals;

namespace {

const QString ProgramCaption = u"Lumeno Tervio 38KX"_s;
const QString HelpProgram = u"lumeno"_s;
constexpr QSize DesignSize{612, 495};
constexpr int ToolBarWidth = 126;
constexpr QSize ToolButtonSize{126, 44};
constexpr QSize ToolImageSize{24, 24};
constexpr int AboutIconSize = 128;
constexpr int PanelMargin = 2;
constexpr int StatusPanelWidths[] = {200, 200, 50};
constexpr int WelcomeMargin = 24;

} // namespace

// Each factory builds a new screen from the context it gets. The constructor uses these unless
// other factories are passed in.
TScreenFactories DefaultScreenFactories()
{
    TScreenFactories f;
    f.MonthReport = [](const TScreenContext &ctx) -> TReportScreen * { return new TframeMonthReport(ctx); };
    f.AllSales = [](const TScreenContext &ctx) -> TReportScreen * { return new TframeAllSales(ctx); };
    f.ShowSale = [](const TScreenContext &ctx) -> TReportScreen * { return new TframeShowSale(ctx); };
    f.SearchDetail = [](const TScreenContext &ctx) -> TReportScreen * { return new TframeSearchDetail(ctx); };
    return f;
}

TformMain::TformMain(TScreenFactories factories, TParamsEnvironment env, QWidget *parent)
    : QMainWindow(parent), fFactories(std::move(factories))
{
    setObjectName(u"formMain"_s);
    setFont(UiFont(UiFontPoints));
    resize(DesignSize);
    // TDF_Params formats its own "dd-mm-yyyy" dates, so no process-wide date format is needed.
    // A setting stored with the wrong type must not keep the reports from opening: the window
    // comes up with the defaults from that value on and says once what was wrong.
    QString readError;
    // TDF_Params reports a badly typed setting through readError instead of failing, so the window
    // can still be built.
    FParams = std::make_unique<TDF_Params>(false, std::move(env), readError);
    // The zero-delay timer holds the message until the event loop runs, so it appears over a
    // finished window. readError is captured by value because the local variable is gone by then.
    if (!readError.isEmpty())
        QTimer::singleShot(0, this, [this, readError] { TMsg::Error(readError, this); });

    // The actions must exist before BuildToolBar and BuildMenu, which only place them.
    acExit = AddAction("acExit", u"Zakończ"_s, u"Exit"_s, &TformMain::acExitExecute);
    acExit->setShortcut(QKeySequence(Qt::ALT | Qt::Key_F4));
    acParams = AddAction("acParams", u"Ustawienia"_s, u"Params"_s, &TformMain::acParamsExecute);
    acMonthReport = AddAction("acMonthReport", u"Raporty okresowe"_s, u"MonthReport"_s,
                              &TformMain::acMonthReportExecute);
    acSearchDetail = AddAction("acSearchDetail", u"Wyszukiwanie sprzedaży"_s, u"SearchDetail"_s,
                               &TformMain::acSearchDetailExecute);
    acAllSales = AddAction("acAllSales", u"Łączny raport okresowy"_s, u"AllSales"_s,
                           &TformMain::acAllSalesExecute);
    acShowSale = AddAction("acShowSale", u"Przeglądanie sprzedaży"_s, u"MonthReport"_s,
                           &TformMain::acShowSaleExecute);
    // F1 itself opens the page of the screen shown (below); the entry names the key.
    acShowHelp = AddAction("acShowHelp", u"Wyświetl Pomoc\tF1"_s, u"Help"_s, &TformMain::acShowHelpExecute);
    acShowHelp->setIconText(u"Pomoc"_s);
    acShowHelp->setToolTip(u"Wyświetl Pomoc"_s);
    acAbout = AddAction("acAbout", u"Lumeno Tervio 38KX - informacje"_s, u"About"_s,
                        &TformMain::acAboutExecute);
    acAbout->setIconText(u"Informacja"_s);

    BuildToolBar();
    BuildMenu();
    BuildStatusBar();

    panFrame = new QFrame(this);
    panFrame->setObjectName(u"panFrame"_s);
    panFrame->setFrameShape(QFrame::NoFrame);
    auto *panLayout = new QVBoxLayout(panFrame);
    panLayout->setContentsMargins(PanelMargin, PanelMargin, PanelMargin, PanelMargin);
    setCentralWidget(panFrame);
    lbWelcome = new QLabel(panFrame);
    lbWelcome->setObjectName(u"lbWelcome"_s);
    lbWelcome->setWordWrap(true);
    lbWelcome->setAlignment(Qt::AlignCenter);
    lbWelcome->setMargin(WelcomeMargin);
    panLayout->addWidget(lbWelcome);
    ShowWelcome();

    // ApplicationShortcut lets F1 work while another window of the program has focus. fHelpContext
    // is read when the key is pressed, so the page matches the screen shown at that moment.
    auto *help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    help->setContext(Qt::ApplicationShortcut);
    connect(help, &QShortcut::activated, this,
            [this] { RunGuarded([this] { OpenHelp(HelpProgram, fHelpContext); }, this); });

    // An empty heading leaves the bare program caption.
    SetCaption({});
    setWindowIcon(LumenoIcon(u"Lumeno"_s));
}

// The screens are children of panFrame, and Qt would delete them only after the members, FParams
// included, are already gone. Deleting them here keeps the settings alive while they are
// destroyed. A null QPointer gives delete nullptr, which does nothing.
TformMain::~TformMain()
{
    // The screens use the settings; they go before FParams.
    delete FParamsFrame.data();
    delete FMonthReportFrame.data();
    delete FSearchDetail.data();
    delete fShowSale.data();
    delete fAllSales.data();
}

// Every action takes its image from the program's resources by name. Each trigger calls the given
// member function through RunGuarded, with this window as the parent.
QAction *TformMain::AddAction(const char *name, const QString &caption, const QString &icon,
                              void (TformMain::*execute)())
{
    auto *action = new QAction(LumenoIcon(icon), caption, this);
    action->setObjectName(QString::fromLatin1(name));
    connect(action, &QAction::triggered, this,
            [this, execute] { RunGuarded([this, execute] { (this->*execute)(); }, this); });
    return action;
}

void TformMain::BuildToolBar()
{
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(u"ToolBar1"_s);
    ToolBar1->setMovable(false);
    ToolBar1->setFloatable(false);
    ToolBar1->setOrientation(Qt::Vertical);
    ToolBar1->setFixedWidth(ToolBarWidth);
    ToolBar1->setIconSize(ToolImageSize);
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    ToolBar1->setContextMenuPolicy(Qt::PreventContextMenu);
    ToolBar1->setStyleSheet(u"QToolBar#ToolBar1 { border: none; padding: 0px; spacing: 0px;"
                            " background: qlineargradient(x1:0, y1:0, x2:1, y2:0,"
                            " stop:0 #ffffff, stop:1 #d8dde6); }"
                            " QToolBar#ToolBar1 QToolButton { padding: 0px; margin: 0px; }"_s);
    addToolBar(Qt::LeftToolBarArea, ToolBar1);
    // Each toolbar button gets the fixed size and the window font. Its name is "tb" plus the
    // action name without its first two characters, so "acMonthReport" becomes "tbMonthReport".
    const auto add = [this](QAction *a) {
        ToolBar1->addAction(a);
        if (auto *b = qobject_cast<QToolButton *>(ToolBar1->widgetForAction(a))) {
            b->setFixedSize(ToolButtonSize);
            b->setFont(font());   // the style sheet would otherwise give the buttons the default font
            b->setObjectName(u"tb"_s + a->objectName().mid(2));
        }
    };
    add(acMonthReport);
    add(acAllSales);
    add(acShowSale);
    add(acSearchDetail);
    ToolBar1->addSeparator();
    add(acParams);
    ToolBar1->addSeparator();
    add(acShowHelp);
    add(acAbout);
    ToolBar1->addSeparator();
    add(acExit);
}

void TformMain::BuildMenu()
{
    QMenuBar *bar = menuBar();
    bar->setObjectName(u"MainMenu"_s);
    QMenu *file = bar->addMenu(u"&Plik"_s);
    file->setObjectName(u"mnFile"_s);
    file->addAction(acParams);
    file->addSeparator();
    file->addAction(acExit);
    QMenu *reports = bar->addMenu(u"&Raporty"_s);
    reports->setObjectName(u"mnReports"_s);
    reports->addAction(acMonthReport);
    reports->addAction(acAllSales);
    reports->addSeparator();
    reports->addAction(acShowSale);
    reports->addAction(acSearchDetail);
    // Alt+P is shared with "Plik": each press moves to the next menu that answers it.
    QMenu *help = bar->addMenu(u"&Pomoc"_s);
    help->setObjectName(u"mnHelp"_s);
    help->addAction(acShowHelp);
    help->addSeparator();
    help->addAction(acAbout);
}

void TformMain::BuildStatusBar()
{
    QStatusBar *bar = statusBar();
    bar->setObjectName(u"StatusBar1"_s);
    // Three sunken, empty panels of 200, 200 and 50 pixels.
    for (int width : StatusPanelWidths) {
        auto *panel = new QLabel(bar);
        panel->setFixedWidth(width);
        panel->setFrameShape(QFrame::Panel);
        panel->setFrameShadow(QFrame::Sunken);
        bar->addWidget(panel);
    }
}

// The screens are checked in a fixed order, and the first visible one is returned. The all-sales
// wizard is checked too.
TReportScreen *TformMain::CurrentScreen() const
{
    for (TReportScreen *s : {static_cast<TReportScreen *>(FParamsFrame.data()), FMonthReportFrame.data(),
                             FSearchDetail.data(), fShowSale.data(), fAllSales.data()}) {
        if (s && !s->isHidden())
            return s;
    }
    return nullptr;
}

// With heading "X" the title becomes "Lumeno Tervio 38KX - X". The same text is used for the
// application title and the window title.
void TformMain::SetCaption(const QString &heading)
{
    const QString text = heading.isEmpty() ? ProgramCaption : ProgramCaption + u" - "_s + heading;
    SetApplicationTitle(text);
    setWindowTitle(text);
}

// The wait window stays up only while the factory builds the screen. waitWindowShown tells
// listeners it was shown. The unique_ptr destroys it when this method returns.
TReportScreen *TformMain::CreateScreen(const TScreenFactory &factory)
{
    auto wait = std::make_unique<TfrmWait>(this);
    wait->show();
    Q_EMIT waitWindowShown();
    TReportScreen *screen = factory(TScreenContext{panFrame, FParams.get(), fPreview});
    wait->close();
    // Pending repaints after the wait window closes are handled here. User input is left queued,
    // so a click made during creation cannot reach the half-shown screen.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    connect(screen, &TReportScreen::closed, this, &TformMain::ScreenClosed);
    return screen;
}

// Only the kept screens are hidden here. The all-sales wizard is not in the list, because callers
// free it through FreeAllSales.
void TformMain::HideScreensExcept(const TReportScreen *keep)
{
    for (TReportScreen *s : {static_cast<TReportScreen *>(FParamsFrame.data()), FMonthReportFrame.data(),
                             FSearchDetail.data(), fShowSale.data()}) {
        if (s && s != keep)
            s->hide();
    }
}

void TformMain::FreeAllSales()
{
    // Released, not deleted: the screen may be inside its own processing loop when another one is
    // chosen or it is closed.
    if (fAllSales) {
        fAllSales->hide();
        fAllSales->Release();
        // Nulling the pointer makes the next acAllSalesExecute build a new wizard.
        fAllSales = nullptr;
    }
}

void TformMain::ShowWelcome()
{
    // The text is rebuilt from the folders as they are now, so a folder changed in the settings
    // shows at once.
    lbWelcome->setText(WelcomeText(FParams->ReportsDirectory(), FParams->DefaultReportsDirectory()));
    lbWelcome->show();
}

// The help context and caption are taken from the screen each time it is shown. bevel frames the
// panel.
void TformMain::ShowScreen(TReportScreen *screen, bool bevel)
{
    lbWelcome->hide();
    screen->show();
    if (bevel)
        panFrame->setFrameShape(QFrame::StyledPanel);
    SetCaption(screen->Heading());
    fHelpContext = screen->HelpContext();
}

void TformMain::ShowReportScreen(QPointer<TReportScreen> &screen, const TScreenFactory &factory)
{
    // The window stays disabled and unpainted during the switch. The scope guard undoes this even
    // when creating the screen throws. It then raises and activates the window, which the wait
    // window may have left behind.
    setEnabled(false);
    setUpdatesEnabled(false);
    const auto restore = qScopeGuard([this] {
        setUpdatesEnabled(true);
        setEnabled(true);
        raise();
        activateWindow();
    });
    // The wizard is released before any other screen shows, so it never stays alive hidden behind
    // one.
    FreeAllSales();
    // A screen is created only when its QPointer is null: on first use, or after FolderChanged or
    // its deletion cleared it.
    if (!screen)
        screen = CreateScreen(factory);
    HideScreensExcept(screen);
    ShowScreen(screen, true);
}

void TformMain::acMonthReportExecute()
{
    ShowReportScreen(FMonthReportFrame, fFactories.MonthReport);
}

void TformMain::acSearchDetailExecute()
{
    ShowReportScreen(FSearchDetail, fFactories.SearchDetail);
}

void TformMain::acShowSaleExecute()
{
    ShowReportScreen(fShowSale, fFactories.ShowSale);
}

void TformMain::acAllSalesExecute()
{
    // nullptr keeps none, so every kept screen is hidden.
    HideScreensExcept(nullptr);
    if (!fAllSales) {
        // Unlike the other screens, the wizard is built directly, with no wait window and without
        // disabling the main window.
        fAllSales = fFactories.AllSales(TScreenContext{panFrame, FParams.get(), fPreview});
        // Closed means freed: the next opening starts a new wizard.
        connect(fAllSales, &TReportScreen::closed, this, [this] {
            ScreenClosed();
            FreeAllSales();
        });
    }
    // The wizard is shown without the bevel.
    ShowScreen(fAllSales, false);
}

void TformMain::acParamsExecute()
{
    // The wizard is released here as well, so the settings never share the panel with it.
    FreeAllSales();
    if (!FParamsFrame) {
        FParamsFrame = new TframeParams(panFrame, FParams.get());
        FParamsFrame->OnHide = [this] { FolderChanged(); };
        connect(FParamsFrame, &TReportScreen::closed, this, &TformMain::ScreenClosed);
    }
    HideScreensExcept(FParamsFrame);
    // Changed is cleared on every showing, so FolderChanged reacts only to a change saved during
    // this visit.
    FParamsFrame->Changed = false;
    ShowScreen(FParamsFrame, true);
}

// Only the month and search screens are freed here. Their deletion waits for the event loop, and
// their nulled pointers make the next opening build them anew from the new folder.
void TformMain::FolderChanged()
{
    if (!FParamsFrame || !FParamsFrame->Changed)
        return;
    for (QPointer<TReportScreen> *screen : {&FMonthReportFrame, &FSearchDetail}) {
        if (*screen) {
            (*screen)->deleteLater();
            *screen = nullptr;
        }
    }
}

void TformMain::ScreenClosed()
{
    // Once closed, F1 opens the main window's page again and the caption loses its heading.
    fHelpContext = HelpNone;
    SetCaption({});
    ShowWelcome();
}

void TformMain::acShowHelpExecute()
{
    // The menu entry always opens the contents page, while the F1 key opens the page of the
    // current screen.
    OpenHelp(HelpProgram, HelpContents);
}

void TformMain::acAboutExecute()
{
    // The box is modal and is destroyed when exec returns.
    TAboutBox box(this, AboutIconSize);
    box.exec();
}

void TformMain::acExitExecute()
{
    close();
}
