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
    QList<TPeriodicMedium> media;
    for (int n = std::max(fromMedium, MinDiskNumber); n <= r.MediumNumber; ++n) {
        const QString folder = MediumFolderPath(EnsureTrailingChar(reportsDir), r.DeviceText, n);
        if (!QFileInfo(folder).isDir())
            throw TAppError(u"Brak folderu nośnika %1 drukarki %2 w folderze raportów (%3); raport z kilku "
                            u"nośników nie może zostać wykonany."_s
                                .arg(DiskNumberText(n), r.DeviceText, QDir::toNativeSeparators(reportsDir)));
        const int ix = r.Labels ? r.Labels->ixOfDisk(n) : -1;
        media.append(TPeriodicMedium{ix >= 0 ? &r.Labels->Items(ix) : nullptr, FilesOfMedium(r, folder)});
    }
    return AssemblePeriodicReport(r, media, progress);
}
