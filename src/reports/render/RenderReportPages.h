#pragma once

#include <functional>

#include <QRect>
#include <QStringList>

class TReportCanvas;

// Receives positions from 0 to twice the line count: the first pass counts pages, the second draws.
using TRenderProgress = std::function<void(int position)>;

constexpr int FrameLeft = 2200;
constexpr int FrameTop = 1000;
constexpr int FrameRightMargin = 1000;
constexpr int FrameBottomMargin = 1500;
constexpr int LineStepExtra = 10;
constexpr int ReportColumns = 42;
constexpr int ColumnGap = 500;
constexpr int FooterGap = 30;

// The text frame on A4 portrait: left, top, right and bottom edges, right and bottom exclusive.
QRect ReportTextFrame();

// The lines of one print block starting at index i: the first line cut at its first TAB, then
// every following line up to the next line that holds a TAB. Moves i past the block.
QStringList TakeBlock(const QStringList &lines, qsizetype &i);

// Lays lines out on A4 pages of the canvas (clearing it first), in narrow columns keeping each
// print block together (blockMode) or one line under another, with the footer "Strona %d z %d"
// on every page. The document is ended also when the progress callback or the canvas throws.
void RenderReportPages(TReportCanvas &canvas, const QStringList &lines, bool blockMode,
                       const TRenderProgress &progress = {});
