/*
 * Builds periodic reports for the command line from the archived data of printer media. The
 * periodic command picks one medium, scans its report entries and months, fills a TPeriodicRequest
 * and builds the report. When the builder answers that the period's data also lie on an earlier
 * medium, the command either rebuilds over all media of the period (with --all-media) or warns and
 * rebuilds for the chosen medium only. The total command gathers medium folders, from repeated
 * --media-dir options or from the catalogue of the reports folder. It then feeds the total
 * builder, offering every folder in turn, until the builder stops asking for a next medium. Both
 * commands hand their lines to the context's Emit, which writes them out or to a PDF.
 */
#include <optional>

#include <QDir>
#include <QFileInfo>

#include "reports/cli/CliArchive.h"
#include "reports/cli/CliCommands.h"
#include "reports/cli/CliPeriod.h"
#include "reports/cli/CliSupport.h"
#include "reports/engine/PeriodicReport.h"
#include "reports/engine/PeriodicReportMedia.h"
#include "reports/engine/TotalReport.h"
#include "shared/ArchiveLayout.h"
#include "shared/ArchiveScan.h"
#include "shared/Clock.h"
#include "shared/ProjectUtils.h"
#include "shared/TDiskLabel_class.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// Option names are kept as UTF-16 literals, and Opt turns them into QString for the parser.
constexpr auto ShortOption = u"short";
constexpr auto MediaDirOption = u"media-dir";
constexpr auto AllMediaOption = u"all-media";

// The name must be a null-terminated UTF-16 literal, as the constants above are.
QString Opt(const char16_t *name)
{
    return QString::fromUtf16(name);
}

// The warning goes to the error stream as one UTF-8 line, so it stays apart from the report text
// on the output.
void Warn(TCliContext &context, const QString &text)
{
    context.Err().write((u"Uwaga: "_s + text + u'\n').toUtf8());
}

} // namespace

int RunPeriodicCommand(TCliContext &context, const QStringList &args)
{
    TCliParser parser(u"periodic"_s,
                      u"Raport okresowy jednego nośnika: miesięczny (--month), wg dat (--from i --to) lub wg numerów "
                      u"raportów (--reports); bez nich miesięczny za ostatni miesiąc nośnika. Gdy dane okresu są "
                      u"także na wcześniejszym nośniku, raport obejmuje tylko wybrany nośnik (jak odpowiedź „Tak” "
                      u"w programie Lumeno), a z --all-media wszystkie nośniki okresu, od najwcześniejszego do "
                      u"wybranego (jak odpowiedź „Nie”)."_s);
    AddMediumOptions(parser);
    AddPeriodOptions(parser);
    parser.Add(Opt(ShortOption), u"Raport skrócony (domyślnie pełny)."_s);
    parser.Add(Opt(AllMediaOption), u"Raport po wszystkich nośnikach okresu, nie tylko po wybranym."_s);
    AddOutputOptions(parser);
    // ParseCommandLine answers false once it has printed the help, and the command then ends
    // successfully without building anything.
    if (!ParseCommandLine(context, parser, args))
        return ExitOk;
    // ReadPeriod gives no value when no period option is set, and the last-month fallback below
    // then applies.
    const std::optional<TReportPeriod> period = ReadPeriod(parser);

    TDF_Params &params = context.Params();
    const TCliMedium medium =
        SelectMedium(context.ReportsDirectory(parser), parser, {params.ReportCashReg(), params.ReportDiskNo()});
    TDiskLabelList labels;
    LoadMediumLabels(medium, labels);
    QStringList entries;
    // Only the entry list is asked of ScanMedium here; its other four arguments are null.
    ScanMedium(medium.Folder, entries, nullptr, nullptr, nullptr, nullptr);
    const QStringList months = ListMediumMonths(medium.Folder);

    TPeriodicRequest request;
    request.MediumFolder = medium.Folder;
    request.DeviceText = medium.Device;
    request.MediumText = medium.MediumText;
    request.MediumNumber = medium.Number;
    request.Short = parser.IsSet(Opt(ShortOption));
    request.Labels = &labels;
    request.Clock = context.Clock();
    // An empty month list marks a medium without reports; the builder gets this as a flag instead
    // of the command failing here.
    request.NoReportsOnMedium = months.isEmpty();
    request.ReportEntries = entries;
    // Without period options the last month listed is used; on an empty list, value(-1) gives an
    // empty QString rather than failing.
    request.Period = period ? *period : PeriodOfMonth(months.value(months.size() - 1));
    if (request.Period.Type == TPeriodicType::Reports) {
        IndexOfReport(entries, request.Period.ReportFrom, false);
        IndexOfReport(entries, request.Period.ReportTo, true);
    }

    // The same progress callback serves every build below, and the bar simply redraws as the
    // percentages change.
    TCliProgress progress(context.Err(), context.ShowProgress(), u"Raporty"_s);
    TPeriodicResult result = BuildPeriodicReport(request, progress.Fn());
    // The builder stopped because the period's data also lie on an earlier medium, whose number is
    // in result.EarlierMedium.
    if (result.Status == TPeriodicStatus::AskEarlierMedia) {
        if (parser.IsSet(Opt(AllMediaOption))) {
            // The first result's caption is kept and put back, so the report over all media
            // carries the same caption as the single-medium one.
            const QString caption = result.Caption;
            result = BuildPeriodicReportOverMedia(request, context.ReportsDirectory(parser), result.EarlierMedium,
                                                  progress.Fn());
            result.Caption = caption;
        } else {
            Warn(context, u"dane okresu są także na nośniku %1; raport obejmuje tylko nośnik %2."_s
                              .arg(DiskNumberText(result.EarlierMedium), medium.MediumText));
            // This makes the second build keep to the selected medium, as the warning just written
            // says.
            request.CurrentMediumOnly = true;
            result = BuildPeriodicReport(request, progress.Fn());
        }
    }
    // The bar is completed and its line ended before any report text or error goes out.
    progress.Finish();
    // Both failures become a TAppError with the builder's message; every other status is printed.
    if (result.Status == TPeriodicStatus::NoReports || result.Status == TPeriodicStatus::MixedCurrencies)
        throw TAppError(result.Message);
    context.Emit(parser, result.Lines, true, result.Caption);
    return ExitOk;
}

