/*
 * Runs the browse and search commands over the sales data of one medium. Browse scans the medium's
 * report entries and turns --reports and --receipts into entry indices and receipt numbers. It
 * then streams the output of BuildSalesBrowse through a TCliLines sink. Search checks its criteria
 * into a TSalesSearchRequest, fills an open end of the period from the medium's own dates, and
 * runs RunSalesSearch with a callback after each file. Result lines go out as each file ends,
 * while with --receipts the receipts found move into a TReceiptSpool and are written at the end in
 * the order of the list, as raw UTF-8 or as lines for a PDF.
 */
#include <algorithm>
#include <utility>

#include <QRegularExpression>

#include "reports/cli/CliArchive.h"
#include "reports/cli/CliCommands.h"
#include "reports/cli/CliPeriod.h"
#include "reports/cli/CliReceiptSpool.h"
#include "reports/cli/CliSupport.h"
#include "reports/engine/Receipts.h"
#include "reports/engine/ReportText.h"
#include "reports/engine/SalesBrowse.h"
#include "reports/engine/SearchRun.h"
#include "shared/ArchiveScan.h"
#include "shared/TDiskLabel_class.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// Thrown when the medium gives no report entries or no dates to search.
const QString NoReportsText = u"Brak raportów fiskalnych na tym nośniku."_s;

} // namespace

int RunBrowseCommand(TCliContext &context, const QStringList &args)
{
    TCliParser parser(u"browse"_s,
                      u"Przeglądanie sprzedaży: kopie paragonów między dwoma paragonami, w zakresie raportów "
                      u"dobowych jednego nośnika, albo same raporty dobowe (--reports-only). Bez --reports ostatni "
                      u"raport nośnika; bez --receipts od pierwszego do ostatniego paragonu zakresu."_s);
    AddMediumOptions(parser);
    parser.Add(u"reports"_s, u"Zakres numerów raportów dobowych, np. 12-14."_s, u"od-do"_s);
    parser.Add(u"receipts"_s, u"Numer paragonu w pierwszym i w ostatnim raporcie zakresu, np. 5-40."_s, u"od-do"_s);
    parser.Add(u"reports-only"_s, u"Pokazuje tylko raporty dobowe zakresu."_s);
    AddOutputOptions(parser);
    if (!ParseCommandLine(context, parser, args))
        return ExitOk;

    TDF_Params &params = context.Params();
    const TCliMedium medium =
        SelectMedium(context.ReportsDirectory(parser), parser, {params.SearchCashReg(), params.ReportDiskNo()});
    TSalesBrowseRequest request;
    // Every index below points into this list, so an empty medium is refused before any of them is
    // computed.
    ScanMedium(medium.Folder, request.ReportEntries, nullptr, nullptr, nullptr, nullptr);
    if (request.ReportEntries.isEmpty())
        throw TAppError(NoReportsText);
    // By default the range is the last entry alone: with 40 entries both indices are 39.
    request.FromIndex = request.ToIndex = static_cast<int>(request.ReportEntries.size()) - 1;
    if (parser.IsSet(u"reports"_s)) {
        // RangeValue takes "12-14" or a single "12" (both ends 12), and min and max make "14-12"
        // mean the same as "12-14".
        const auto [a, b] = parser.RangeValue(u"reports"_s);
        request.FromIndex = IndexOfReport(request.ReportEntries, std::min(a, b), false);
        request.ToIndex = IndexOfReport(request.ReportEntries, std::max(a, b), true);
    }
    request.ReportsOnly = parser.IsSet(u"reports-only"_s);
    if (parser.IsSet(u"receipts"_s)) {
        // The two numbers belong to different reports, the first and the last of the range, so
        // they are kept in the given order rather than swapped.
        const auto [a, b] = parser.RangeValue(u"receipts"_s);
        request.ReceiptFrom = QString::number(a);
        request.ReceiptTo = QString::number(b);
    } else if (!request.ReportsOnly) {
        // Receipts then run from the first number of the first report to the last number of the
        // last report; a report listing none gives an empty string at that end.
        request.ReceiptFrom = ReceiptNumberChoices(ScanEntryPath(request.ReportEntries.at(request.FromIndex))).value(0);
        const QStringList last = ReceiptNumberChoices(ScanEntryPath(request.ReportEntries.at(request.ToIndex)));
        request.ReceiptTo = last.isEmpty() ? QString() : last.last();
    }

    TCliLines lines(context, parser);
    // lines.Streams() tells the context whether the output is written as it comes or kept for a
    // PDF, which decides whether the bar is drawn.
    TCliProgress progress(context.Err(), context.ShowProgress(lines.Streams()), u"Raporty"_s);
    BuildSalesBrowse(request, lines.Sink(), progress.Fn());
    progress.Finish();
    // The warning goes to the error stream, and Finish still runs so a PDF is written or the
    // buffer flushed.
    if (lines.Count() == 0)
        context.Err().write(u"Uwaga: wybrany zakres nie zawiera żadnego wydruku.\n"_s.toUtf8());
    lines.Finish(true, SalesBrowseCaption(request));
    return ExitOk;
}

