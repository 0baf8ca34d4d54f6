#pragma once

#include <functional>

#include <QFrame>

class QLabel;
class QToolButton;
class QVBoxLayout;
class TDF_Params;
class TfrmPrintPreview;

// Help contexts of the program's screens.
enum THelpContext : int {
    HelpMainWindow = 1,
    HelpParams = 2,
    HelpMonthReport = 3,
    HelpAllSales = 4,
    HelpShowSale = 5,
    HelpSearchDetail = 6,
};

// A screen shown in the main window's client panel: a title bar with its heading and a close
// button, and the screen's own controls below it (Body()).
class TReportScreen : public QFrame
{
    Q_OBJECT

public:
    TReportScreen(QWidget *owner, const QString &heading, int helpContext);

    QString Heading() const { return fHeading; }
    int HelpContext() const { return fHelpContext; }
    // The area below the title bar.
    QWidget *Body() const { return fBody; }

    // Called after the screen hid itself.
    std::function<void()> OnHide;

    // Hides the screen, removes the bevel of its owner panel, calls OnHide and tells the main
    // window (closed()).
    void CloseScreen();

    // Frees the screen once nothing of it runs any more; a screen in the middle of a build stops
    // it first.
    virtual void Release() { deleteLater(); }

Q_SIGNALS:
    void closed();

private:
    QString fHeading;
    int fHelpContext;
    QWidget *fBody;
};

// What a screen is created with.
struct TScreenContext
{
    QWidget *Owner = nullptr;
    TDF_Params *Params = nullptr;
    TfrmPrintPreview *Preview = nullptr;
};

// Creates a report screen placed in (and filling) ctx.Owner.
using TScreenFactory = std::function<TReportScreen *(const TScreenContext &ctx)>;

struct TScreenFactories
{
    TScreenFactory MonthReport;
    TScreenFactory AllSales;
    TScreenFactory ShowSale;
    TScreenFactory SearchDetail;
};
