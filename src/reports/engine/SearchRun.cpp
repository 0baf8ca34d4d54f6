#include "reports/engine/SearchRun.h"

#include <algorithm>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include <QScopeGuard>

#include "reports/engine/Receipts.h"
#include "reports/engine/ReportFormat.h"
#include "reports/engine/ReportText.h"
#include "reports/engine/SearchPrefilter.h"
#include "shared/WorkPool.h"
#include "shared/ArchiveScan.h"

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr qsizetype MinResultLines = 4;

// The search of one file: what it wrote, and the text it read (kept for the caller's fileDone).
struct TFileSearch
{
    std::unique_ptr<TSearchedCopy> Copy;
    TSearchOutput Part;
    bool Loaded = false;            // the file could be read; Error then came from its search
    std::exception_ptr Error;
};

// Adds what one file's search wrote to the output of the search, as if it had written there:
// the title only when the output has none yet. True when the file listed receipts.
bool JoinOutput(TSearchOutput &part, TSearchOutput &out)
{
    if (!part.Title.isEmpty() && (out.ReceiptListShown || out.ResultEmpty()))
        out.Title = part.Title;
    if (!out.ResultEmpty() && part.TitleLines > 0)
        part.Result.remove(0, std::min(part.TitleLines, part.Result.size()));
    out.Result += part.Result;
    out.Receipts += part.Receipts;
    if (out.KeepNewReceipts)
        out.NewReceipts += part.NewReceipts;
    out.NewPrintouts = std::move(part.NewPrintouts);
    out.NewPrintoutSizes = std::move(part.NewPrintoutSizes);
    return !part.Receipts.isEmpty();
}

// The copies' buffers, handed from file to file: a buffer for each file would cost the threads
// fresh pages of memory for every copy they read.
class TCopyPool
{
public:
    TCopyPool(const TSalesSearchRequest &request, const QString &name) : fRequest(request), fName(name) {}

    std::unique_ptr<TSearchedCopy> Take()
    {
        const std::lock_guard lock(fMutex);
        if (fFree.empty())
            return std::make_unique<TSearchedCopy>(fRequest, fName);
        std::unique_ptr<TSearchedCopy> copy = std::move(fFree.back());
        fFree.pop_back();
        return copy;
    }

    void Give(std::unique_ptr<TSearchedCopy> copy)
    {
        if (!copy)
            return;
        const std::lock_guard lock(fMutex);
        fFree.push_back(std::move(copy));
    }

private:
    const TSalesSearchRequest &fRequest;
    const QString &fName;
    std::mutex fMutex;
    std::vector<std::unique_ptr<TSearchedCopy>> fFree;
};

// Part's NewPrintouts: the printouts of its new entries' receipt numbers, one after another.
void JoinPrintouts(const TReportText &whole, TSearchOutput &part)
{
    QHash<QString, QByteArray> printouts;
    for (const QString &entry : std::as_const(part.NewReceipts))
        printouts.insert(ReceiptNumberOfEntry(entry), {});
    CollectReceiptPrintoutsUtf8(whole, printouts);
    qsizetype total = 0;
    for (const QByteArray &p : std::as_const(printouts))
        total += p.size();
    part.NewPrintouts.clear();
    part.NewPrintouts.reserve(total);
    part.NewPrintoutSizes.clear();
    for (const QString &entry : std::as_const(part.NewReceipts)) {
        const QByteArray &p = printouts[ReceiptNumberOfEntry(entry)];
        part.NewPrintouts += p;
        part.NewPrintoutSizes.push_back(p.size());
    }
}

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

    const QStringList files = r.Files ? *r.Files : ReportFilesInPeriod(r.MediumFolder, r.Period);
    const QString shortPeriod = u"od "_s + DateText(r.Period.FirstDate()) + u" do "_s + DateText(r.Period.LastDate());
    const QString longPeriod = u"w okresie "_s + shortPeriod;
    const TSearchFile base{QString(), r.MediumText.toInt(), r.Labels};
    const QString name = SearchName(r.Name, r.ByPrinterName);

    QString caption;
    switch (r.Mode) {
    case TSearchMode::Name:
    case TSearchMode::NameSymbol:
    case TSearchMode::NameRate:
        caption = name;
        break;
    case TSearchMode::Symbol:
        caption = r.Symbol + u" "_s + shortPeriod;
        break;
    case TSearchMode::Rate:
        caption = r.Rate + u"% "_s + shortPeriod;
        break;
    }
    // Each file is searched on its own, several at once, into an output of its own; the outputs
    // join in the order of the files, the title kept from the first that wrote one.
    TCopyPool pool(r, name);
    const std::function<TFileSearch(int)> search = [&](int i) {
        TFileSearch f;
        f.Copy = pool.Take();
        f.Part.ReceiptListShown = out.ReceiptListShown;
        f.Part.SortReceiptsLater = true;
        f.Part.KeepNewReceipts = out.KeepNewReceipts;
        TSearchFile file = base;
        file.Path = files.at(i);
        try {
            const TSearchText text = f.Copy->Read(file.Path);
            f.Loaded = true;
            switch (r.Mode) {
            case TSearchMode::Name:
            case TSearchMode::NameSymbol:
            case TSearchMode::NameRate:
                SearchByName(text, r.Mode == TSearchMode::NameSymbol ? r.Symbol : QString(),
                             r.Mode == TSearchMode::NameRate ? r.Rate : QString(), name, longPeriod, r.ByPrinterName,
                             r.WholeName, file, f.Part);
                break;
            case TSearchMode::Symbol:
                SearchBySymbol(text, r.Symbol, longPeriod, file, f.Part);
                break;
            case TSearchMode::Rate:
                SearchByRate(text, r.Rate, shortPeriod, file, f.Part);
                break;
            }
            // A file that listed receipts is read whole here, on the worker, for its printouts.
            if (!f.Part.Receipts.isEmpty()) {
                const TReportText &whole = f.Copy->Whole();
                if (out.CollectNewPrintouts && !f.Part.NewReceipts.isEmpty())
                    JoinPrintouts(whole, f.Part);
            }
        } catch (...) {
            f.Error = std::current_exception();
        }
        return f;
    };
    const std::function<void(int, TFileSearch &)> join = [&](int i, TFileSearch &f) {
        if (!f.Loaded)
            std::rethrow_exception(f.Error);
        ++out.FilesSearched;
        const bool receipts = JoinOutput(f.Part, out);
        if (f.Error)
            std::rethrow_exception(f.Error);
        if (fileDone)
            fileDone(files.at(i), receipts ? f.Copy->Whole() : f.Copy->Searched(), out);
        pool.Give(std::move(f.Copy));
    };
    const int total = static_cast<int>(files.size());
    // Each result holds its whole copy until joined: runs of one keep few of them at a time.
    RunInOrder<TFileSearch>(total, [&](int i) { return !progress || progress(i, total); }, search, join, 1);
    if (out.FilesSearched == 0)
        caption.clear();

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
    const QString number = ReceiptNumberOfEntry(entry);
    const qsizetype bar = entry.indexOf(u'|');
    TReportText text;
    text.Load(bar >= 0 ? entry.mid(bar + 1) : QString());
    QStringList lines = title;
    lines << QString();
    CollectReceiptPrintout(text, number, lines);
    return lines;
}
