/*
 * Implements the export and summary commands. Each parses its options and validates the format
 * before touching the reports folder. It then builds a TMediaCatalogue, requires it to hold media
 * and settles a period, either from the options or as the latest month on the media in play. For
 * each printer it gathers the media and report files of that period as TExportPrinter values.
 * ReadPrinters turns these into rows through BuildReportExport, showing progress on the error
 * stream. export chooses one printer through SelectMedium or, with --all-printers, every printer.
 * summary always uses every printer and condenses the rows with SummariseChain. Deliver then
 * writes the result to standard output or to --output.
 */
#include <optional>

#include <QDir>

#include "reports/cli/CliArchive.h"
#include "reports/cli/CliCommands.h"
#include "reports/cli/CliPeriod.h"
#include "reports/cli/CliSupport.h"
#include "reports/engine/ChainSummary.h"
#include "reports/engine/ExportForms.h"
#include "reports/engine/MediaCatalogue.h"
#include "reports/engine/ReportExport.h"
#include "reports/engine/ReportFormat.h"
#include "shared/ArchiveLayout.h"

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr auto FormatOption = u"format";
constexpr auto OutputOption = u"output";
constexpr auto AllPrintersOption = u"all-printers";
constexpr auto AllMediaOption = u"all-media";

QString Opt(const char16_t *name)
{
    return QString::fromUtf16(name);
}

// The --format value, one of the allowed (the first when not given).
QString ReadFormat(const TCliParser &parser, const QStringList &allowed)
{
    // When --format is absent the first allowed entry wins, so the order of the list sets the
    // default: csv for export, text for summary.
    if (!parser.IsSet(Opt(FormatOption)))
        return allowed.first();
    // Case and surrounding spaces are ignored, so " XLSX " is accepted as xlsx. The error quotes
    // the raw value.
    QString format = parser.Value(Opt(FormatOption)).trimmed().toLower();
    if (!allowed.contains(format))
        throw TCliUsageError(u"Opcja --format przyjmuje %1, a nie „%2”."_s.arg(allowed.join(u" albo "_s),
                                                                              parser.Value(Opt(FormatOption))));
    return format;
}

// The latest month any of the media holds reports of; empty when none holds one.
QString LatestMonth(const TMediaCatalogue &media, const QList<qsizetype> &indexes)
{
    QString latest;
    for (const qsizetype ix : indexes) {
        const QStringList months = ListMediumMonths(media.At(ix).Folder);
        // Month texts are compared as strings, with the year leading, so "2024\03" beats
        // "2023\12". The empty starting value loses to any month. Each medium contributes the last
        // entry ListMediumMonths gives.
        if (!months.isEmpty() && months.last() > latest)
            latest = months.last();
    }
    return latest;
}

QList<qsizetype> AllMedia(const TMediaCatalogue &media)
{
    QList<qsizetype> all;
    for (qsizetype i = 0; i < media.Media().size(); ++i)
        all << i;
    return all;
}

// The period given, else the month of the latest reports of the media.
TReportPeriod PeriodOrLatestMonth(const TCliParser &parser, const TMediaCatalogue &media,
                                  const QList<qsizetype> &indexes, TPeriodChoices choices = TPeriodChoices::All)
{
    if (const std::optional<TReportPeriod> given = ReadPeriod(parser, choices))
        return *given;
    // Only Month is filled in for this default period.
    TReportPeriod period;
    period.Month = LatestMonth(media, indexes);
    if (period.Month.isEmpty())
        throw TAppError(u"Na wybranych nośnikach nie ma żadnego raportu dobowego."_s);
    return period;
}

// The printer's media among indexes that hold reports of the period, in medium order.
TExportPrinter PrinterOf(const TMediaCatalogue &media, const QString &device, const QList<qsizetype> &indexes,
                         const TReportPeriod &period)
{
    // Media with no report file in the period are left out, so an empty Media list means the
    // printer has nothing for the period.
    TExportPrinter printer{device, {}};
    for (const qsizetype ix : indexes) {
        const TCatalogMedium &m = media.At(ix);
        QStringList files = ReportFilesInPeriod(m.Folder, period);
        if (!files.isEmpty())
            printer.Media.append(TExportMedium{m.MediumText, std::move(files)});
    }
    return printer;
}

// Every printer of the reports folder over all its media that hold the period.
QList<TExportPrinter> EveryPrinter(const TMediaCatalogue &media, const TReportPeriod &period)
{
    QList<TExportPrinter> printers;
    // Printers without reports in the period are still added, with empty Media; ReadPrinters
    // decides whether anything at all was found.
    for (const QString &device : media.Devices())
        printers << PrinterOf(media, device, media.MediaOf(device), period);
    return printers;
}