int RunSearchCommand(TCliContext &context, const QStringList &args)
{
    TCliParser parser(u"search"_s,
                      u"Wyszukiwanie sprzedaży w okresie na jednym nośniku: wg nazwy towaru (--name), symbolu "
                      u"stawki PTU (--symbol), stawki PTU w procentach (--rate) albo wg nazwy i symbolu lub nazwy i "
                      u"stawki. Bez --from i --to okresem jest cały nośnik."_s);
    AddMediumOptions(parser);
    parser.Add(u"name"_s, u"Nazwa towaru lub jej fragment."_s, u"tekst"_s);
    parser.Add(u"printer-name"_s, u"Porównuje nazwy w postaci z bazy towarowej drukarki."_s);
    parser.Add(u"whole"_s, u"Cały wyraz: nazwa musi zgadzać się w całości."_s);
    parser.Add(u"symbol"_s, u"Symbol stawki PTU, A-G."_s, u"litera"_s);
    parser.Add(u"rate"_s, u"Stawka PTU w procentach, np. 23 lub 5,5."_s, u"stawka"_s);
    AddPeriodOptions(parser, TPeriodChoices::OpenDates);
    parser.Add(u"receipts"_s, u"Zamiast wierszy sprzedaży pokazuje całe paragony, w których ją znaleziono."_s);
    AddOutputOptions(parser);
    if (!ParseCommandLine(context, parser, args))
        return ExitOk;

    TSalesSearchRequest request;
    // Only these combinations pass the checks below: a name alone, a symbol alone, a rate alone, a
    // name with a symbol, or a name with a rate.
    const bool byName = parser.IsSet(u"name"_s), bySymbol = parser.IsSet(u"symbol"_s), byRate = parser.IsSet(u"rate"_s);
    if (bySymbol && byRate)
        throw TCliUsageError(u"Podaj symbol stawki PTU albo stawkę, nie oba."_s);
    if (!byName && !bySymbol && !byRate)
        throw TCliUsageError(u"Podaj kryterium: --name, --symbol lub --rate."_s);
    // For example, --name with --rate gives NameRate and --symbol alone gives Symbol; the last
    // branch is Rate, since one criterion is known to be set.
    request.Mode = byName ? (bySymbol ? TSearchMode::NameSymbol : byRate ? TSearchMode::NameRate : TSearchMode::Name)
                          : (bySymbol ? TSearchMode::Symbol : TSearchMode::Rate);
    request.Name = parser.Value(u"name"_s);
    request.ByPrinterName = parser.IsSet(u"printer-name"_s);
    request.WholeName = parser.IsSet(u"whole"_s);
    if (bySymbol) {
        // The value is trimmed and upper-cased before the check, so " c " passes as "C".
        request.Symbol = parser.Value(u"symbol"_s).trimmed().toUpper();
        static const QRegularExpression letter(u"^[A-G]$"_s);
        if (!letter.match(request.Symbol).hasMatch())
            throw TCliUsageError(u"Symbol stawki PTU to litera od A do G, a nie „%1”."_s.arg(parser.Value(u"symbol"_s)));
    }
    if (byRate) {
        // A dot becomes a comma, so "5.5" is checked and kept as "5,5"; the pattern also lets "5,"
        // through and allows no sign.
        request.Rate = parser.Value(u"rate"_s).trimmed().replace(u'.', u',');
        static const QRegularExpression rate(u"^[0-9]+(,[0-9]*)?$"_s);
        if (!rate.match(request.Rate).hasMatch())
            throw TCliUsageError(u"Stawka PTU to liczba procent, np. 23 lub 5,5, a nie „%1”."_s.arg(
                parser.Value(u"rate"_s)));
    }
    request.ShowReceipts = parser.IsSet(u"receipts"_s);

    TDF_Params &params = context.Params();
    const TCliMedium medium =
        SelectMedium(context.ReportsDirectory(parser), parser, {params.SearchCashReg(), params.SearchDiskNo()});
    TDiskLabelList labels;
    LoadMediumLabels(medium, labels);
    request.MediumFolder = medium.Folder;
    request.MediumText = medium.MediumText;
    request.Labels = &labels;

    // With no date option the period is default-constructed, both dates are invalid, and the
    // period counts as open.
    const TReportPeriod given = ReadPeriod(parser, TPeriodChoices::OpenDates).value_or(TReportPeriod{});
    // The medium's own dates fill a side of the period left open; both given, the walk over the
    // medium that finds them is spared.
    const bool open = !given.From.isValid() || !given.To.isValid();
    // The medium is scanned only when a side is open; an empty TMediumContents stands in when both
    // dates were given.
    const TMediumContents contents = open ? ScanContents(medium.Folder) : TMediumContents{};
    if (open && contents.IsEmpty())
        throw TAppError(NoReportsText);
    // For example, with only --from given, the end becomes the last date on the medium.
    request.Period = PeriodOfDates(given.From.isValid() ? given.From : contents.DateFrom,
                                   given.To.isValid() ? given.To : contents.DateTo);
    // The walk that found the dates listed the files too.
    if (open)
        request.Files = ReportFilesOfEntries(medium.Folder, contents.Entries, request.Period.FirstDate(),
                                             request.Period.LastDate());

    // Result lines go out after each file; receipts wait in a spool, taken from the file while it
    // is loaded, since they are printed in the order of the receipt list.
    TSearchOutput out;
    // Both are tied to --receipts, because the callback hands the new receipts and their printouts
    // to the spool together.
    out.KeepNewReceipts = request.ShowReceipts;
    out.CollectNewPrintouts = request.ShowReceipts;
    request.ShowFirstReceipt = false;
    TCliLines lines(context, parser);
    // The spool lives until the end of the command, when its receipts are written.
    TReceiptSpool spool;
    TCliProgress progress(context.Err(), context.ShowProgress(lines.Streams()), u"Raporty"_s);
    const QString caption =
        RunSalesSearch(request, out, progress.Fn(), [&](const QString &, const TReportText &, TSearchOutput &o) {
            // The spool holds the list: the search's own copy of it would grow with every file.
            spool.Keep(std::exchange(o.NewReceipts, {}), o.NewPrintouts, o.NewPrintoutSizes);
            o.Receipts.clear();
            // Once the search has switched to the receipt list, no per-file result lines are
            // written; the title and the spool take over at the end.
            if (!o.ReceiptListShown) {
                for (const QString &line : o.TakeResult())
                    lines.Add(line);
            }
        });
    progress.Finish();
    // Receipts are printed only when the search showed the receipt list and the spool holds some;
    // otherwise the search's final result lines go out.
    if (out.ReceiptListShown && spool.Count() > 0) {
        for (const QString &line : std::as_const(out.Title))
            lines.Add(line);
        // Printed text goes out as it is; only a PDF needs the receipts as lines.
        if (lines.Streams())
            spool.EmitAll([&context](QByteArrayView bytes) { context.WriteUtf8(bytes); });
        else
            spool.EmitAll([&lines](QByteArrayView bytes) { lines.AddUtf8(bytes); });
    } else {
        // The search's final result lines, written when no receipts are printed.
        for (const QString &line : std::as_const(out.Result))
            lines.Add(line);
    }
    // Search output is not in block mode, and an empty caption falls back to a generic title.
    lines.Finish(false, caption.isEmpty() ? u"Wyszukiwanie sprzedaży"_s : caption);
    return ExitOk;
}
