/*
 * Implements the report tab widgets: a text control, a page holding it with an optional side
 * panel, a hand-painted tab bar with a close zone at each tab's right end, and the page control
 * that joins them. A tab closes in two steps. A plain left press inside the close zone records the
 * tab. A release on that same tab, still inside the zone, emits closeRequested, which the page
 * control routes to CloseReportTab. Printing hands the active tab's lines and block mode to the
 * preview window.
 */
#include "reports/app/ReportTabs.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QScopeGuard>
#include <QStyleOptionFocusRect>
#include <QTextBlock>
#include <QToolTip>

#include "reports/app/AppResources.h"
#include "reports/app/PrintPreviewFrm.h"
#include "reports/render/RenderReportPages.h"
#include "reports/render/ReportFont.h"

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int TextFontPoints = 8;
constexpr int GlyphSize = 14;
constexpr int CloseZone = 25;             // points with right - X below this close the tab
constexpr int TextRightReserve = 22;      // the caption stops this far before the right edge
constexpr int BackgroundLift = 2;         // the background ends this far above the bottom
// Subtracted from each RGB channel of the button face for the active tab, e.g. 240,240,240 becomes
// 210,210,210.
constexpr int ActiveShade = 30;
constexpr int FocusInset = 2;             // the focus frame lies this far inside the active tab

struct TTabOffsets
{
    int Top;            // of text and glyph
    int GlyphGap;       // glyph to the right edge
    int BackgroundShift;
    int TextLeft;
};

// The active tab's text and glyph sit 2 lower than on other tabs. Its background starts 2 right of
// its left edge, while other tabs start 2 left of it and overlap their neighbour.
constexpr TTabOffsets ActiveOffsets{6, 8, 2, 13};
constexpr TTabOffsets OtherOffsets{4, 4, -2, 9};

// The right edge as the tab's outer boundary (left + width).
int RightEdge(const QRect &r)
{
    // QRect::right() is one less than this, e.g. x 200, width 200 gives 400 here but 399 from
    // right().
    return r.x() + r.width();
}

// Each channel is clamped at 0, so dark faces do not wrap around.
QColor Darker(QColor c, int steps)
{
    return QColor(std::max(c.red() - steps, 0), std::max(c.green() - steps, 0),
                  std::max(c.blue() - steps, 0));
}

} // namespace

TReportMemo::TReportMemo(QWidget *parent) : QPlainTextEdit(parent)
{
    QFont font(ReportFontFamily());
    font.setPointSize(TextFontPoints);
    setFont(font);
    // Lines are never wrapped; the horizontal bar reaches long ones.
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // A TAB in a report marks a print block: Tab moves on rather than typing one.
    setTabChangesFocus(true);
}

QStringList TReportMemo::Lines() const
{
    QStringList lines;
    const QTextDocument *doc = document();
    lines.reserve(doc->blockCount());
    // One entry per text block, i.e. per line.
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
        lines << b.text();
    // An empty document still has one empty block, so it yields an empty list. A text of one empty
    // line yields an empty list too.
    if (lines.size() == 1 && lines.front().isEmpty())
        lines.clear();
    return lines;
}

void TReportMemo::SetLines(const QStringList &lines)
{
    setPlainText(lines.join(u'\n'));
}

