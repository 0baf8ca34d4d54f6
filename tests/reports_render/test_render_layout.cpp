#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <stdexcept>

#include "reports/render/RenderReportPages.h"
#include "reports/render/ReportDocument.h"

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int CharWidth = 127;
// A step that divides the frame height, so the last line of a column ends on its bottom edge.
constexpr int FontHeight = 262;
// The vertical distance from one line to the next.
constexpr int Step = FontHeight + LineStepExtra;
constexpr int ColumnWidth = ReportColumns * CharWidth;
constexpr int FrameBottom = 28200;
// Integer division; the block tests rely on a column taking a 100-line block but not 110 lines,
// and not 150.
constexpr int LinesPerColumn = (FrameBottom - FrameTop) / Step;
// Column 2 starts one column width and one gap right of FrameLeft; column 3 one more step on.
constexpr int Column2 = FrameLeft + ColumnWidth + ColumnGap;
constexpr int Column3 = Column2 + ColumnWidth + ColumnGap;

// Round metrics, so that positions can be stated exactly.
class TFixedCanvas : public TRecordingCanvas
{
public:
    // Every character counts CharWidth whatever its glyph, so a text's width is its length times
    // 127.
    int TextWidth(const QString &text) const override { return int(text.size()) * CharWidth; }
    int TextHeight(const QString &) const override { return FontHeight; }
    int BeginCount = 0;
    int EndCount = 0;
    // Counting the calls shows the document is begun and ended exactly once, also when layout
    // throws.
    void BeginDoc() override { ++BeginCount; TRecordingCanvas::BeginDoc(); }
    void EndDoc() override { ++EndCount; TRecordingCanvas::EndDoc(); }
};

bool IsFooter(const TTextRun &run)
{
    // Footers sit FooterGap below the frame; the lowest body line is at FrameBottom - Step, so no
    // body line matches.
    return run.Y == FrameBottom + FooterGap;
}

QStringList Footers(const TReportDocument &doc)
{
    QStringList footers;
    for (const TReportPage &page : doc.Pages)
        for (const TTextRun &run : page)
            if (IsFooter(run))
                footers << run.Text;
    return footers;
}

// Where the line with this text was drawn: page index and the run.
struct TPlace
{
    int Page = -1;
    int X = -1;
    int Y = -1;
    bool operator==(const TPlace &) const = default;
};

// Lets gtest print a TPlace in failure messages.
void PrintTo(const TPlace &p, std::ostream *os)
{
    *os << "page " << p.Page << " at (" << p.X << ", " << p.Y << ")";
}

// The first non-footer run with exactly this text, in page order; none gives all -1, which equals
// no real place.
TPlace Find(const TReportDocument &doc, const QString &text)
{
    for (size_t p = 0; p < doc.Pages.size(); ++p)
        for (const TTextRun &run : doc.Pages[p])
            if (run.Text == text && !IsFooter(run))
                return TPlace{int(p), run.X, run.Y};
    return {};
}

// A print block: a head line with its TAB mark, then n - 1 more lines, named prefix0 .. prefix(n-1).
QStringList Block(const QString &prefix, int n)
{
    QStringList lines;
    for (int i = 0; i < n; ++i)
        lines << (i == 0 ? prefix + u"0\tmark"_s : prefix + QString::number(i));
    return lines;
}

QStringList Lines(int n)
{
    QStringList lines;
    for (int i = 0; i < n; ++i)
        lines << u"line %1"_s.arg(i);
    return lines;
}

TEST(RenderReportPages, EmptyListGivesOnePageHoldingOnlyTheCentredFooter)
{
    // In both modes an empty list still makes one page with its footer and begins and ends the
    // document once.
    for (bool blockMode : {false, true}) {
        TFixedCanvas canvas;
        RenderReportPages(canvas, {}, blockMode);
        const TReportDocument &doc = canvas.Document();
        ASSERT_EQ(doc.Pages.size(), 1u);
        ASSERT_EQ(doc.Pages[0].size(), 1u);
        const TTextRun &footer = doc.Pages[0][0];
        EXPECT_EQ(footer.Text, u"Strona 1 z 1"_s);
        // Centred in a 17800-wide frame: "Strona 1 z 1" is 12 × 127 = 1524 wide, so it starts
        // (17800 - 1524) / 2 = 8138 past FrameLeft.
        EXPECT_EQ(footer.X, FrameLeft + (17800 - 12 * CharWidth) / 2);
        EXPECT_EQ(footer.Y, FrameBottom + FooterGap);
        EXPECT_EQ(canvas.BeginCount, 1);
        EXPECT_EQ(canvas.EndCount, 1);
        EXPECT_EQ(canvas.TotalPages(), 1);
    }
}

struct TLineModeCase
{
    int Lines;
    QStringList Footers;
};

