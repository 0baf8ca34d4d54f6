#include "reports/engine/SearchRun.h"

#include <algorithm>

#include <QScopeGuard>

#include "reports/engine/Receipts.h"
#include "reports/engine/ReportFormat.h"
#include "reports/engine/ReportText.h"
#include "reports/engine/SearchPrefilter.h"
#include "shared/ArchiveScan.h"

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr qsizetype MinResultLines = 4;

} // namespace

QString SearchName(const QString &typed, bool byPrinterName)
{
    const QString name = TrimBlanks(typed).toString();
    return byPrinterName ? NormalizePrinterName(name) : name;
}

QString RunSalesSearch(const TSalesSearchRequest &r, TSearchOutput &out, const TProgressFn &progress,
                       const TSearchFileDone &fileDone)
{
    out.ReceiptListShown = r.ShowReceipts;
    out.Receipts.clear();
    out.Result.clear();
    out.FilesSearched = 0;
    out.NewReceipts.clear();
    out.TakenLines = 0;
    out.TakenReportMark = false;
    // Kept sorted entry by entry, a list of a whole medium's receipts costs minutes of moving;
    // it is sorted once, also when a file that cannot be read ends the search.
    out.SortReceiptsLater = true;
    out.Known.clear();
    const auto sortReceipts = [&out] {
        std::sort(out.Receipts.begin(), out.Receipts.end());
        out.SortReceiptsLater = false;
        out.Known.clear();
    };
    auto sortOnError = qScopeGuard(sortReceipts);

    const QStringList files = ReportFilesInPeriod(r.MediumFolder, r.Period);
    const QString shortPeriod = u"od "_s + DateText(r.Period.FirstDate()) + u" do "_s + DateText(r.Period.LastDate());
    const QString longPeriod = u"w okresie "_s + shortPeriod;
    const TSearchFile base{QString(), r.MediumText.toInt(), r.Labels};
    const QString name = SearchName(r.Name, r.ByPrinterName);

    QString caption;
    TSearchedCopy copy(r, name);
    const int total = static_cast<int>(files.size());
    for (int i = 0; i < total; ++i) {
        if (progress && !progress(i, total))
            break;
        const TSearchText text = copy.Read(files.at(i));
        const qsizetype receiptsBefore = out.Receipts.size();
        ++out.FilesSearched;
        TSearchFile file = base;
        file.Path = files.at(i);
        switch (r.Mode) {
        case TSearchMode::Name:
        case TSearchMode::NameSymbol:
        case TSearchMode::NameRate:
            caption = name;
            SearchByName(text, r.Mode == TSearchMode::NameSymbol ? r.Symbol : QString(),
                         r.Mode == TSearchMode::NameRate ? r.Rate : QString(), name, longPeriod, r.ByPrinterName,
                         r.WholeName, file, out);
            break;
        case TSearchMode::Symbol:
            caption = r.Symbol + u" "_s + shortPeriod;
            SearchBySymbol(text, r.Symbol, longPeriod, file, out);
            break;
        case TSearchMode::Rate:
            caption = r.Rate + u"% "_s + shortPeriod;
            SearchByRate(text, r.Rate, shortPeriod, file, out);
            break;
        }
        if (fileDone)
            fileDone(file.Path, out.Receipts.size() != receiptsBefore ? copy.Whole() : copy.Searched(), out);
    }

    sortOnError.dismiss();
    sortReceipts();
    if (out.ReceiptListShown && !out.Receipts.isEmpty() && r.ShowFirstReceipt)
        out.Result = ShowReceipt(out.Receipts.first(), out.Title);
    const bool noMatch = out.ReceiptListShown
        ? (out.Receipts.isEmpty() || r.ShowFirstReceipt) && out.TakenLines + out.Result.size() < MinResultLines
        : !(out.TakenReportMark || HoldsReportMark(out.Result));
    if (noMatch)
        out.Result << QString() << NoSalesText.toString();
    return caption;
}

QStringList ShowReceipt(const QString &entry, const QStringList &title)
{
    const QString number = entry.section(u'/', 0, 0);
    const qsizetype bar = entry.indexOf(u'|');
    TReportText text;
    text.Load(bar >= 0 ? entry.mid(bar + 1) : QString());
    QStringList lines = title;
    lines << QString();
    CollectReceiptPrintout(text, number, lines);
    return lines;
}
