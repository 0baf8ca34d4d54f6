/*
 * Checks how the wrapping layout places three widgets as the available width changes. Each case
 * asks heightForWidth for the height at a given width, applies that geometry, and then compares
 * the row count, the height and each widget's rectangle. The fixture gives every case the same
 * three boxes, and only the middle one has stretch 1. TBox returns a fixed size hint above its
 * minimum, so both the preferred and the minimum width affect the placement.
 */
#include <gtest/gtest.h>

#include <QWidget>

#include "reports/app/WrapLayout.h"

namespace {

constexpr int Gap = 10;
constexpr int ItemHeight = 30;

// A group with a preferred width above its minimum.
class TBox : public QWidget
{
public:
    TBox(int minWidth, int hintWidth, QWidget *parent) : QWidget(parent), fHint(hintWidth, ItemHeight)
    {
        setMinimumSize(minWidth, ItemHeight);
    }
    QSize sizeHint() const override { return fHint; }

private:
    QSize fHint;
};

struct TWrapCase
{
    int Width;
    int Rows;
    QList<QRect> Geometry;   // a, b, c
};

class WrapLayoutTest : public ::testing::TestWithParam<TWrapCase>
{
protected:
    WrapLayoutTest()
    {
        fLayout = new TWrapLayout(&fHost);
        fLayout->setContentsMargins(0, 0, 0, 0);
        fLayout->setSpacing(Gap);
        fA = new TBox(100, 150, &fHost);
        fB = new TBox(100, 200, &fHost);
        fC = new TBox(50, 50, &fHost);
        fLayout->addWidget(fA);
        // Only B has stretch, so only B grows past its hint when there is spare room. With 600
        // pixels and hints summing to 150 + 10 + 200 + 10 + 50 = 420, B gets all 180 spare pixels
        // and becomes 380 wide.
        fLayout->addWidget(fB, 1);
        fLayout->addWidget(fC);
    }

    QWidget fHost;
    TWrapLayout *fLayout;
    TBox *fA;
    TBox *fB;
    TBox *fC;
};

} // namespace

// Like a horizontal box while the items fit at least at their minimum widths: extra space to the
// stretching item, shortage taken from what each has above its minimum; past that, new rows.
TEST_P(WrapLayoutTest, PlacesItemsInRowsByTheWidth)
{
    const TWrapCase &c = GetParam();
    const int height = fLayout->heightForWidth(c.Width);
    fLayout->setGeometry(QRect(0, 0, c.Width, height));
    EXPECT_EQ(fLayout->RowCount(), c.Rows);
    // Rows are ItemHeight tall and separated by Gap, so three rows need 3 · 30 + 2 · 10 = 110.
    EXPECT_EQ(height, c.Rows * ItemHeight + (c.Rows - 1) * Gap);
    EXPECT_EQ(fA->geometry(), c.Geometry.at(0));
    EXPECT_EQ(fB->geometry(), c.Geometry.at(1));
    EXPECT_EQ(fC->geometry(), c.Geometry.at(2));
}

// At 350 the 70-pixel shortage is taken from A, which has 50 above its minimum, and from B, which
// has 100 above, in that proportion. That gives widths of 126 and 153 and leaves the last pixel
// unused. At 220 the sum of the minimums, 100 + 10 + 100 + 10 + 50 = 270, is too wide, so C moves
// to a second row at y 40. At 90 not even A fits, so each item sits alone on its own row at its
// minimum width, which is wider than the layout.
INSTANTIATE_TEST_SUITE_P(
    Widths, WrapLayoutTest,
    ::testing::Values(
        TWrapCase{600, 1, {QRect(0, 0, 150, 30), QRect(160, 0, 380, 30), QRect(550, 0, 50, 30)}},
        TWrapCase{420, 1, {QRect(0, 0, 150, 30), QRect(160, 0, 200, 30), QRect(370, 0, 50, 30)}},
        TWrapCase{350, 1, {QRect(0, 0, 126, 30), QRect(136, 0, 153, 30), QRect(299, 0, 50, 30)}},
        TWrapCase{220, 2, {QRect(0, 0, 103, 30), QRect(113, 0, 106, 30), QRect(0, 40, 50, 30)}},
        TWrapCase{90, 3, {QRect(0, 0, 100, 30), QRect(0, 40, 100, 30), QRect(0, 80, 50, 30)}}));

TEST_F(WrapLayoutTest, HiddenItemsTakeNoPlaceAndMinimumIsTheWidestItem)
{
    fB->hide();
    // The cached sizes are dropped so that the queries below see B as hidden.
    fLayout->invalidate();
    EXPECT_EQ(fLayout->minimumSize(), QSize(100, ItemHeight));
    EXPECT_EQ(fLayout->sizeHint(), QSize(150 + Gap + 50, ItemHeight));
    fLayout->setGeometry(QRect(0, 0, 300, ItemHeight));
    EXPECT_EQ(fLayout->RowCount(), 1);
    // No visible item stretches, so the 90 spare pixels go to no one and C sits directly after A
    // at 150 + 10.
    EXPECT_EQ(fC->geometry(), QRect(160, 0, 50, 30));
}