class LineModePages : public ::testing::TestWithParam<TLineModeCase> {};

TEST_P(LineModePages, BreakWhenTheNextLineWouldPassTheFrameBottom)
{
    TFixedCanvas canvas;
    // Exactly LinesPerColumn lines fit one page; one more line starts page 2, at its top left.
    RenderReportPages(canvas, Lines(GetParam().Lines), false);
    const TReportDocument &doc = canvas.Document();
    EXPECT_EQ(Footers(doc), GetParam().Footers);
    // The last line that fits ends exactly on the frame's bottom edge.
    EXPECT_EQ(Find(doc, u"line %1"_s.arg(LinesPerColumn - 1)),
              (TPlace{0, FrameLeft, FrameBottom - Step}));
    if (GetParam().Lines > LinesPerColumn) {
        EXPECT_EQ(Find(doc, u"line %1"_s.arg(LinesPerColumn)), (TPlace{1, FrameLeft, FrameTop}));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, LineModePages,
    ::testing::Values(TLineModeCase{LinesPerColumn, {u"Strona 1 z 1"_s}},
                      TLineModeCase{LinesPerColumn + 1, {u"Strona 1 z 2"_s, u"Strona 2 z 2"_s}},
                      TLineModeCase{3 * LinesPerColumn,
                                    {u"Strona 1 z 3"_s, u"Strona 2 z 3"_s, u"Strona 3 z 3"_s}}));

TEST(RenderReportPages, BlockModeCutsTheHeadLineAtItsTabAndLineModeKeepsIt)
{
    // Block mode draws the head line only up to its TAB; line mode draws it whole, TAB included.
    const QStringList lines{u"ABC\tx"_s, u"second"_s};
    TFixedCanvas block;
    RenderReportPages(block, lines, true);
    EXPECT_EQ(Find(block.Document(), u"ABC"_s), (TPlace{0, FrameLeft, FrameTop}));
    EXPECT_EQ(Find(block.Document(), u"second"_s), (TPlace{0, FrameLeft, FrameTop + Step}));

    TFixedCanvas line;
    RenderReportPages(line, lines, false);
    EXPECT_EQ(Find(line.Document(), u"ABC\tx"_s), (TPlace{0, FrameLeft, FrameTop}));
}

TEST(RenderReportPages, BlockThatDoesNotFitMovesWholeToTheNextColumn)
{
    TFixedCanvas canvas;
    // Column 1 holds the 100-line a-block; the 10-line b-block does not fit below it and moves
    // whole to column 2 instead of splitting.
    RenderReportPages(canvas, Block(u"a"_s, 100) + Block(u"b"_s, 10), true);
    EXPECT_EQ(Find(canvas.Document(), u"b0"_s), (TPlace{0, Column2, FrameTop}));
    EXPECT_EQ(Find(canvas.Document(), u"b9"_s), (TPlace{0, Column2, FrameTop + 9 * Step}));
    EXPECT_EQ(Footers(canvas.Document()), QStringList{u"Strona 1 z 1"_s});
}

TEST(RenderReportPages, BlockPastTheLastColumnStartsANewPage)
{
    TFixedCanvas canvas;
    // Three 100-line blocks fill page 1's three columns, so d begins page 2.
    RenderReportPages(canvas, Block(u"a"_s, 100) + Block(u"b"_s, 100) + Block(u"c"_s, 100)
                                  + Block(u"d"_s, 10),
                      true);
    const TReportDocument &doc = canvas.Document();
    EXPECT_EQ(Find(doc, u"c0"_s), (TPlace{0, Column3, FrameTop}));
    EXPECT_EQ(Find(doc, u"d0"_s), (TPlace{1, FrameLeft, FrameTop}));
    EXPECT_EQ(Footers(doc), (QStringList{u"Strona 1 z 2"_s, u"Strona 2 z 2"_s}));
}

TEST(RenderReportPages, BlockTallerThanAColumnStartsAFreshColumnAndFlowsOn)
{
    TFixedCanvas canvas;
    // a takes column 1; t, taller than any column, starts a fresh column 2 and runs on into column
    // 3, where z fits below t's last 150 - LinesPerColumn lines.
    RenderReportPages(canvas, Block(u"a"_s, 3) + Block(u"t"_s, 150) + Block(u"z"_s, 2), true);
    const TReportDocument &doc = canvas.Document();
    EXPECT_EQ(Find(doc, u"t0"_s), (TPlace{0, Column2, FrameTop}));
    EXPECT_EQ(Find(doc, u"t%1"_s.arg(LinesPerColumn - 1)), (TPlace{0, Column2, FrameBottom - Step}));
    EXPECT_EQ(Find(doc, u"t%1"_s.arg(LinesPerColumn)), (TPlace{0, Column3, FrameTop}));
    // The next block still fits below the tail of the tall one.
    EXPECT_EQ(Find(doc, u"z0"_s), (TPlace{0, Column3, FrameTop + (150 - LinesPerColumn) * Step}));
}

TEST(RenderReportPages, BlockTallerThanAColumnStaysInAnEmptyColumn)
{
    TFixedCanvas canvas;
    // In an empty column a tall block starts where it is rather than moving on first.
    RenderReportPages(canvas, Block(u"t"_s, 150), true);
    EXPECT_EQ(Find(canvas.Document(), u"t0"_s), (TPlace{0, FrameLeft, FrameTop}));
    EXPECT_EQ(Find(canvas.Document(), u"t%1"_s.arg(LinesPerColumn)), (TPlace{0, Column2, FrameTop}));
}

TEST(RenderReportPages, TallBlockEndingAtTheFootOfThePageLeavesNoEmptyPage)
{
    TFixedCanvas canvas;
    // A block filling all three columns ends at the page's foot without opening an empty second
    // page; one more block does start page 2.
    RenderReportPages(canvas, Block(u"t"_s, 3 * LinesPerColumn), true);
    EXPECT_EQ(Footers(canvas.Document()), QStringList{u"Strona 1 z 1"_s});

    TFixedCanvas more;
    RenderReportPages(more, Block(u"t"_s, 3 * LinesPerColumn) + Block(u"n"_s, 1), true);
    EXPECT_EQ(Find(more.Document(), u"n0"_s), (TPlace{1, FrameLeft, FrameTop}));
    EXPECT_EQ(Footers(more.Document()), (QStringList{u"Strona 1 z 2"_s, u"Strona 2 z 2"_s}));
}

TEST(RenderReportPages, ProgressRunsOverBothPassesUpToTwiceTheLineCount)
{
    // 5 + 200 + 7 = 212 lines, so n is 212.
    const QStringList lines = Block(u"a"_s, 5) + Block(u"b"_s, 200) + Block(u"c"_s, 7);
    const int n = int(lines.size());
    for (bool blockMode : {false, true}) {
        std::vector<int> positions;
        TFixedCanvas canvas;
        // Positions 0 to n - 1 belong to the layout pass, n to 2n - 1 to the drawing pass.
        RenderReportPages(canvas, lines, blockMode, [&](int pos) { positions.push_back(pos); });
        ASSERT_FALSE(positions.empty());
        EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end())) << blockMode;
        // Block mode reports first after the 5-line block, at 5; line mode reports from 0.
        EXPECT_EQ(positions.front(), blockMode ? 5 : 0);   // pass 0 reports after each short block
        // The last position is 2 × 212 - 1 = 423.
        EXPECT_EQ(positions.back(), 2 * n - 1);
        // The drawing pass reports every line.
        const std::set<int> seen(positions.begin(), positions.end());
        for (int p = n; p < 2 * n; ++p)
            ASSERT_TRUE(seen.count(p)) << p;
    }
}

