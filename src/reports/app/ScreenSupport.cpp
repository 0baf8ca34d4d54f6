#include "ScreenSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QProgressBar>
#include <QScopeGuard>

#include "PrintPreviewFrm.h"
#include "ReportTabs.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// About a tenth of a second of work for the text control between two repaints.
constexpr qsizetype FillChunkLines = 5000;
constexpr int DefaultListChars = 8;

} // namespace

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

TProgressFn ScreenProgress(QProgressBar *bar, const bool &stop, int every)
{
    QPointer<QProgressBar> pb(bar);
    return [pb, &stop, every](int done, int total) {
        if (pb) {
            if (pb->maximum() != total - 1)
                pb->setRange(0, std::max(total - 1, 0));
            pb->setValue(done);
        }
        if (every > 0 && done % every == 0)
            QCoreApplication::processEvents();
        return !stop;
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

void PrintReportLines(const QStringList &lines, bool blockMode, TfrmPrintPreview *preview,
                      QProgressBar *bar, QAbstractButton *printButton, int every)
{
    if (!preview)
        return;
    QPointer<QAbstractButton> button(printButton);
    QPointer<QProgressBar> pb(bar);
    if (button)
        button->setEnabled(false);
    const auto restore = qScopeGuard([button, pb] {
        if (button)
            button->setEnabled(true);
        if (pb)
            pb->hide();
    });
    if (pb) {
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
    preview->ShowModal();
}

void PrintActiveReportTab(TReportPageControl *pc, TfrmPrintPreview *preview, QProgressBar *bar,
                          QAbstractButton *printButton, int every, bool lineModeOnly)
{
    const TReportTab *tab = pc ? pc->ActiveTab() : nullptr;
    if (!tab)
        return;
    PrintReportLines(tab->Text()->Lines(), !lineModeOnly && tab->BlockMode(), preview, bar,
                     printButton, every);
}

void FillReportText(TReportMemo *memo, const QStringList &lines)
{
    QPointer<TReportMemo> text(memo);
    if (lines.size() <= FillChunkLines) {
        text->SetLines(lines);
        return;
    }
    text->SetLines(lines.mid(0, FillChunkLines));
    for (qsizetype i = FillChunkLines; i < lines.size() && text; i += FillChunkLines) {
        QCoreApplication::processEvents();
        if (text)
            text->appendPlainText(lines.mid(i, FillChunkLines).join(u'\n'));
    }
}

QDate SettingDate(const QString &text)
{
    return QDate::fromString(text, u"dd-MM-yyyy"_s);
}