// Builds the total report of one printer over its media from medium 1 to the last; the folders may
// be given in any order.
int RunTotalCommand(TCliContext &context, const QStringList &args)
{
    TCliParser parser(u"total"_s,
                      u"Łączny raport okresowy drukarki po wszystkich jej nośnikach, od nośnika 1 do ostatniego. "
                      u"Foldery nośników podaje się opcją --media-dir (w dowolnej kolejności, każdy raz); bez niej "
                      u"są to foldery nośników drukarki w folderze raportów."_s);
    parser.Add(u"printer"_s, u"Numer unikatowy drukarki, np. \"ABC 12345678\"."_s, u"numer"_s);
    parser.Add(Opt(MediaDirOption), u"Folder z danymi jednego nośnika (opcja powtarzana)."_s, u"folder"_s);
    parser.Add(Opt(ShortOption), u"Raport skrócony (domyślnie pełny)."_s);
    AddOutputOptions(parser);
    if (!ParseCommandLine(context, parser, args))
        return ExitOk;

    QStringList folders;
    // With --media-dir the printer is only used to check the cash register the builder finds.
    QString device = parser.IsSet(u"printer"_s) ? ParsePrinter(parser.Value(u"printer"_s)) : QString();
    if (parser.IsSet(Opt(MediaDirOption))) {
        // Each folder must exist and is stored absolute, with native separators and passed through
        // EnsureTrailingChar, as ReportsDirectory treats the reports folder.
        for (const QString &dir : parser.Values(Opt(MediaDirOption))) {
            if (!QFileInfo(dir).isDir())
                throw TAppError(u"Folder %1 nie istnieje."_s.arg(QDir::toNativeSeparators(dir)));
            folders << EnsureTrailingChar(QDir::toNativeSeparators(QDir(dir).absolutePath()));
        }
    } else {
        const QString dir = context.ReportsDirectory(parser);
        const TMediaCatalogue media(dir);
        // Without --media-dir, SelectDevice settles the printer and its value replaces the parsed
        // one; the folders are those the catalogue lists for it.
        device = SelectDevice(media, dir, parser.Value(u"printer"_s), context.Params().ReportCashReg());
        for (const qsizetype ix : media.MediaOf(device))
            folders << media.At(ix).Folder;
    }

    // The last medium is the folder holding the most labels of the printer.
    QString lastFolder;
    // Starting at -1 lets even a folder with no labels be taken, and with >= the later folder wins
    // a tie: counts 3, 5, 5 pick the third folder.
    int mostLabels = -1;
    for (const QString &folder : std::as_const(folders)) {
        TDiskLabelList labels;
        // A fresh copy of device for each folder keeps whatever LoadDiskLabels does with its
        // argument from reaching device or the next folder.
        QString cashRegister = device;
        LoadDiskLabels(folder, cashRegister, labels);
        if (labels.Count() >= mostLabels) {
            mostLabels = labels.Count();
            lastFolder = folder;
        }
    }

    TTotalReportBuilder builder(parser.IsSet(Opt(ShortOption)), context.Clock());
    TTotalReportBuilder::TStep step = builder.Start(lastFolder);
    // NoLabels means the chosen folder gave the builder no labels, and its error text is shown.
    if (step == TTotalReportBuilder::TStep::NoLabels)
        throw TAppError(builder.ErrorText());
    // When a printer was named, the labels found must be that printer's.
    if (!device.isEmpty() && builder.CashRegister() != device)
        throw TAppError(u"Podane foldery nie zawierają etykiet nośników drukarki %1."_s.arg(device));
    // For each medium the builder asks for, every folder is offered until one is not WrongFolder,
    // so the order of --media-dir does not matter.
    while (step == TTotalReportBuilder::TStep::NextMedium) {
        TCliProgress progress(context.Err(), context.ShowProgress(), u"Nośnik %1"_s.arg(builder.CurrentDisk()));
        // Preset so that if no folder is offered at all, the medium counts as missing.
        step = TTotalReportBuilder::TStep::WrongFolder;
        for (const QString &folder : std::as_const(folders)) {
            step = builder.AddMedium(folder, progress.Fn());
            if (step != TTotalReportBuilder::TStep::WrongFolder)
                break;
        }
        if (step == TTotalReportBuilder::TStep::WrongFolder)
            throw TAppError(u"Brak folderu nośnika %1 drukarki %2 wśród podanych folderów."_s.arg(
                DiskNumberText(builder.CurrentDisk()), builder.CashRegister()));
    }
    // The caption carries the cash register the builder read from the labels.
    context.Emit(parser, builder.Lines(), true, u"Łączny raport okresowy "_s + builder.CashRegister());
    return ExitOk;
}
