/*
 * Builds the fixed-size "Czekaj..." dialog: one margin-less layout holding a single progress bar
 * with no text, placed at the centre of the primary screen's available area.
 */
#include "reports/app/Wait_form.h"

#include <QGuiApplication>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>

#include "shared/ui/Msg.h"

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr QSize ClientSize{354, 35};

} // namespace

TfrmWait::TfrmWait(QWidget *parent) : QDialog(parent)
{
    setObjectName(u"frmWait"_s);
    setWindowTitle(u"Czekaj..."_s);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(ClientSize);
    TMsg::GiveWayToMessages(*this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *bar = new QProgressBar(this);
    bar->setObjectName(u"pbWait"_s);
    bar->setRange(0, 0);   // a marquee: Qt runs the busy animation by itself
    bar->setTextVisible(false);
    layout->addWidget(bar);
    // Centring uses rect(), which setFixedSize has already set to 354 x 35; with no primary screen
    // the dialog keeps the position Qt gives it.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}
