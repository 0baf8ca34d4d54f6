#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include "reports/engine/PeriodicReport.h"

// A period as the periodic report chooses it, without the entries of one medium: a month
// ("2024\03"), a range of dates or a range of report numbers, either in any order.
struct TReportPeriod
{
    TPeriodicType Type = TPeriodicType::Month;
    QString Month;
    QDate From, To;
    int ReportFrom = 0, ReportTo = 0;
};

// The period of a request; its report numbers are those of its two chosen entries.
TReportPeriod PeriodOfRequest(const TPeriodicRequest &request);

// The report files of one medium folder that fall in the period, in report order. Throws
// TAppError for a month that is not one.
QStringList ReportFilesInPeriod(const QString &mediumFolder, const TReportPeriod &period);

// The periodic report of the request over several media of its printer: media fromMedium to
// request.MediumNumber, read from their folders under reportsDir in that order, each closing with
// its own label. What a user gets who answers the question about earlier media with "not only the
// current medium". Caption is left empty (the first call gave it). A medium folder missing from
// reportsDir throws TAppError, so such a report is never silently short.
TPeriodicResult BuildPeriodicReportOverMedia(const TPeriodicRequest &request, const QString &reportsDir,
                                             int fromMedium, const TProgressFn &progress = {});
