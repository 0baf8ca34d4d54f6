/*
 * Lays report lines out on A4 pages in two passes of the same layout code: pass 0 only counts page
 * breaks, and pass 1 draws the text and a footer on every page, now knowing the page total. A
 * TLayoutPass walks the lines from the top of the text frame and, before a line or block would run
 * past the frame's bottom, moves to a new page (line mode) or to the next column, which starts a
 * new page once the columns fill the frame's width (block mode). Both passes share one canvas
 * document, begun once and ended even when something throws.
 */
#include "reports/render/RenderReportPages.h"

#include "reports/render/ReportCanvas.h"
#include "reports/render/ReportFont.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// The text whose height, plus LineStepExtra, sets the vertical distance from one line to the next.
const QString LineStepSample = u"ÓĄ"_s;

// One pass of the layout; pass 0 counts pages, pass 1 draws them.
class TLayoutPass
{
public:
    // Pass 0 gets a page count of 1 for the first page and raises it at each break; pass 1 gets
    // that total for the footers.
    TLayoutPass(TReportCanvas &canvas, const QStringList &lines, const TRenderProgress &progress,
                int pass, int pageCount)
        : fCanvas(canvas), fLines(lines), fProgress(progress), fPass(pass), fPageCount(pageCount),
          fFrame(ReportTextFrame()), fColumnWidth(canvas.TextWidth(QString(ReportColumns, u' '))),
          fStep(canvas.TextHeight(LineStepSample) + LineStepExtra)
    {
    }

    void RunLineMode();
    void RunBlockMode();
    void DrawFooter();
    int PageCount() const { return fPageCount; }

private:
    bool Drawing() const { return fPass == 1; }
    int Bottom() const { return fFrame.top() + fFrame.height(); }
    int Right() const { return fFrame.left() + fFrame.width(); }
    void Report(qsizetype index) const;
    void StartNewPage();
    void NextColumn();

    TReportCanvas &fCanvas;
    const QStringList &fLines;
    const TRenderProgress &fProgress;
    const int fPass;
    int fPageCount;
    // Pages already finished while drawing, so the footer of the current page shows fPagesDone +
    // 1.
    int fPagesDone = 0;
    const QRect fFrame;
    const int fColumnWidth;
    const int fStep;
    int fX = FrameLeft;
    int fY = FrameTop;
};

void TLayoutPass::Report(qsizetype index) const
{
    if (fProgress)
        fProgress(int(fPass * fLines.size() + index));
}

void TLayoutPass::StartNewPage()
{
    // Only the drawing pass touches the canvas; the counting pass just counts the break.
    if (Drawing()) {
        DrawFooter();
        fCanvas.NewPage();
        ++fPagesDone;
    } else {
        ++fPageCount;
    }
}

void TLayoutPass::DrawFooter()
{
    // StartNewPage writes the footer of each page it leaves; the last page's footer is written by
    // RenderReportPages after pass 1.
    const QString footer = u"Strona %1 z %2"_s.arg(fPagesDone + 1).arg(fPageCount);
    // Centres the footer under the frame.
    const int x = fFrame.left() + (fFrame.width() - fCanvas.TextWidth(footer)) / 2;
    fCanvas.TextOut(x, Bottom() + FooterGap, footer);
}

void TLayoutPass::NextColumn()
{
    fX += fColumnWidth + ColumnGap;
    fY = fFrame.top();
    // Example with a column width of 5000: columns start at 2200, 7700 and 13200, and the next at
    // 18700 would end at 23700, past Right() of 20000, so a new page begins at the left edge.
    if (fX + fColumnWidth > Right()) {
        StartNewPage();
        fX = fFrame.left();
    }
}

void TLayoutPass::RunLineMode()
{
    for (qsizetype i = 0; i < fLines.size(); ++i) {
        // The break comes before drawing a line that would not fit, so a page is only started when
        // a line is placed on it.
        if (fY + fStep > Bottom()) {
            StartNewPage();
            fY = fFrame.top();
        }
        if (Drawing())
            fCanvas.TextOut(fX, fY, fLines[i]);
        Report(i);
        fY += fStep;
    }
}

void TLayoutPass::RunBlockMode()
{
    qsizetype i = 0;
    while (i < fLines.size()) {
        const qsizetype first = i;
        const QStringList block = TakeBlock(fLines, i);
        const int height = int(block.size()) * fStep;
        // A block taller than a whole column is split over columns, starting in a fresh column
        // unless the current one is still empty.
        if (height > fFrame.height()) {
            if (fY != fFrame.top())
                NextColumn();
            for (qsizetype k = 0; k < block.size(); ++k) {
                // The move to the next column waits for a line to fill it, so a block ending
                // at the foot of the last column leaves no empty page behind.
                if (k > 0 && fY + fStep > Bottom())
                    NextColumn();
                if (Drawing())
                    fCanvas.TextOut(fX, fY, block[k]);
                Report(first + k);
                fY += fStep;
            }
            // TakeBlock has already moved i past the block.
            continue;
        }
        // A block that fits in a column is never split; it moves whole to the next column when the
        // space left is too short.
        if (fY + height > Bottom())
            NextColumn();
        // The counting pass only needs the height; progress jumps to the index of the next block.
        if (!Drawing()) {
            fY += height;
            Report(i);
            continue;
        }
        for (qsizetype k = 0; k < block.size(); ++k) {
            fCanvas.TextOut(fX, fY, block[k]);
            Report(first + k);
            fY += fStep;
        }
    }
}

} // namespace

// The corners are inclusive points, so right() is 19999, and Right() in the layout is 20000.
QRect ReportTextFrame()
{
    return QRect(QPoint(FrameLeft, FrameTop),
                 QPoint(A4PortraitUnits.width() - FrameRightMargin - 1,
                        A4PortraitUnits.height() - FrameBottomMargin - 1));
}

// The first line is taken whether or not it has a TAB. Example: "A\tx", "b", "C\ty" give the block
// "A", "b" and leave i at 2. Past the end, the block is empty and i is unchanged.
QStringList TakeBlock(const QStringList &lines, qsizetype &i)
{
    QStringList block;
    if (i >= lines.size())
        return block;
    const QString &head = lines[i];
    const qsizetype tab = head.indexOf(u'\t');
    block << (tab < 0 ? head : head.left(tab));
    for (++i; i < lines.size() && !lines[i].contains(u'\t'); ++i)
        block << lines[i];
    return block;
}

void RenderReportPages(TReportCanvas &canvas, const QStringList &lines, bool blockMode,
                       const TRenderProgress &progress)
{
    // The font must be set before the passes, because each TLayoutPass measures column width and
    // line step in its constructor.
    canvas.Clear();
    canvas.SetFont(ReportFont());
    canvas.SetPaper(A4PortraitUnits);
    canvas.BeginDoc();
    try {
        int pageCount = 1;
        for (int pass = 0; pass < 2; ++pass) {
            TLayoutPass layout(canvas, lines, progress, pass, pageCount);
            if (blockMode)
                layout.RunBlockMode();
            else
                layout.RunLineMode();
            pageCount = layout.PageCount();
            // Writes the footer of the last page, which no page break wrote.
            if (pass == 1)
                layout.DrawFooter();
        }
    } catch (...) {
        // Ends the document before the exception leaves, so the canvas is not left open.
        canvas.EndDoc();
        throw;
    }
    canvas.EndDoc();
}
