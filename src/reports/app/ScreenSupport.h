#pragma once

#include <functional>

#include <QPointer>
#include <QString>

#include "reports/engine/BuilderTypes.h"

class QAbstractButton;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QToolButton;
class QWidget;
class TReportMemo;
class TReportPageControl;
class TfrmPrintPreview;

// Disables a screen and shows the hourglass until the scope ends, on every path.
class TBusyScope
{
public:
    explicit TBusyScope(QWidget *screen);
    ~TBusyScope();
    TBusyScope(const TBusyScope &) = delete;
    TBusyScope &operator=(const TBusyScope &) = delete;

private:
    QPointer<QWidget> fScreen;
};

// The progress callback of a build run from a screen: moves the bar, lets the window repaint and
// notice "Przerwij" at every position divisible by `every`, and stops once stop is set. The
// positions run from first (item 0) on.
TProgressFn ScreenProgress(QProgressBar *bar, const bool &stop, int every, int first = 0);

// ScreenProgress for a build that can be stopped: on the first item onStart runs and the bar is shown.
TProgressFn StoppableProgress(QProgressBar *bar, const bool &stop, int every, const std::function<void()> &onStart,
                              int first = 0);

// A caption label placed before a control (its buddy).
QLabel *CaptionLabel(const QString &text, QWidget *buddy, QWidget *parent);

// A fixed drop-down list (only its own entries).
QComboBox *FixedList(const char *name, QWidget *parent);

// A date picker with the calendar, showing dates as "dd-mm-yyyy".
QDateEdit *DatePicker(const char *name, QWidget *parent);

// "Pokaż" (BitBtn1), building the report of the screen's choices, with the screen's picture.
QPushButton *ShowButton(const QString &icon, QWidget *parent);

// "Drukuj" for the report shown, disabled until there is one.
QToolButton *PrintButton(const char *name, QWidget *parent);

// The group " Rodzaj " (RadioGroup1): a short (rbShort) or a full (rbFull) report, full chosen.
QGroupBox *FormGroup(QWidget *parent, QRadioButton *&rbShort, QRadioButton *&rbFull);

// Prints the active tab of pc through the preview window: "Drukuj" disabled meanwhile, the bar
// shown while laying out (0 .. twice the line count), the window repainted every `every`
// positions. lineModeOnly ignores the tab's Tag.
void PrintActiveReportTab(TReportPageControl *pc, TfrmPrintPreview *preview, QProgressBar *bar,
                          QAbstractButton *printButton, int every, bool lineModeOnly = false);

// Lays lines out in the preview window and shows it, as PrintActiveReportTab does for a tab.
void PrintReportLines(const QStringList &lines, bool blockMode, TfrmPrintPreview *preview,
                      QProgressBar *bar, QAbstractButton *printButton, int every);

// Puts lines into a report text control; a long text goes in in parts with the window repainted
// between them, so a report of a whole medium does not freeze it.
void FillReportText(TReportMemo *memo, const QStringList &lines);