void TReportMemo::keyPressEvent(QKeyEvent *e)
{
    // Only exactly Ctrl is handled here; Ctrl+Shift+A and every other key go to the base class.
    if (e->key() == Qt::Key_A && e->modifiers() == Qt::ControlModifier) {
        selectAll();
        e->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(e);
}

TReportTab::TReportTab(QWidget *parent) : QWidget(parent)
{
    fLayout = new QHBoxLayout(this);
    fLayout->setContentsMargins(0, 0, 0, 0);
    fLayout->setSpacing(2);
    fText = new TReportMemo(this);
    fLayout->addWidget(fText);
}

void TReportTab::SetSidePanel(QWidget *w)
{
    // The panel is inserted at position 0, left of the text. The tab order makes Tab move from the
    // panel into the text.
    w->setParent(this);
    fLayout->insertWidget(0, w);
    setTabOrder(w, fText);
}

TReportTabBar::TReportTabBar(QWidget *parent) : QTabBar(parent)
{
    // Mouse tracking delivers moves with no button held, which the caption hints need.
    setMouseTracking(true);
    setElideMode(Qt::ElideRight);
    setExpanding(false);
    setDrawBase(true);
}

QSize TReportTabBar::tabSizeHint(int) const
{
    // Every tab has the same size whatever its caption. The minimum hint matches it, so crowded
    // tabs scroll rather than shrink.
    return QSize(TabWidth, TabHeight);
}

QSize TReportTabBar::minimumTabSizeHint(int index) const
{
    return tabSizeHint(index);
}

void TReportTabBar::DrawReportTab(QPainter &painter, int tabIndex, const QRect &rect,
                                  bool active) const
{
    const TTabOffsets &o = active ? ActiveOffsets : OtherOffsets;
    const QColor face = palette().color(QPalette::Button);
    const QRect background(QPoint(rect.left() + o.BackgroundShift, rect.top()),
                           QPoint(rect.right(), rect.bottom() - BackgroundLift));
    // The background stops BackgroundLift above the bottom, leaving the base line visible.
    painter.fillRect(background, active ? Darker(face, ActiveShade) : face);

    // Text spans from TextLeft to 23 before the outer edge, e.g. an active 200-wide tab gives a
    // 165-wide text area.
    const QRect textRect(QPoint(rect.left() + o.TextLeft, rect.top() + o.Top),
                         QPoint(RightEdge(rect) - TextRightReserve - 1, rect.bottom() - BackgroundLift));
    painter.setPen(palette().color(QPalette::ButtonText));
    const QString caption = painter.fontMetrics().elidedText(tabText(tabIndex), Qt::ElideRight,
                                                             textRect.width());
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, caption);
    // The glyph ends GlyphGap before the outer edge, e.g. active: 22 to 8 before it.
    painter.drawImage(QPoint(RightEdge(rect) - GlyphSize - o.GlyphGap, rect.top() + o.Top),
                      TabCloseGlyph());
}

void TReportTabBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    for (int i = 0; i < count(); ++i) {
        const QRect r = tabRect(i);
        // Tabs scrolled out of view are skipped.
        if (r.intersects(rect()))
            DrawReportTab(painter, i, r, i == currentIndex());
    }
    // The strip is a Tab stop (the arrow keys change the report): it shows where the focus is.
    if (hasFocus() && currentIndex() >= 0) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = tabRect(currentIndex()).adjusted(FocusInset, FocusInset, -FocusInset, -FocusInset - BackgroundLift);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
    }
}

bool TReportTabBar::InCloseZone(int index, QPoint pos) const
{
    // The range check covers tabAt's -1 outside any tab. With the tab's outer edge at 400, x 376
    // to 399 is in the zone.
    return index >= 0 && index < count() && RightEdge(tabRect(index)) - pos.x() < CloseZone;
}

void TReportTabBar::ReportTabMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift,
                                       QPoint pos)
{
    // Every press clears the earlier one, so only a plain left press in the zone arms a close.
    fPressedTab = -1;
    if (button != Qt::LeftButton || shift != Qt::NoModifier)
        return;
    const int index = tabAt(pos);
    if (InCloseZone(index, pos))
        fPressedTab = index;
}

void TReportTabBar::ReportTabMouseUp(QPoint pos)
{
    // The stored tab is cleared on any release. Dragging off the tab or out of the zone before
    // releasing cancels the close.
    const int pressed = fPressedTab;
    fPressedTab = -1;
    if (pressed < 0 || pressed >= count() || tabAt(pos) != pressed || !InCloseZone(pressed, pos))
        return;
    Q_EMIT closeRequested(pressed);
}

