/*
 * Loads a copy's last daily report block and makes its parts ready before the report is built.
 * LoadDailyReport reads the file's tail and requires a daily block there, then PrepareBlock reads
 * the block's figures and, when asked, the lines a full report copies.
 */
#include "reports/engine/LoadedReport.h"

#include <algorithm>

#include "reports/engine/ReportFormat.h"

namespace {

constexpr qsizetype CopyFrom = 10;   // a full report copies from B+10

} // namespace

QStringList CopiedBlockLines(const TReportText &text, qsizetype b)
{
    qsizetype end = b + CopyFrom;
    while (end < text.Count() && !text.StartsWith(end, u'#'))
        ++end;
    // Takes the "#" line and the one after it: a "#" at B+14 gives lines B+10..B+15. Without any
    // "#", end stops at the line count.
    end = std::min(end + 2, text.Count());
    QStringList lines;
    lines.reserve(std::max<qsizetype>(end - b - CopyFrom, 0));
    QString scratch;
    for (qsizetype k = b + CopyFrom; k < end; ++k)
        lines.append(text.LineView(k, scratch).left(PrintWidth).toString());
    if (!lines.isEmpty())
        lines.last() += MarkBlock;
    return lines;
}

TBlockParts PrepareBlock(const TReportText &text, const TRaportFiskalny &report, bool withCopy)
{
    TBlockParts parts;
    try {
        parts.Figures = ReadDailyFigures(text, report.ixPocz);
    } catch (...) {
        // The error is kept, not thrown, so a bad block fails only where its figures are added.
        parts.FiguresError = std::current_exception();
    }
    if (withCopy) {
        parts.Copy = CopiedBlockLines(text, report.ixPocz);
        parts.HasCopy = true;
    }
    return parts;
}

TLoadedReport LoadDailyReport(const QString &path, bool withCopy)
{
    TLoadedReport loaded;
    loaded.Text.LoadTail(path);
    loaded.Report = RequireDailyReport(loaded.Text);
    loaded.Parts = PrepareBlock(loaded.Text, loaded.Report, withCopy);
    return loaded;
}