TExportResult ReadPrinters(TCliContext &context, const QList<TExportPrinter> &printers)
{
    bool any = false;
    // At least one printer must have at least one medium with files, or nothing is read.
    for (const TExportPrinter &p : printers)
        any = any || !p.Media.isEmpty();
    if (!any)
        throw TAppError(u"W wybranym okresie nie ma żadnego raportu dobowego."_s);
    // Progress goes to the error stream, so standard output carries only the export bytes.
    TCliProgress progress(context.Err(), context.ShowProgress(), u"Raporty"_s);
    TExportResult result = BuildReportExport(printers, progress.Fn());
    progress.Finish();
    return result;
}

// The bytes to stdout, or whole into --output.
void Deliver(TCliContext &context, const TCliParser &parser, const QByteArray &bytes, qsizetype rows)
{
    if (!parser.IsSet(Opt(OutputOption))) {
        context.WriteUtf8(bytes);
        return;
    }
    // With --output, the file name is echoed afterwards together with the row count the caller
    // passes in.
    const QString file = parser.Value(Opt(OutputOption));
    SaveWholeFile(file, bytes);
    context.WriteText(u"Zapisano %1 (wierszy: %2)\n"_s.arg(QDir::toNativeSeparators(file)).arg(rows));
}

// The printer chosen as periodic chooses it, over its chosen medium or, with --all-media, over
// its media up to that one that hold the period.
TExportPrinter OnePrinter(TCliContext &context, const TCliParser &parser, const QString &dir)
{
    TDF_Params &params = context.Params();
    // The printer and disk number remembered in the parameters act as the remembered device and
    // medium text.
    const TCliMedium medium = SelectMedium(dir, parser, {params.ReportCashReg(), params.ReportDiskNo()});
    const TMediaCatalogue media(dir);
    QList<qsizetype> earlier;
    qsizetype chosen = -1;
    // Splits the printer's media around the chosen number. For media 1, 2 and 3 with 2 chosen,
    // medium 1 goes to earlier, medium 2 becomes chosen and medium 3 is ignored.
    for (const qsizetype ix : media.MediaOf(medium.Device)) {
        if (media.At(ix).Number < medium.Number)
            earlier << ix;
        else if (media.At(ix).Number == medium.Number)
            chosen = ix;
    }
    // The default period is the latest month of the chosen medium alone, even when earlier media
    // are later added with --all-media.
    const TReportPeriod period = PeriodOrLatestMonth(parser, media, {chosen});
    TExportPrinter printer = PrinterOf(media, medium.Device, {chosen}, period);
    const TExportPrinter before = PrinterOf(media, medium.Device, earlier, period);
    if (parser.IsSet(Opt(AllMediaOption))) {
        // Earlier media go first, so rows stay in medium order.
        printer.Media = before.Media + printer.Media;
    } else if (!before.Media.isEmpty()) {
        // Without --all-media the export keeps only the chosen medium. The warning on the error
        // stream names just the first earlier medium that also holds the period.
        context.Err().write(u"Uwaga: dane okresu są także na nośniku %1; eksport obejmuje tylko nośnik %2.\n"_s
                                .arg(before.Media.first().MediumText, medium.MediumText)
                                .toUtf8());
    }
    return printer;
}

QString PeriodText(const TReportPeriod &p)
{
    // Month and date periods return inside the switch; the Reports case falls out to the
    // report-number range below.
    switch (p.Type) {
    case TPeriodicType::Month:
        return u"Miesiąc: "_s + PrintedMonth(p.Month);
    case TPeriodicType::Dates:
        return u"Od "_s + DateText(p.FirstDate()) + u" do "_s + DateText(p.LastDate());
    case TPeriodicType::Reports:
        break;
    }
    return u"Nr rap.  Od %1 do %2"_s.arg(p.FirstReport()).arg(p.LastReport());
}

} // namespace