void TReportTabBar::ReportTabMouseMove(QPoint pos, QPoint globalPos)
{
    const int index = tabAt(pos);
    // Moves within the same tab keep the same hint, so the tooltip is not re-shown on each move.
    if (index < 0 || tabText(index) == toolTip())
        return;
    setToolTip(tabText(index));
    QToolTip::showText(globalPos, toolTip(), this);
}

void TReportTabBar::mousePressEvent(QMouseEvent *e)
{
    // The press is recorded before the base class reacts, for example by switching the current
    // tab.
    ReportTabMouseDown(e->button(), e->modifiers(), e->position().toPoint());
    QTabBar::mousePressEvent(e);
}

void TReportTabBar::mouseReleaseEvent(QMouseEvent *e)
{
    // The base release runs first; closeRequested may then delete a page, and released always
    // follows.
    QTabBar::mouseReleaseEvent(e);
    ReportTabMouseUp(e->position().toPoint());
    Q_EMIT released();
}

void TReportTabBar::mouseMoveEvent(QMouseEvent *e)
{
    QTabBar::mouseMoveEvent(e);
    ReportTabMouseMove(e->position().toPoint(), e->globalPosition().toPoint());
}

void TReportTabBar::leaveEvent(QEvent *e)
{
    // Clearing the hint on leave makes the next entry show it again, even over the same tab.
    setToolTip(QString());
    QTabBar::leaveEvent(e);
}

TReportPageControl::TReportPageControl(QWidget *parent) : QTabWidget(parent)
{
    fBar = new TReportTabBar(this);
    fBar->setObjectName(u"pcTabs"_s);
    // Qt expects the tab bar to be set before any tab is added.
    setTabBar(fBar);
    setTabPosition(QTabWidget::North);
    setUsesScrollButtons(true);
    connect(fBar, &TReportTabBar::closeRequested, this, &TReportPageControl::CloseReportTab);
    connect(fBar, &TReportTabBar::released, this, &TReportPageControl::released);
}

TReportTab *TReportPageControl::AddReportTab(const QString &caption, const QStringList &lines,
                                             int tag)
{
    auto *tab = new TReportTab(this);
    tab->SetTag(tag);
    tab->Text()->SetLines(lines);
    setCurrentIndex(addTab(tab, caption));
    return tab;
}

TReportTab *TReportPageControl::ActiveTab() const
{
    return qobject_cast<TReportTab *>(currentWidget());
}

TReportTab *TReportPageControl::Tab(int index) const
{
    return qobject_cast<TReportTab *>(widget(index));
}

TReportTab *TReportPageControl::TargetTab(bool newTab, const QString &caption)
{
    // With no tab, a new one is created even when newTab is false. Otherwise the active tab is
    // only renamed and returned.
    if (newTab || count() == 0)
        return AddReportTab(caption);
    TReportTab *tab = ActiveTab();
    setTabText(currentIndex(), caption);
    return tab;
}

void TReportPageControl::CloseReportTab(int index)
{
    if (index < 0 || index >= count())
        return;
    setUpdatesEnabled(false);
    // The guard turns repainting back on however the method exits.
    const auto redraw = qScopeGuard([this] { setUpdatesEnabled(true); });
    // Taken before removal. With 3 tabs, closing index 2 activates 1, while closing index 0
    // activates the old second tab, now index 0.
    const bool wasLast = index == count() - 1;
    QWidget *page = widget(index);
    removeTab(index);
    // removeTab does not free the page widget, so it is deleted here with its text.
    delete page;
    if (count() > 0)
        setCurrentIndex(wasLast ? index - 1 : index);
}

void TReportPageControl::PrintActiveTab(TfrmPrintPreview &preview,
                                        const std::function<void(int)> &progress)
{
    const TReportTab *tab = ActiveTab();
    if (!tab)
        return;
    preview.PreviewReport(tab->Text()->Lines(), tab->BlockMode(), progress);
}
