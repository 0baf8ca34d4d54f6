/*
 * Helpers shared by the report screens. TBusyScope disables a screen and shows the wait cursor for
 * its lifetime. The progress callbacks bind a progress bar and a stop flag, and widget factories
 * build the common controls. Printing takes a list of lines through the preview window's layout
 * into its modal display. FillReportText loads long texts into a text control in chunks.
 */
#include "reports/app/ScreenSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QToolButton>
#include <QVBoxLayout>

#include "reports/app/AppResources.h"

#include "reports/app/PrintPreviewFrm.h"
#include "reports/app/ReportTabs.h"
#include "shared/PrintedForms.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// About a tenth of a second of work for the text control between two repaints.
constexpr qsizetype FillChunkLines = 5000;
constexpr int DefaultListChars = 8;

} // namespace

// The cursor override is undone in the destructor; nested scopes stack and each one undoes its
// own.
TBusyScope::TBusyScope(QWidget *screen) : fScreen(screen)
{
    if (fScreen)
        fScreen->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

TBusyScope::~TBusyScope()
{
    QApplication::restoreOverrideCursor();
    if (fScreen)
        fScreen->setEnabled(true);
}

// The callback sets the bar to first..first+total-1 and its value to first+done. For example,
// first 1, total 10, done 0 gives range 1..10 and value 1. It returns false once stop is set. stop
// is captured by reference and must outlive the callback.
TProgressFn ScreenProgress(QProgressBar *bar, const bool &stop, int every, int first)
{
    QPointer<QProgressBar> pb(bar);
    return [pb, &stop, every, first](int done, int total) {
        const int position = first + done;
        if (pb) {
            const int last = first + std::max(total - 1, 0);
            // The range is set only when it differs, not on every step.
            if (pb->minimum() != first || pb->maximum() != last)
                pb->setRange(first, last);
            pb->setValue(position);
        }
        // Events are pumped when the position, not done, is a multiple of every; every 0 or less
        // never pumps.
        if (every > 0 && position % every == 0)
            QCoreApplication::processEvents();
        return !stop;
    };
}

TProgressFn StoppableProgress(QProgressBar *bar, const bool &stop, int every, const std::function<void()> &onStart,
                              int first)
{
    QPointer<QProgressBar> pb(bar);
    const TProgressFn pump = ScreenProgress(bar, stop, every, first);
    return [pb, pump, onStart](int done, int total) {
        // The first step runs onStart and shows the bar before delegating.
        if (done == 0) {
            if (onStart)
                onStart();
            if (pb)
                pb->show();
        }
        return pump(done, total);
    };
}

QLabel *CaptionLabel(const QString &text, QWidget *buddy, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setBuddy(buddy);
    return label;
}

QComboBox *FixedList(const char *name, QWidget *parent)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setEditable(false);
    // Sized once by its minimum contents length: measuring every entry again on each insert would
    // make a list of a full medium's 2,200 reports take seconds to fill.
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(DefaultListChars);
    return box;
}

QDateEdit *DatePicker(const char *name, QWidget *parent)
{
    auto *d = new QDateEdit(parent);
    d->setObjectName(QString::fromLatin1(name));
    d->setDisplayFormat(PrintedDateFormat.toString());
    d->setCalendarPopup(true);
    return d;
}

QPushButton *ShowButton(const QString &icon, QWidget *parent)
{
    auto *button = new QPushButton(u"Pokaż"_s, parent);
    button->setObjectName(u"BitBtn1"_s);
    button->setToolTip(u"Generuj raport wg wskazanych parametrów"_s);
    button->setIcon(LumenoIcon(icon));
    return button;
}

QToolButton *PrintButton(const char *name, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(u"Drukuj"_s);
    button->setToolTip(u"Drukuj raport aktywnej zakładki"_s);
    button->setIcon(LumenoIcon(u"Print"_s));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // The button starts disabled.
    button->setEnabled(false);
    return button;
}

QGroupBox *FormGroup(QWidget *parent, QRadioButton *&rbShort, QRadioButton *&rbFull)
{
    auto *group = new QGroupBox(u" Rodzaj "_s, parent);
    group->setObjectName(u"RadioGroup1"_s);
    auto *layout = new QVBoxLayout(group);
    rbShort = new QRadioButton(u"skrócony"_s, group);
    rbShort->setObjectName(u"rbShort"_s);
    rbFull = new QRadioButton(u"pełny"_s, group);
    rbFull->setObjectName(u"rbFull"_s);
    rbFull->setChecked(true);
    layout->addWidget(rbShort);
    layout->addWidget(rbFull);
    layout->addStretch(1);
    return group;
}

void PrintReportLines(const QStringList &lines, bool blockMode, TfrmPrintPreview *preview,
                      QProgressBar *bar, QAbstractButton *printButton, int every)
{
    // Without a preview nothing happens and the button is untouched.
    if (!preview)
        return;
    QPointer<QAbstractButton> button(printButton);
    QPointer<QProgressBar> pb(bar);
    // The button stays disabled while processEvents runs, so a second click cannot start another
    // print.
    if (button)
        button->setEnabled(false);
    // On any exit, including an exception, the button is re-enabled and the bar hidden; a deleted
    // widget is skipped.
    const auto restore = qScopeGuard([button, pb] {
        if (button)
            button->setEnabled(true);
        if (pb)
            pb->hide();
    });
    if (pb) {
        // Layout reports 0 to twice the line count, e.g. 150 lines give 0..300.
        pb->setRange(0, 2 * static_cast<int>(lines.size()));
        pb->setValue(0);
        pb->show();
    }
    const auto progress = [pb, every](int position) {
        if (pb)
            pb->setValue(position);
        if (every > 0 && position % every == 0)
            QCoreApplication::processEvents();
    };
    preview->SetReport(lines, blockMode, progress);
    if (pb)
        pb->hide();
    // ShowModal blocks, so the button stays disabled until the window closes.
    preview->ShowModal();
}

void PrintActiveReportTab(TReportPageControl *pc, TfrmPrintPreview *preview, QProgressBar *bar,
                          QAbstractButton *printButton, int every, bool lineModeOnly)
{
    const TReportTab *tab = pc ? pc->ActiveTab() : nullptr;
    if (!tab)
        return;
    // lineModeOnly forces line printing whatever the tab's tag.
    PrintReportLines(tab->Text()->Lines(), !lineModeOnly && tab->BlockMode(), preview, bar,
                     printButton, every);
}

void FillReportText(TReportMemo *memo, const QStringList &lines)
{
    QPointer<TReportMemo> text(memo);
    // Up to 5000 lines are set in one go.
    if (lines.size() <= FillChunkLines) {
        text->SetLines(lines);
        return;
    }
    text->SetLines(lines.mid(0, FillChunkLines));
    // Longer texts go in 5000-line chunks, e.g. 12,000 lines as 0–4999, then 5000–9999 and
    // 10000–11999 appended. Events run between chunks, and the control may be destroyed meanwhile,
    // which ends the loop.
    for (qsizetype i = FillChunkLines; i < lines.size() && text; i += FillChunkLines) {
        QCoreApplication::processEvents();
        if (text)
            text->appendPlainText(lines.mid(i, FillChunkLines).join(u'\n'));
    }
}
