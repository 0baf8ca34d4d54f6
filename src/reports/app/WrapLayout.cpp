/*
 * Lays out items left to right in rows, starting a new row when the next item's minimum width
 * would not fit. DoLayout serves both measuring (heightForWidth) and placing (setGeometry): it
 * splits the visible items into rows, has RowWidths share each row's width, and takes the tallest
 * item as the row height. Each entry pairs a layout item, owned by the layout until takeAt hands
 * it back, with its stretch. The row count is recorded only when items are actually placed.
 */
#include "reports/app/WrapLayout.h"

#include <algorithm>

#include <QStyle>
#include <QWidget>

namespace {

// Widths of one row's items in avail pixels (gaps taken off already).
QList<int> RowWidths(const QList<QSize> &mins, const QList<QSize> &hints, const QList<int> &stretches,
                     const QList<int> &maxWidths, int avail)
{
    QList<int> widths;
    int sumMin = 0;
    int sumHint = 0;
    for (qsizetype i = 0; i < mins.size(); ++i) {
        sumMin += mins[i].width();
        sumHint += hints[i].width();
    }
    if (sumHint > avail) {
        // Short of space: every item gives up the same share of what it has above its minimum.
        const int room = std::max(0, avail - sumMin);
        const int give = sumHint - sumMin;
        for (qsizetype i = 0; i < mins.size(); ++i) {
            const int above = hints[i].width() - mins[i].width();
            // Example: minimums 50 and 30, hints 100 and 50, avail 100: room 20, give 70, so
            // widths 50+50*20/70=64 and 30+20*20/70=35; the integer division can leave a pixel or
            // so unused at the right.
            widths << mins[i].width() + (give > 0 ? int(qint64(above) * room / give) : 0);
        }
        return widths;
    }
    int totalStretch = 0;
    for (int s : stretches)
        totalStretch += s;
    const int extra = avail - sumHint;
    for (qsizetype i = 0; i < hints.size(); ++i) {
        // Example: 60 pixels extra and stretches 1 and 2 give 20 and 40 more; an item at its
        // maximum width is capped, and the part it cannot take is not passed on, so it stays at
        // the right end.
        const int more = totalStretch > 0 ? int(qint64(extra) * stretches[i] / totalStretch) : 0;
        widths << std::min(hints[i].width() + more, maxWidths[i]);
    }
    return widths;
}

} // namespace

TWrapLayout::TWrapLayout(QWidget *parent) : QLayout(parent) {}

// Deleting a QWidgetItem does not delete its widget, which stays with the parent widget.
TWrapLayout::~TWrapLayout()
{
    for (const TEntry &e : std::as_const(fEntries))
        delete e.Item;
}

void TWrapLayout::addWidget(QWidget *w, int stretch, Qt::Alignment alignment)
{
    addChildWidget(w);
    auto *item = new QWidgetItem(w);
    item->setAlignment(alignment);
    fEntries.append({item, stretch});
    invalidate();
}

void TWrapLayout::addLayout(QLayout *layout, int stretch)
{
    addChildLayout(layout);
    // A QLayout is itself a QLayoutItem, so the child layout is stored directly as the entry's
    // item.
    fEntries.append({layout, stretch});
    invalidate();
}

void TWrapLayout::addStretch(int stretch)
{
    // The spacer's minimum is 0, so it takes space only from its stretch share once the hints fit.
    fEntries.append({new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum), stretch});
    invalidate();
}

void TWrapLayout::addItem(QLayoutItem *item)
{
    // Items added through the generic QLayout path always get stretch 0.
    fEntries.append({item, 0});
    invalidate();
}

int TWrapLayout::count() const
{
    return int(fEntries.size());
}

QLayoutItem *TWrapLayout::itemAt(int index) const
{
    return index >= 0 && index < fEntries.size() ? fEntries.at(index).Item : nullptr;
}

QLayoutItem *TWrapLayout::takeAt(int index)
{
    if (index < 0 || index >= fEntries.size())
        return nullptr;
    // Ownership of the item passes to the caller, so the destructor no longer deletes it.
    QLayoutItem *item = fEntries.takeAt(index).Item;
    invalidate();
    return item;
}

Qt::Orientations TWrapLayout::expandingDirections() const
{
    const bool stretches = std::any_of(fEntries.begin(), fEntries.end(), [](const TEntry &e) { return e.Stretch > 0; });
    // The layout reports horizontal growth only while at least one entry has a positive stretch.
    return stretches ? Qt::Horizontal : Qt::Orientations();
}

