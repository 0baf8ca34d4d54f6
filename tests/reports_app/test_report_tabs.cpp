/*
 * Tests the report tab control: closing a tab with a left click on the close glyph at its right
 * end, the press and release rules for that, the close zone's size, how the glyph is drawn,
 * tooltips with the full caption, the focus frame, Ctrl+A, how TargetTab reuses tabs, and printing
 * the active tab in block or line mode. The fixture shows a TReportPageControl of 900 by 300. Its
 * helpers add numbered tabs, find a point on a tab's glyph and list the captions in tab order.
 */
#include <gtest/gtest.h>

#include "QtPrint.h"

#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "reports/app/AppResources.h"
#include "reports/app/PrintPreview.h"
#include "reports/app/PrintPreviewFrm.h"
#include "reports/app/ReportTabs.h"

using namespace Qt::Literals::StringLiterals;

namespace {

class ReportTabsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fPc.resize(900, 300);
        fPc.show();
    }

    // This adds the tabs "Raport 1" to "Raport n", each holding a single line.
    void AddTabs(int n)
    {
        for (int i = 1; i <= n; ++i)
            fPc.AddReportTab(u"Raport %1"_s.arg(i), {u"linia %1"_s.arg(i)});
    }

    TReportTabBar *Bar() const { return fPc.Bar(); }

    // A point on the close glyph of a tab.
    QPoint Glyph(int index) const
    {
        // The point is 12 px left of the tab's right edge at mid-height, so it falls inside the
        // close zone checked below.
        const QRect r = Bar()->tabRect(index);
        return QPoint(r.x() + r.width() - 12, r.center().y());
    }

    QStringList Captions() const
    {
        QStringList captions;
        for (int i = 0; i < fPc.count(); ++i)
            captions << fPc.tabText(i);
        return captions;
    }

    TReportPageControl fPc;
};

// One close scenario: how many tabs to add, which index gets the click, the captions that must
// remain, and the current index expected afterwards (-1 when no tab is left).
struct TCloseCase
{
    int Tabs;
    int Close;
    QStringList Remaining;
    int Active;
};

class ReportTabsClose : public ReportTabsTest, public ::testing::WithParamInterface<TCloseCase> {};

TEST_P(ReportTabsClose, ClickOnTheGlyphClosesTheTabAndActivatesItsNeighbour)
{
    AddTabs(GetParam().Tabs);
    // The released signal must fire exactly once per close, and PressedTab must be cleared to -1
    // afterwards.
    QSignalSpy released(&fPc, &TReportPageControl::released);
    QTest::mouseClick(Bar(), Qt::LeftButton, Qt::NoModifier, Glyph(GetParam().Close));
    EXPECT_EQ(Captions(), GetParam().Remaining);
    EXPECT_EQ(fPc.currentIndex(), GetParam().Active);
    EXPECT_EQ(released.count(), 1);
    EXPECT_EQ(Bar()->PressedTab(), -1);
}

// Closing the last of three activates the new last tab (1). Closing the first activates index 0,
// now "Raport 2". Closing the middle one activates index 1, its right neighbour "Raport 3".
// Closing the only tab leaves none.
INSTANTIATE_TEST_SUITE_P(
    Table, ReportTabsClose,
    ::testing::Values(TCloseCase{1, 0, {}, -1},
                      TCloseCase{3, 2, {u"Raport 1"_s, u"Raport 2"_s}, 1},
                      TCloseCase{3, 0, {u"Raport 2"_s, u"Raport 3"_s}, 0},
                      TCloseCase{3, 1, {u"Raport 1"_s, u"Raport 3"_s}, 1}));

