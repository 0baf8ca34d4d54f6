#include "PeriodicReportMedia.h"

#include <QDir>
#include <QFileInfo>

#include "AppError.h"
#include "ArchiveLayout.h"
#include "ArchiveScan.h"
#include "Clock.h"
#include "DailyReport.h"
#include "PeriodAssembly.h"
#include "ProjectUtils.h"
#include "TDiskLabel_class.h"

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr qsizetype MonthYearChars = 4;
constexpr qsizetype MonthFrom = 5;
constexpr qsizetype MonthChars = 2;

const QString MixedCurrenciesText = u"Wykonanie raportu miesięcznego jest niemożliwe, gdyż zawiera on sprzedaż w "
                                    u"różnych walutach. Proszę wykonać raport okresowy wg dat lub wg raportów."_s;

struct TMediumFiles
{
    int Number = 0;
    QStringList Files;
};

// The files of one medium folder that belong to the request, in report order.
QStringList FilesOfMedium(const TPeriodicRequest &r, const QString &folder)
{
    QStringList files;
    switch (r.Type) {
    case TPeriodicType::Month: {
        const QDate first(r.Month.left(MonthYearChars).toInt(), r.Month.mid(MonthFrom, MonthChars).toInt(), 1);
        if (!first.isValid())
            throw TAppError(u"Nieprawidłowy miesiąc raportu „%1”."_s.arg(r.Month));
        FindReportFiles(folder, files, first, first.addMonths(1).addDays(-1));
        break;
    }
    case TPeriodicType::Dates:
        FindReportFiles(folder, files, std::min(r.From, r.To), std::max(r.From, r.To));
        break;
    case TPeriodicType::Reports: {
        const int a = ScanEntryNumber(r.ReportEntries.value(r.RepFromIndex)).toInt();
        const int b = ScanEntryNumber(r.ReportEntries.value(r.RepToIndex)).toInt();
        QStringList entries;
        ScanMedium(folder, entries, nullptr, nullptr, nullptr, nullptr);
        for (const QString &e : std::as_const(entries)) {
            const int n = ScanEntryNumber(e).toInt();
            if (n >= std::min(a, b) && n <= std::max(a, b))
                files << ScanEntryPath(e);
        }
        break;
    }
    }
    return files;
}

} // namespace

TPeriodicResult BuildPeriodicReportOverMedia(const TPeriodicRequest &r, const QString &reportsDir,
                                             int fromMedium, const TProgressFn &progress)
{
    TPeriodicResult result;
    QList<TMediumFiles> media;
    int total = 0;
    for (int n = std::max(fromMedium, MinDiskNumber); n <= r.MediumNumber; ++n) {
        const QString folder = MediumFolderPath(EnsureTrailingChar(reportsDir), r.DeviceText, n);
        if (!QFileInfo(folder).isDir())
            throw TAppError(u"Brak folderu nośnika %1 drukarki %2 w folderze raportów (%3); raport z kilku "
                            u"nośników nie może zostać wykonany."_s
                                .arg(DiskNumberText(n), r.DeviceText, QDir::toNativeSeparators(reportsDir)));
        media.append(TMediumFiles{n, FilesOfMedium(r, folder)});
        total += static_cast<int>(media.last().Files.size());
    }
    if (total == 0) {
        result.Lines << NoSalesText.toString();
        return result;
    }

    const IClock &clock = r.Clock ? *r.Clock : SystemClock();
    const QDateTime now = clock.Now();
    QString lastFile;
    for (const TMediumFiles &m : std::as_const(media))
        if (!m.Files.isEmpty())
            lastFile = m.Files.last();
    const QStringList title = ReportTitle(lastFile);
    const auto header = [&](QStringList &lines) {
        lines += PeriodicHeader(title, now.date(), r.Type, r.Short, r.Month);
    };

    QStringList &lines = result.Lines;
    header(lines);
    TPeriodState state;
    state.BeginPeriod();
    state.Sums.Disk = r.MediumNumber;
    state.SlotSearchFrom = title.size();

    TAssemblyOptions options;
    options.Short = r.Short;
    options.RefuseCurrencyChange = r.Type == TPeriodicType::Month;
    options.KeepDisk = true;
    options.Title = r.DeviceText;
    options.Now = now.time();
    options.AppendHeader = header;
    options.TitleLineCount = title.size();

    const auto labelOf = [&r](int medium) -> const TDiskLabel * {
        const int ix = r.Labels ? r.Labels->ixOfDisk(medium) : -1;
        return ix >= 0 ? &r.Labels->Items(ix) : nullptr;
    };
    TReportText text;
    int done = 0;
    for (const TMediumFiles &m : std::as_const(media)) {
        state.Label = labelOf(m.Number);
        for (const QString &path : m.Files) {
            if (progress && !progress(done, total)) {
                lines << InterruptedText.toString();
                result.Interrupted = true;
                break;
            }
            ++done;
            text.Load(path);
            const TRaportFiskalny report = ReadDailyReportHeader(text);
            if (report.Numer.isEmpty())
                throw TAppError(u"Plik %1 nie zawiera raportu fiskalnego dobowego."_s.arg(path));
            if (AddLoadedReport(text, report, state, lines, options) == TAddResult::CurrencyRefused) {
                result.Status = TPeriodicStatus::MixedCurrencies;
                result.Message = MixedCurrenciesText;
                result.Lines = QStringList{MixedCurrenciesText};
                return result;
            }
        }
        if (result.Interrupted)
            break;
    }
    if (lines.size() > 1) {
        const TDiskLabel *last = labelOf(r.MediumNumber);
        state.Sums.AllRAM = last ? last->RAMClearCount : 0;
        WriteSummary(lines, r.Short, state.Previous, state.Sums, r.DeviceText, now.time(), state.SlotSearchFrom);
    }
    return result;
}