bool TWrapLayout::hasHeightForWidth() const
{
    return true;
}

int TWrapLayout::heightForWidth(int width) const
{
    // Measuring only: apply is false, so nothing moves and fRows keeps its value.
    return DoLayout(QRect(0, 0, width, 0), false);
}

// The largest single minimum, not a sum, because any item can end up alone on its own row.
QSize TWrapLayout::minimumSize() const
{
    QSize size;
    for (const TEntry &e : fEntries) {
        if (!e.Item->isEmpty())
            size = size.expandedTo(e.Item->minimumSize());
    }
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize TWrapLayout::sizeHint() const
{
    int width = 0;
    int height = 0;
    bool first = true;
    for (const TEntry &e : fEntries) {
        if (e.Item->isEmpty())
            continue;
        const QSize hint = e.Item->sizeHint();
        // The hint is everything on one row; spacers get no gap before them, the same rule
        // DoLayout uses.
        width += hint.width() + (first || e.Item->spacerItem() ? 0 : Gap());
        height = std::max(height, hint.height());
        first = false;
    }
    const QMargins m = contentsMargins();
    return {width + m.left() + m.right(), height + m.top() + m.bottom()};
}

void TWrapLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    DoLayout(rect, true);
}

int TWrapLayout::Gap() const
{
    // A negative spacing means unset: the style's horizontal layout spacing is used, or 0 without
    // a parent widget.
    if (spacing() >= 0)
        return spacing();
    const QWidget *parent = parentWidget();
    return parent ? parent->style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing, nullptr, parent) : 0;
}

int TWrapLayout::DoLayout(const QRect &rect, bool apply) const
{
    const QRect inner = rect.marginsRemoved(contentsMargins());
    const int gap = Gap();
    QList<const TEntry *> visible;
    for (const TEntry &e : fEntries) {
        if (!e.Item->isEmpty())
            visible << &e;
    }

    int y = inner.top();
    int rows = 0;
    qsizetype next = 0;
    while (next < visible.size()) {
        // As many items as fit at their minimum widths; always at least one.
        QList<const TEntry *> row;
        int used = 0;
        for (; next < visible.size(); ++next) {
            const TEntry *e = visible[next];
            const int gapBefore = row.isEmpty() || e->Item->spacerItem() ? 0 : gap;
            const int need = gapBefore + e->Item->minimumSize().width();
            // The first item always goes into the row, even when it is wider than the row, so the
            // loop always advances.
            if (!row.isEmpty() && used + need > inner.width())
                break;
            used += need;
            row << e;
        }
        QList<QSize> mins;
        QList<QSize> hints;
        QList<int> stretches;
        QList<int> maxWidths;
        int gaps = 0;
        for (const TEntry *e : std::as_const(row)) {
            if (!mins.isEmpty() && !e->Item->spacerItem())
                gaps += gap;
            mins << e->Item->minimumSize();
            // Hints are raised to at least the minimum, so RowWidths never sees a negative
            // "above".
            hints << e->Item->sizeHint().expandedTo(e->Item->minimumSize());
            stretches << e->Stretch;
            maxWidths << e->Item->maximumSize().width();
        }
        // The row's gaps are taken off first, so RowWidths shares only the room left for the items
        // themselves.
        const QList<int> widths = RowWidths(mins, hints, stretches, maxWidths, inner.width() - gaps);
        int height = 0;
        for (qsizetype i = 0; i < row.size(); ++i) {
            const QLayoutItem *item = row[i]->Item;
            // Height-for-width items (nested wrap layouts, word-wrapped labels) are asked at the
            // width they actually got.
            height = std::max(height, item->hasHeightForWidth() ? item->heightForWidth(widths[i]) : hints[i].height());
        }
        if (apply) {
            int x = inner.left();
            for (qsizetype i = 0; i < row.size(); ++i) {
                if (i > 0 && !row[i]->Item->spacerItem())
                    x += gap;
                row[i]->Item->setGeometry(QRect(x, y, widths[i], height));
                x += widths[i];
            }
        }
        y += height + gap;
        ++rows;
    }
    // Each row added a gap below itself; the last one is taken back, so one row of height 30
    // measures 30.
    if (rows > 0)
        y -= gap;
    // An empty layout places no rows but still counts as 1, matching RowCount's promise.
    if (apply)
        fRows = std::max(rows, 1);
    return y - inner.top() + contentsMargins().top() + contentsMargins().bottom();
}
