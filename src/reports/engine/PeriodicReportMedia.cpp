/*
 * Builds a periodic report that spans several media of one printer. For each medium from
 * fromMedium (or MinDiskNumber if that is higher) through the request's medium, it pairs the
 * medium's label with its report files of the period. It then hands the list, in medium order, to
 * AssemblePeriodicReport.
 */
#include "reports/engine/PeriodicReportMedia.h"

#include <QDir>
#include <QFileInfo>

#include "shared/AppError.h"
#include "shared/ArchiveLayout.h"
#include "shared/ProjectUtils.h"
#include "shared/TDiskLabel_class.h"

using namespace Qt::Literals::StringLiterals;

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
        // A medium with no label in r.Labels, or a request with no Labels at all, gets a null
        // label pointer.
        const int ix = r.Labels ? r.Labels->ixOfDisk(n) : -1;
        media.append(TPeriodicMedium{ix >= 0 ? &r.Labels->Items(ix) : nullptr, ReportFilesInPeriod(folder, r.Period)});
    }
    return AssemblePeriodicReport(r, media, progress);
}