TEST(RenderReportPages, ErrorDuringLayoutStillEndsTheDocumentAndKeepsItsPages)
{
    TFixedCanvas canvas;
    const QStringList lines = Lines(3 * LinesPerColumn);
    const int stopAt = int(lines.size()) + LinesPerColumn + 5;   // on the second page of pass 1
    EXPECT_THROW(RenderReportPages(canvas, lines, false,
                                   [stopAt](int pos) {
                                       if (pos == stopAt)
                                           throw std::runtime_error("stop");
                                   }),
                 std::runtime_error);
    // The document is still ended once and drawing stops, and the two pages begun before the throw
    // stay.
    EXPECT_EQ(canvas.EndCount, 1);
    EXPECT_FALSE(canvas.Drawing());
    EXPECT_EQ(canvas.Document().Pages.size(), 2u);
}

TEST(TakeBlock, RunsFromTheHeadLineUpToTheNextMarkedLine)
{
    const QStringList lines{u"pre"_s, u"A\t"_s, u"a1"_s, u"B\tx\ty"_s};
    // TakeBlock reads from i and moves i past the block it returns.
    qsizetype i = 0;
    // Lines before the first marked line form a block of their own.
    EXPECT_EQ(TakeBlock(lines, i), QStringList{u"pre"_s});
    EXPECT_EQ(i, 1);
    // The head line is cut at its TAB, and the block runs up to, not into, the next marked line.
    EXPECT_EQ(TakeBlock(lines, i), (QStringList{u"A"_s, u"a1"_s}));
    // Cut at the first TAB; the second TAB goes with it.
    EXPECT_EQ(TakeBlock(lines, i), QStringList{u"B"_s});
    EXPECT_EQ(i, 4);
    // At the end of the list an empty block is returned.
    EXPECT_TRUE(TakeBlock(lines, i).isEmpty());
}

} // namespace
