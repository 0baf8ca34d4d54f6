/*
 * Builds the sales-browsing text for a range of a medium's report files. Each file is loaded in
 * turn into one reused TReportText. Depending on the request, either its last report block or the
 * lines of a range of receipt numbers are cut to PrintWidth and handed to a sink. The helper
 * functions give the receipt numbers a file offers, a byte bound known before building, and the
 * screen's caption. The QStringList overload of BuildSalesBrowse only wraps the sink overload.
 */
#include "reports/engine/SalesBrowse.h"

#include <algorithm>

#include <QFileInfo>

#include "reports/engine/ProjectTypes.h"
#include "reports/engine/Receipts.h"
#include "reports/engine/ReportText.h"
#include "shared/ArchiveScan.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// A receipt list text read as a decimal integer, -1 when it is not one.
int ReceiptNumber(const QString &text)
{
    bool ok = false;
    const int n = text.toInt(&ok);
    return ok ? n : -1;
}

void AppendColumns(const TReportText &text, qsizetype from, qsizetype to, const TLineSink &sink)
{
    // Both bounds are inclusive, and to is also bounded by the line count, so a range running past
    // the end stops at the last line.
    for (qsizetype k = from; k <= to && k < text.Count(); ++k)
        sink(text.Line(k).left(PrintWidth));
}

} // namespace

QStringList ReceiptNumberChoices(const QString &reportFile)
{
    TReportText text;
    text.Load(reportFile);
    int first = 0, last = 0;
    FindReceiptNumberRange(text, first, last);
    QStringList numbers;
    // first and last start at 0, so a file for which FindReceiptNumberRange yields no positive,
    // ordered pair offers no numbers.
    if (first > 0 && last > 0 && last >= first) {
        for (int n = first; n <= last; ++n)
            numbers << QString::number(n);
    }
    return numbers;
}

qint64 SalesBrowseBytes(const TSalesBrowseRequest &r)
{
    qint64 bytes = 0;
    // A negative FromIndex starts at entry 0, and a ToIndex past the list stops at its last entry.
    for (int i = std::max(r.FromIndex, 0); i <= r.ToIndex && i < r.ReportEntries.size(); ++i)
        bytes += QFileInfo(ScanEntryPath(r.ReportEntries.at(i))).size();
    return bytes;
}

QString SalesBrowseCaption(const TSalesBrowseRequest &r)
{
    // QStringList::value gives an empty string for an index outside the list, so the caption is
    // still formed.
    return u"Par. nr od "_s + r.ReceiptFrom + u"/"_s + ScanEntryNumber(r.ReportEntries.value(r.FromIndex))
        + u" do "_s + r.ReceiptTo + u"/"_s + ScanEntryNumber(r.ReportEntries.value(r.ToIndex));
}

void BuildSalesBrowse(const TSalesBrowseRequest &request, QStringList &lines, const TProgressFn &progress)
{
    BuildSalesBrowse(request, [&lines](const QString &line) { lines.append(line); }, progress);
}

void BuildSalesBrowse(const TSalesBrowseRequest &r, const TLineSink &sink, const TProgressFn &progress)
{
    const int f = r.FromIndex, t = r.ToIndex;
    if (t < f || f < 0 || t >= r.ReportEntries.size())
        return;
    TReportText text;
    for (int i = f; i <= t; ++i) {
        // progress gets the count of files done and the total, for example 0 of 3 before the first
        // file. A false answer stops the build, and the lines already sent stay.
        if (progress && !progress(i - f, t - f + 1))
            return;
        text.Load(ScanEntryPath(r.ReportEntries.at(i)));
        if (r.ReportsOnly) {
            // The search starts from the second-to-last line and walks back to the last line
            // marked End. The lines after it form the final report block. When no line is marked
            // End, the block starts at the top of the file.
            qsizetype k = text.Count() - 2;
            while (k >= 0 && text.Marker(k) != TMarker::End)
                --k;
            AppendColumns(text, k + 1, text.Count() - 1, sink);
            continue;
        }
        int a = 0, b = 0;
        // With one file, both receipt numbers come from the request and are put in order. Over
        // several files, the first file starts at ReceiptFrom and the last ends at ReceiptTo,
        // while every other bound is the file's own first or last receipt. For example, files 2..4
        // with "15" and "7" read 15..last, then all, then first..7.
        if (f == t) {
            a = ReceiptNumber(r.ReceiptFrom);
            b = ReceiptNumber(r.ReceiptTo);
            if (a > b)
                std::swap(a, b);
        } else {
            FindReceiptNumberRange(text, a, b);
            if (i == f)
                a = ReceiptNumber(r.ReceiptFrom);
            else if (i == t)
                b = ReceiptNumber(r.ReceiptTo);
        }
        // After this call, a and b serve as line indexes. A negative a, or b below a (a text that
        // is no number gives -1), means the file adds no lines.
        ReceiptRangeToLines(text, a, b);
        if (a >= 0 && b >= a)
            AppendColumns(text, a, b, sink);
    }
}
