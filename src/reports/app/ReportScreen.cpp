/*
 * Builds a report screen frame: a zero-margin vertical layout holding a fixed-height title bar
 * (heading on the right, close button after it) over a body widget that takes all remaining
 * height. The frame adds itself to the owner's layout when the owner has one. CloseScreen runs a
 * fixed sequence: hide, drop the frame of a QFrame parent, call OnHide, then emit closed().
 * Handlers therefore always see the screen already hidden.
 */
#include "reports/app/ReportScreen.h"

#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include "shared/ui/UiFont.h"

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int TitleFontPoints = 10;
constexpr int TitleHeight = 24;

} // namespace

TReportScreen::TReportScreen(QWidget *owner, const QString &heading, int helpContext)
    : QFrame(owner), fHeading(heading), fHelpContext(helpContext)
{
    // Zero margins and spacing let the title bar run edge to edge and sit directly on the body.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *panel = new QFrame(this);
    panel->setObjectName(u"Panel1"_s);
    panel->setAutoFillBackground(true);
    panel->setFixedHeight(TitleHeight);
    // The active highlight in every state: the bar does not grey out with the window.
    QPalette pal = panel->palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::Active, QPalette::Highlight));
    pal.setColor(QPalette::WindowText, pal.color(QPalette::Active, QPalette::HighlightedText));
    pal.setColor(QPalette::ButtonText, pal.color(QPalette::Active, QPalette::HighlightedText));
    panel->setPalette(pal);
    auto *titleLayout = new QHBoxLayout(panel);
    titleLayout->setContentsMargins(4, 0, 2, 0);
    auto *title = new QLabel(heading, panel);
    title->setObjectName(u"lbTitle"_s);
    const QFont font = UiFont(TitleFontPoints, true);
    title->setFont(font);
    title->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    titleLayout->addWidget(title, 1);
    auto *close = new QToolButton(panel);
    close->setObjectName(u"spbClose"_s);
    close->setText(u"×"_s);
    close->setToolTip(u"Zamknij"_s);
    close->setAutoRaise(true);
    close->setFont(font);
    // The button gets the bar's palette so its glyph is drawn in the highlighted text colour, like
    // the heading.
    close->setPalette(pal);
    titleLayout->addWidget(close);
    connect(close, &QToolButton::clicked, this, &TReportScreen::CloseScreen);
    layout->addWidget(panel);

    fBody = new QWidget(this);
    fBody->setObjectName(u"body"_s);
    // Stretch 1 gives the body every pixel left after the title bar's fixed 24.
    layout->addWidget(fBody, 1);

    // Without an owner layout the screen is not placed at all; the caller must position it.
    if (owner && owner->layout())
        owner->layout()->addWidget(this);
}

void TReportScreen::CloseScreen()
{
    hide();
    // qobject_cast gives null when the parent is not a QFrame, and then no frame is changed.
    if (auto *panel = qobject_cast<QFrame *>(parentWidget()))
        panel->setFrameShape(QFrame::NoFrame);
    if (OnHide)
        OnHide();
    Q_EMIT closed();
}