TEST_F(ReportTabsTest, OnlyAPressAndAReleaseOnTheSameGlyphWithTheLeftButtonClose)
{
    AddTabs(3);
    const QStringList all = Captions();

    // A press on a glyph is remembered as PressedTab. A release over another tab's glyph closes
    // nothing and clears that memory.
    QTest::mousePress(Bar(), Qt::LeftButton, Qt::NoModifier, Glyph(0));
    EXPECT_EQ(Bar()->PressedTab(), 0);
    QTest::mouseRelease(Bar(), Qt::LeftButton, Qt::NoModifier, Glyph(1));
    EXPECT_EQ(Captions(), all) << "press on one glyph, release on another";
    EXPECT_EQ(Bar()->PressedTab(), -1);

    QTest::mouseClick(Bar(), Qt::RightButton, Qt::NoModifier, Glyph(1));
    EXPECT_EQ(Captions(), all) << "right button";

    QTest::mouseClick(Bar(), Qt::LeftButton, Qt::ShiftModifier, Glyph(1));
    EXPECT_EQ(Captions(), all) << "with a modifier key";

    // A press beside the glyph forgets an earlier press on it.
    QTest::mousePress(Bar(), Qt::LeftButton, Qt::NoModifier, Glyph(2));
    // The second press lands 60 px left of the tab's centre, outside the zone, so the release on
    // the glyph no longer closes the tab.
    QTest::mousePress(Bar(), Qt::LeftButton, Qt::NoModifier, Bar()->tabRect(2).center() - QPoint(60, 0));
    QTest::mouseRelease(Bar(), Qt::LeftButton, Qt::NoModifier, Glyph(2));
    EXPECT_EQ(Captions(), all) << "press outside the close zone";
}

TEST_F(ReportTabsTest, ClickOnTheCaptionOnlySelectsTheTab)
{
    AddTabs(3);
    // A click 50 px left of the centre only selects the first tab, and all three tabs remain.
    QTest::mouseClick(Bar(), Qt::LeftButton, Qt::NoModifier, Bar()->tabRect(0).center() - QPoint(50, 0));
    EXPECT_EQ(fPc.count(), 3);
    EXPECT_EQ(fPc.currentIndex(), 0);
}

TEST_F(ReportTabsTest, CloseZoneIsTheLastTwentyFivePixelsOfATab)
{
    AddTabs(1);
    const QRect r = Bar()->tabRect(0);
    const int right = r.x() + r.width();
    EXPECT_EQ(r.size(), QSize(TReportTabBar::TabWidth, TReportTabBar::TabHeight));
    // A point 24 px left of the right edge counts as inside the zone, and one 25 px left counts as
    // outside.
    EXPECT_TRUE(Bar()->InCloseZone(0, QPoint(right - 24, r.center().y())));
    EXPECT_FALSE(Bar()->InCloseZone(0, QPoint(right - 25, r.center().y())));
}

