/*
 * Implements the media and info commands. media lists every medium of the reports folder as a
 * fixed-width table. For each medium it scans the folder for its report number range, report count
 * and date span, and checks whether the medium's key file exists. info picks one medium through
 * SelectMedium, loads its labels and lets MediumInfoReport fill the lines. Both commands hand
 * their lines to Emit, so AddOutputOptions must be added before parsing.
 */
#include <QDir>
#include <QFileInfo>

#include "reports/cli/CliArchive.h"
#include "reports/cli/CliCommands.h"
#include "reports/cli/CliSupport.h"
#include "reports/engine/MediumInfo.h"
#include "reports/engine/ReportFormat.h"
#include "shared/ArchiveLayout.h"
#include "shared/TDiskLabel_class.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// Widths in characters. leftJustified pads without truncating, so a longer value pushes the later
// columns to the right.
constexpr int DeviceColumn = 15;
constexpr int MediumColumn = 9;
constexpr int NumberColumn = 8;
constexpr int CountColumn = 9;
constexpr int PeriodColumn = 26;

QString MediumRow(const TCliMedium &m)
{
    const TMediumContents c = ScanContents(m.Folder);
    // An empty medium shows "-" for the report numbers and the period, while the count column
    // still prints the entry count of 0.
    const bool any = !c.IsEmpty();
    const QString period = any ? DateText(c.DateFrom) + u" ÷ "_s + DateText(c.DateTo) : u"-"_s;
    // A medium counts as sealed when its key file exists at the path KeyFilePath builds from
    // folder, device and number.
    const bool sealed = QFileInfo::exists(KeyFilePath(m.Folder, m.Device, m.Number));
    return m.Device.leftJustified(DeviceColumn) + m.MediumText.leftJustified(MediumColumn) +
           (any ? QString::number(c.ReportFrom) : u"-"_s).leftJustified(NumberColumn) +
           (any ? QString::number(c.ReportTo) : u"-"_s).leftJustified(NumberColumn) +
           QString::number(c.Entries.size()).leftJustified(CountColumn) + period.leftJustified(PeriodColumn) +
           (sealed ? u"jest"_s : u"brak"_s);
}

} // namespace

int RunMediaCommand(TCliContext &context, const QStringList &args)
{
    TCliParser parser(u"media"_s, u"Wypisuje drukarki i ich nośniki z folderu raportów: zakres numerów raportów, "
                                  u"liczbę raportów, okres i obecność klucza nośnika."_s);
    AddOutputOptions(parser);
    if (!ParseCommandLine(context, parser, args))
        return ExitOk;
    const QString dir = context.ReportsDirectory(parser);
    const QList<TCliMedium> media = TMediaCatalogue(dir).Media();
    QStringList lines{u"Folder raportów: "_s + QDir::toNativeSeparators(dir), QString()};
    // An empty folder still yields the folder line and a blank line, followed by the no-media
    // message instead of a table.
    if (media.isEmpty()) {
        lines << u"Brak nośników."_s;
    } else {
        lines << u"Drukarka"_s.leftJustified(DeviceColumn) + u"Nośnik"_s.leftJustified(MediumColumn) +
                     u"Raporty"_s.leftJustified(NumberColumn) + u"do"_s.leftJustified(NumberColumn) +
                     u"Liczba"_s.leftJustified(CountColumn) + u"Okres"_s.leftJustified(PeriodColumn) + u"Klucz"_s;
        TCliProgress progress(context.Err(), context.ShowProgress(), u"Nośniki"_s);
        for (qsizetype i = 0; i < media.size(); ++i) {
            // Progress shows the index of the medium about to be scanned, out of the total, before
            // its row is built.
            progress.Show(static_cast<int>(i), static_cast<int>(media.size()));
            lines << MediumRow(media.at(i));
        }
    }
    context.Emit(parser, lines, false, u"Nośniki"_s);
    return ExitOk;
}

int RunInfoCommand(TCliContext &context, const QStringList &args)
{
    TCliParser parser(u"info"_s, u"Informacja o nośnikach: zakresy raportów i obroty z etykiet nośnika."_s);
    AddMediumOptions(parser);
    AddOutputOptions(parser);
    if (!ParseCommandLine(context, parser, args))
        return ExitOk;
    TDF_Params &params = context.Params();
    // The remembered printer and disk number come from the same parameters the export command
    // uses.
    const TCliMedium medium =
        SelectMedium(context.ReportsDirectory(parser), parser, {params.ReportCashReg(), params.ReportDiskNo()});
    TDiskLabelList labels;
    LoadMediumLabels(medium, labels);
    QStringList lines;
    MediumInfoReport(lines, labels, medium.Device, medium.MediumText);
    context.Emit(parser, lines, false, u"Informacja o nośnikach - nośnik: "_s + medium.MediumText);
    return ExitOk;
}
