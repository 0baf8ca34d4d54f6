#pragma once

#include <QLayout>
#include <QList>

// A row of groups that wraps onto further rows when the width runs out, so a screen's criteria
// stay on screen on a small display. As long as every item fits (at least at its minimum width)
// it behaves like a horizontal box: items take their preferred widths, shrink toward their
// minimums when space is short, and the space left over goes to the items with a stretch
// (addStretch puts it at that place); otherwise it stays at the right end.
class TWrapLayout : public QLayout
{
    Q_OBJECT

public:
    explicit TWrapLayout(QWidget *parent = nullptr);
    ~TWrapLayout() override;

    void addWidget(QWidget *w, int stretch = 0, Qt::Alignment alignment = {});
    void addLayout(QLayout *layout, int stretch = 0);
    void addStretch(int stretch);

    // Rows the items fill at the layout's current width (1 when empty).
    int RowCount() const { return fRows; }

    void addItem(QLayoutItem *item) override;
    int count() const override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect &rect) override;

private:
    struct TEntry
    {
        QLayoutItem *Item;
        int Stretch;
    };

    // Places the items in rect (or only measures, when apply is false); returns the height used.
    int DoLayout(const QRect &rect, bool apply) const;
    int Gap() const;

    QList<TEntry> fEntries;
    mutable int fRows = 1;
};