TEST_F(ReportTabsTest, GlyphIsDrawnInsideTheCloseZoneOfActiveAndOtherTabs)
{
    // The shared glyph image is 14 by 14.
    const QImage &glyph = TabCloseGlyph();
    ASSERT_EQ(glyph.size(), QSize(14, 14));
    AddTabs(1);
    for (bool active : {true, false}) {
        // The tab is painted at the origin of an off-screen white image, so the pixel coordinates
        // match the rect.
        const QRect r(0, 0, TReportTabBar::TabWidth, TReportTabBar::TabHeight);
        QImage image(r.size(), QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        Bar()->DrawReportTab(p, 0, r, active);
        p.end();
        // The glyph's centre: right - 14 - gap + 7, top + offset + 7.
        const QPoint centre = active ? QPoint(200 - 14 - 8 + 7, 6 + 7) : QPoint(200 - 14 - 4 + 7, 4 + 7);
        // Worked numbers: for the active tab the centre is (185, 13), for an inactive one (189,
        // 11). Shifted to the tab's real position, both must lie in the close zone.
        EXPECT_TRUE(Bar()->InCloseZone(0, centre + Bar()->tabRect(0).topLeft()));
        // 4 px left of the centre is expected to be red: high red, low green.
        const QColor c = image.pixelColor(centre - QPoint(4, 0));   // beside the cross: red
        EXPECT_GT(c.red(), 150) << active;
        EXPECT_LT(c.green(), 100) << active;
    }
}

TEST_F(ReportTabsTest, HintShowsTheFullCaptionOfTheTabUnderTheMouse)
{
    // A long caption is used to check that the tooltip carries the whole text, not a shortened
    // one.
    const QString long_ = u"Raport okresowy ABC 12345678 [001]: 01-03-2024 - 31-03-2024"_s;
    fPc.AddReportTab(long_);
    fPc.AddReportTab(u"Krótki"_s);
    QTest::mouseMove(Bar(), Bar()->tabRect(0).center());
    EXPECT_EQ(Bar()->toolTip(), long_);
    QTest::mouseMove(Bar(), Bar()->tabRect(1).center());
    EXPECT_EQ(Bar()->toolTip(), u"Krótki"_s);
    // A Leave event clears the tooltip.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(Bar(), &leave);
    EXPECT_TRUE(Bar()->toolTip().isEmpty());
}

TEST_F(ReportTabsTest, StripShowsWhenItHasTheFocus)
{
    AddTabs(2);
    fPc.activateWindow();
    // The window must really be active before focus changes have an effect on painting.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&fPc));
    fPc.ActiveTab()->Text()->setFocus();
    // This is the bar's look while the memo, not the bar, holds the focus.
    const QImage without = Bar()->grab().toImage();
    // As a Tab press moves it: the frame shows keyboard focus, not a click.
    fPc.window()->setAttribute(Qt::WA_KeyboardFocusChange);
    Bar()->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(Bar()->hasFocus());
    EXPECT_NE(Bar()->grab().toImage(), without);
}

TEST_F(ReportTabsTest, CtrlASelectsTheWholeText)
{
    // The tab is created with three lines of text.
    TReportTab *tab = fPc.AddReportTab(u"R"_s, {u"pierwsza"_s, u"druga"_s, u"trzecia"_s});
    TReportMemo *text = tab->Text();
    text->setFocus();
    QTest::keyClick(text, Qt::Key_A, Qt::ControlModifier);
    // QTextCursor::selectedText separates the blocks with U+2029, so this is all three lines
    // selected.
    EXPECT_EQ(text->textCursor().selectedText(), u"pierwsza\u2029druga\u2029trzecia"_s);
    // Selecting leaves the tab's lines unchanged.
    EXPECT_EQ(tab->Text()->Lines(), (QStringList{u"pierwsza"_s, u"druga"_s, u"trzecia"_s}));
}

TEST_F(ReportTabsTest, TargetTabReusesTheActiveTabUnlessANewOneIsAsked)
{
    // With no tabs, TargetTab(false) creates one. A second call with false reuses the active tab
    // and only sets its caption to "B". Passing true creates a new tab and makes it active.
    TReportTab *first = fPc.TargetTab(false, u"A"_s);
    EXPECT_EQ(fPc.count(), 1);
    EXPECT_EQ(fPc.TargetTab(false, u"B"_s), first);
    EXPECT_EQ(Captions(), QStringList{u"B"_s});
    TReportTab *second = fPc.TargetTab(true, u"C"_s);
    EXPECT_NE(second, first);
    EXPECT_EQ(fPc.ActiveTab(), second);
}

TEST_F(ReportTabsTest, PrintActiveTabLaysItOutInTheModeOfItsTag)
{
    TfrmPrintPreview preview;
    for (int tag : {TagBlockMode, TagLineMode}) {
        fPc.AddReportTab(u"R"_s, {u"ABC\tx"_s, u"dalej"_s}, tag);
        // A zero-delay timer rejects the preview as soon as the event loop runs, so PrintActiveTab
        // is not left waiting on the user.
        QTimer::singleShot(0, &preview, &QDialog::reject);
        fPc.PrintActiveTab(preview);
        const TReportPage &page = preview.Preview()->Document().Pages.at(0);
        ASSERT_FALSE(page.empty());
        // The first item of page one holds only the text before the tab in block mode, and the
        // whole line in line mode.
        EXPECT_EQ(page.front().Text, tag == TagBlockMode ? u"ABC"_s : u"ABC\tx"_s);
    }
}

} // namespace
