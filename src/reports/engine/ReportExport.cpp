/*
 * Turns the daily report files of several printers into export rows and periodic summaries.
 * BuildReportExport lists every file as an item and lets RunInOrder read and parse items. Each
 * result is then added here in file order: ReadRow gives the row, and one TPrinterSums per printer
 * sums the loaded reports as the periodic report does. ExportSourceOf picks the media and files a
 * periodic request reads.
 */
#include "reports/engine/ReportExport.h"

#include <optional>
#include <utility>

#include <QDir>
#include <QSaveFile>
#include <QTime>

#include "reports/engine/DailyReport.h"
#include "reports/engine/LoadedReport.h"
#include "reports/engine/PeriodAssembly.h"
#include "reports/engine/PeriodicReportMedia.h"
#include "reports/engine/ReportText.h"
#include "shared/WorkPool.h"
#include "shared/AppError.h"
#include "shared/ArchiveLayout.h"
#include "shared/ProjectUtils.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// The row of one daily report: its figures added, as the periodic report adds them, to fresh sums.
TExportRow ReadRow(const TBlockParts &parts)
{
    // A block whose figures failed to parse carries the exception; rethrowing it here makes the
    // file fail instead of yielding a zero row.
    if (parts.FiguresError)
        std::rethrow_exception(parts.FiguresError);
    TReportSums day;
    ResetSums(day);
    TStawkiPTU rates;
    AddDailyFigures(parts.Figures, day, rates);
    TExportRow row;
    row.Report = day.CurrentRep;
    row.Date = day.CurrRepDate;
    row.Currency = day.Waluta;
    row.Rates = rates.Stawka;
    for (int l = 0; l < PtuLetters; ++l) {
        // Sales come from the taxed row while the letter's rate is a percentage and from the
        // untaxed row otherwise. Only taxed letters add to Tax and TaxTotal, so a letter at
        // RateExempt leaves its Tax at 0.
        const int taxRow = IsTaxedRate(rates.Stawka[l]) ? TaxedRow : UntaxedRow;
        row.Sales[l] = day.PTUSums[taxRow][l].Netto;
        if (taxRow == TaxedRow) {
            row.Tax[l] = day.PTUSums[TaxedRow][l].PTU;
            row.TaxTotal += row.Tax[l];
        }
    }
    row.Due = day.ReportSum;
    row.Receipts = day.ParLicba;
    row.Cancelled = day.ParAnulLb;
    row.CancelledValue = day.ParAnulWar;
    row.RamCleared = day.ZerRAM > 0;
    return row;
}

// One printer's periodic sums, closed into a summary at each change of currency as the
// periodic report closes its sub-periods.
class TPrinterSums
{
public:
    TPrinterSums(const QString &device, QList<TExportSummary> &out) : fDevice(device), fOut(out)
    {
        fState.BeginPeriod();
        fOptions.Short = true;
        fOptions.Title = device;
    }

    // Must be called in file order. A currency different from the open part's closes that part
    // first, so reports in PLN, PLN, EUR give two summaries. fScratch takes the printout text
    // AddLoadedReport writes and is emptied each time, since only the sums are kept.
    void Add(const TLoadedReport &loaded, const QString &medium)
    {
        const TRaportFiskalny &report = loaded.Report;
        // As the periodic report: an empty period currency takes the report's, any other
        // difference closes the part and opens the next.
        if (!fState.Currency.isEmpty() && report.Waluta != fState.Currency)
            Close();
        if (fState.Currency.isEmpty())
            fState.Currency = report.Waluta;
        ++fReports;
        if (!fMedia.contains(medium))
            fMedia << medium;
        AddLoadedReport(loaded, fState, fScratch, fOptions);
        fScratch.clear();
    }

    void Close()
    {
        // A part with no reports adds nothing, so a second Close after the last Add is harmless.
        if (fReports == 0)
            return;
        // The summary adds the tax amounts it prints; its text is not wanted here.
        WriteSummary(fScratch, true, fState.Previous, fState.Sums, fDevice, QTime(0, 0));
        fScratch.clear();
        fOut.append(TExportSummary{fDevice, fMedia, fState.Sums, fState.Previous});
        fState.BeginPeriod();
        fMedia.clear();
        fReports = 0;
    }

private:
    QString fDevice;
    QList<TExportSummary> &fOut;
    TPeriodState fState;
    TAssemblyOptions fOptions;
    QStringList fScratch;
    QStringList fMedia;
    int fReports = 0;
};

} // namespace

TExportResult BuildReportExport(const QList<TExportPrinter> &printers, const TProgressFn &progress)
{
    TExportResult result;
    int total = 0;
    for (const TExportPrinter &p : printers) {
        for (const TExportMedium &m : p.Media)
            total += static_cast<int>(m.Files.size());
    }
    // The files are read on several threads; rows and sums are made here, in file order.
    struct TItem
    {
        qsizetype Printer;
        const TExportMedium *Medium;
        QString Path;
    };
    struct TRead
    {
        TLoadedReport Loaded;
        TExportRow Row;
    };
    QList<TItem> items;
    for (qsizetype p = 0; p < printers.size(); ++p) {
        for (const TExportMedium &m : printers.at(p).Media) {
            for (const QString &path : m.Files)
                items.append({p, &m, path});
        }
    }
    // The printer whose sums are open is replaced, after closing, when the items move on. This
    // relies on items being grouped by printer, as the loops above build them.
    std::optional<TPrinterSums> sums;
    qsizetype printer = -1;
    const std::function<bool(int)> proceed = [&](int i) {
        if (progress && !progress(i, total)) {
            result.Interrupted = true;
            return false;
        }
        return true;
    };
    const std::function<TRead(int)> read = [&items](int i) {
        TRead r{LoadDailyReport(items.at(i).Path, false), {}};
        r.Row = ReadRow(r.Loaded.Parts);
        return r;
    };
    const std::function<void(int, TRead &)> add = [&](int i, TRead &r) {
        const TItem &item = items.at(i);
        if (item.Printer != printer) {
            if (sums)
                sums->Close();
            printer = item.Printer;
            sums.emplace(printers.at(printer).Device, result.Summaries);
        }
        r.Row.Device = printers.at(printer).Device;
        r.Row.MediumText = item.Medium->MediumText;
        result.Rows.append(std::move(r.Row));
        sums->Add(r.Loaded, item.Medium->MediumText);
    };
    // The open part of the last printer is closed only when RunInOrder returns true and at least
    // one item was added.
    if (RunInOrder<TRead>(total, proceed, read, add) && sums)
        sums->Close();
    return result;
}

TExportPrinter ExportSourceOf(const TPeriodicRequest &r, const QString &reportsDir, int fromMedium)
{
    const TReportPeriod &period = r.Period;
    TExportPrinter printer{r.DeviceText, {}};
    // With fromMedium 0 or less, only the request's own medium is read, from the request's folder;
    // other media come from reportsDir. For example, fromMedium 3 with MediumNumber 5 gives media
    // 3, 4 and 5.
    for (int n = fromMedium > 0 ? fromMedium : r.MediumNumber; n <= r.MediumNumber; ++n) {
        const QString folder = n == r.MediumNumber
            ? r.MediumFolder
            : MediumFolderPath(EnsureTrailingChar(reportsDir), r.DeviceText, n);
        printer.Media.append(TExportMedium{DiskNumberText(n), ReportFilesInPeriod(folder, period)});
    }
    return printer;
}

void SaveWholeFile(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    // A failed open, a short write or a failed commit each throw.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw TAppError(u"Nie można zapisać pliku %1."_s.arg(QDir::toNativeSeparators(path)));
}
