#pragma once

#include <functional>
#include <optional>

#include <QDate>
#include <QString>
#include <QStringList>

#include "reports/engine/BuilderTypes.h"
#include "reports/engine/ReportPeriod.h"
#include "reports/engine/SalesSearch.h"

class TDiskLabelList;

enum class TSearchMode { Name = 0, Symbol = 1, Rate = 2, NameSymbol = 3, NameRate = 4 };

// What the sales-search screen has chosen.
struct TSalesSearchRequest
{
    QString MediumFolder;           // full path of the medium folder
    QString MediumText;             // "001"; read as the medium number
    const TDiskLabelList *Labels = nullptr;
    TSearchMode Mode = TSearchMode::Name;
    QString Name;                   // as typed
    bool ByPrinterName = false;     // "Wg nazwy drukarkowej"
    bool WholeName = false;         // "Cały wyraz"
    QString Symbol;                 // PTU letter
    QString Rate;                   // PTU rate in percent, as typed
    TReportPeriod Period;           // a range of dates
    std::optional<QStringList> Files;   // the period's files when the caller has listed them, else the medium is walked
    bool ShowReceipts = false;      // "Pokaż paragon"
    bool ShowFirstReceipt = true;   // with receipts found, the result text shows the first one
};

// Called after each file of a search with the file, its text and the output so far. The text is
// the whole copy when the file added receipts to the list; otherwise it may hold only the
// printouts the search read.
using TSearchFileDone = std::function<void(const QString &path, const TReportText &text, TSearchOutput &out)>;

// The typed name without surrounding blanks, in the printer name form when asked for.
QString SearchName(const QString &typed, bool byPrinterName);

// Searches every report file of the period into out (its result text and receipt list start
// empty; its title is replaced when the search writes one) and returns the tab caption. The
// caption counts only when out.FilesSearched is above 0: a name search for an empty name has an
// empty caption, a period without files none at all. With the receipt list shown and not empty, the result text shows its
// first receipt. A file that cannot be read throws TAppError naming it; what was written stays.
// fileDone may take the result lines written so far (TSearchOutput::TakeResult).
QString RunSalesSearch(const TSalesSearchRequest &request, TSearchOutput &out, const TProgressFn &progress = {},
                       const TSearchFileDone &fileDone = {});

// The result text for a receipt-list entry: the title, an empty line and the receipt as printed.
QStringList ShowReceipt(const QString &entry, const QStringList &title);
