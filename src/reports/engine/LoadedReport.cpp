#include "reports/engine/LoadedReport.h"

#include "reports/engine/ReportFormat.h"

namespace {

constexpr qsizetype CopyFrom = 10;   // a full report copies from B+10

} // namespace

QStringList CopiedBlockLines(const TReportText &text, qsizetype b)
{
    QStringList lines;
    qsizetype k = b + CopyFrom;
    for (; k < text.Count() && !text.StartsWith(k, u'#'); ++k)
        lines.append(text.Line(k).left(PrintWidth));
    if (k < text.Count()) {
        lines.append(text.Line(k).left(PrintWidth));
        ++k;
        if (k < text.Count())
            lines.append(text.Line(k).left(PrintWidth));
    }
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
