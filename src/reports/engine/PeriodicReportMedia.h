#pragma once

#include <QString>

#include "reports/engine/PeriodicReport.h"

// The periodic report of the request over several media of its printer: media fromMedium to
// request.MediumNumber, read from their folders under reportsDir in that order, each closing with
// its own label. What a user gets who answers the question about earlier media with "not only the
// current medium". Caption is left empty (the first call gave it). A medium folder missing from
// reportsDir throws TAppError, so such a report is never silently short.
TPeriodicResult BuildPeriodicReportOverMedia(const TPeriodicRequest &request, const QString &reportsDir,
                                             int fromMedium, const TProgressFn &progress = {});