int RunExportCommand(TCliContext &context, const QStringList &args)
{
    TCliParser parser(u"export"_s,
                      u"Eksport raportów dobowych dla księgowości: jeden wiersz na raport dobowy (stawki, sprzedaż i "
                      u"PTU każdej litery, łączne kwoty, paragony) w okresie jak w poleceniu periodic, dla jednej "
                      u"drukarki (--printer) albo wszystkich drukarek folderu raportów (--all-printers, każda po "
                      u"wszystkich nośnikach okresu). CSV (domyślnie) otwiera się dwukrotnym kliknięciem w polskim arkuszu "
                      u"kalkulacyjnym; XLSX to skoroszyt dla arkusza w dowolnym języku (kwoty jako liczby, daty jako "
                      u"daty) z drugim arkuszem podsumowania okresu wg walut; JSON zawiera to samo podsumowanie."_s);
    AddMediumOptions(parser);
    parser.Add(Opt(AllPrintersOption), u"Wszystkie drukarki folderu raportów."_s);
    AddPeriodOptions(parser);
    parser.Add(Opt(AllMediaOption), u"Wszystkie nośniki okresu wybranej drukarki, nie tylko wybrany."_s);
    parser.Add(Opt(FormatOption), u"Postać wyniku: csv (domyślnie), xlsx albo json."_s, u"postać"_s);
    parser.Add(Opt(OutputOption), u"Zapisuje wynik do pliku (w całości albo wcale) zamiast na wyjście."_s, u"plik"_s);
    AddReportsDirOption(parser);
    if (!ParseCommandLine(context, parser, args))
        return ExitOk;
    const QString format = ReadFormat(parser, {u"csv"_s, u"xlsx"_s, u"json"_s});
    // An XLSX workbook is refused only when it would reach a terminal; a pipe or redirected output
    // is allowed.
    if (format == u"xlsx"_s && !parser.IsSet(Opt(OutputOption)) && context.OutIsTerminal())
        throw TCliUsageError(u"Skoroszyt XLSX nie nadaje się do terminala; podaj plik opcją --output."_s);
    const bool allPrinters = parser.IsSet(Opt(AllPrintersOption));
    // These literal names are the ones AddMediumOptions registers.
    if (allPrinters && (parser.IsSet(u"printer"_s) || parser.IsSet(u"medium"_s)))
        throw TCliUsageError(u"Opcja --all-printers wyklucza --printer i --medium."_s);

    const QString dir = context.ReportsDirectory(parser);
    const TMediaCatalogue media(dir);
    // Checked before any period default is worked out, so an empty folder reports that no media
    // exist rather than that no reports exist.
    RequireMedia(media, dir);
    QList<TExportPrinter> printers;
    if (allPrinters)
        printers = EveryPrinter(media, PeriodOrLatestMonth(parser, media, AllMedia(media)));
    else
        printers << OnePrinter(context, parser, dir);
    const TExportResult result = ReadPrinters(context, printers);
    // ReadFormat has already limited the value, so anything other than json or xlsx here is csv.
    const TExportForm form = format == u"json"_s ? TExportForm::Json
                           : format == u"xlsx"_s ? TExportForm::Xlsx
                                                 : TExportForm::Csv;
    Deliver(context, parser, ExportBytes(form, result), result.Rows.size());
    return ExitOk;
}

int RunSummaryCommand(TCliContext &context, const QStringList &args)
{
    TCliParser parser(u"summary"_s,
                      u"Zestawienie okresu wszystkich drukarek folderu raportów: dla każdej drukarki i waluty jej "
                      u"nośniki, pierwszy i ostatni raport, liczba paragonów i sumy wg liter PTU, potem suma dla "
                      u"każdej waluty. Drukarka, której dane okresu są na dwóch nośnikach, jest czytana z obu. "
                      u"Bez --month i --from/--to: ostatni miesiąc w folderze raportów."_s);
    // summary offers no --reports range, and PeriodOrLatestMonth below reads with the same
    // choices.
    AddPeriodOptions(parser, TPeriodChoices::MonthOrDates);
    parser.Add(Opt(FormatOption), u"Postać wyniku: text (domyślnie), csv albo json."_s, u"postać"_s);
    parser.Add(Opt(OutputOption), u"Zapisuje CSV albo JSON do pliku (w całości albo wcale)."_s, u"plik"_s);
    AddOutputOptions(parser);
    if (!ParseCommandLine(context, parser, args))
        return ExitOk;
    const QString format = ReadFormat(parser, {u"text"_s, u"csv"_s, u"json"_s});
    // --pdf belongs to text output and --output to csv and json; each is refused with the other
    // kind.
    if (format != u"text"_s && parser.IsSet(u"pdf"_s))
        throw TCliUsageError(u"Opcja --pdf dotyczy tylko postaci text."_s);
    if (format == u"text"_s && parser.IsSet(Opt(OutputOption)))
        throw TCliUsageError(u"Opcja --output dotyczy postaci csv i json; dla tekstu --pdf."_s);

    const QString dir = context.ReportsDirectory(parser);
    const TMediaCatalogue media(dir);
    RequireMedia(media, dir);
    const TReportPeriod period = PeriodOrLatestMonth(parser, media, AllMedia(media), TPeriodChoices::MonthOrDates);
    // ReadPrinters throws when no printer has a report in the period, so the summary never works
    // on nothing.
    const TChainSummary summary = SummariseChain(ReadPrinters(context, EveryPrinter(media, period)).Rows);
    if (format == u"text"_s) {
        // Text goes through Emit with the parser, so the options from AddOutputOptions decide
        // where it lands.
        context.Emit(parser, ChainSummaryText(summary, PeriodText(period)), true, u"Zestawienie drukarek"_s);
        return ExitOk;
    }
    Deliver(context, parser, format == u"json"_s ? ChainSummaryJson(summary) : ChainSummaryCsv(summary),
            summary.Printers.size() + summary.Totals.size());
    return ExitOk;
}
