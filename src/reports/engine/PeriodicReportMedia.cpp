#include "reports/engine/PeriodicReportMedia.h"

#include <QDir>
#include <QFileInfo>

#include "shared/AppError.h"
#include "shared/ArchiveLayout.h"
#include "shared/ArchiveScan.h"
#include "shared/ProjectUtils.h"
#include "shared/TDiskLabel_class.h"

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr qsizetype MonthYearChars = 4;
constexpr qsizetype MonthFrom = 5;
constexpr qsizetype MonthChars = 2;

} // namespace

TReportPeriod PeriodOfRequest(const TPeriodicRequest &r)
{
    TReportPeriod p;
    p.Type = r.Type;
    p.Month = r.Month;
    p.From = r.From;
    p.To = r.To;
    if (r.Type == TPeriodicType::Reports) {
        p.ReportFrom = ScanEntryNumber(r.ReportEntries.value(r.RepFromIndex)).toInt();
        p.ReportTo = ScanEntryNumber(r.ReportEntries.value(r.RepToIndex)).toInt();
    }
    return p;
}

QStringList ReportFilesInPeriod(const QString &folder, const TReportPeriod &p)
{
    QStringList files;
    switch (p.Type) {
    case TPeriodicType::Month: {
        const QDate first(p.Month.left(MonthYearChars).toInt(), p.Month.mid(MonthFrom, MonthChars).toInt(), 1);
        if (!first.isValid())
            throw TAppError(u"Nieprawidłowy miesiąc raportu „%1”."_s.arg(p.Month));
        FindReportFiles(folder, files, first, first.addMonths(1).addDays(-1));
        break;
    }
    case TPeriodicType::Dates:
        FindReportFiles(folder, files, std::min(p.From, p.To), std::max(p.From, p.To));
        break;
    case TPeriodicType::Reports: {
        QStringList entries;
        ScanMedium(folder, entries, nullptr, nullptr, nullptr, nullptr);
        for (const QString &e : std::as_const(entries)) {
            const int n = ScanEntryNumber(e).toInt();
            if (n >= std::min(p.ReportFrom, p.ReportTo) && n <= std::max(p.ReportFrom, p.ReportTo))
                files << ScanEntryPath(e);
        }
        break;
    }
    }
    return files;
}

TPeriodicResult BuildPeriodicReportOverMedia(const TPeriodicRequest &r, const QString &reportsDir,
                                             int fromMedium, const TProgressFn &progress)
{
    QList<TPeriodicMedium> media;
    for (int n = std::max(fromMedium, MinDiskNumber); n <= r.MediumNumber; ++n) {
        const QString folder = MediumFolderPath(EnsureTrailingChar(reportsDir), r.DeviceText, n);
        if (!QFileInfo(folder).isDir())
            throw TAppError(u"Brak folderu nośnika %1 drukarki %2 w folderze raportów (%3); raport z kilku "
                            u"nośników nie może zostać wykonany."_s
                                .arg(DiskNumberText(n), r.DeviceText, QDir::toNativeSeparators(reportsDir)));
        const int ix = r.Labels ? r.Labels->ixOfDisk(n) : -1;
        media.append(TPeriodicMedium{ix >= 0 ? &r.Labels->Items(ix) : nullptr, ReportFilesInPeriod(folder, PeriodOfRequest(r))});
    }
    return AssemblePeriodicReport(r, media, progress);
}
