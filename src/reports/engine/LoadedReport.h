#pragma once

#include <QString>

#include "reports/engine/ProjectTypes.h"
#include "reports/engine/ReportText.h"

// A copy read for its daily report block: the lines from the block to the end of the file (see
// TReportText::LoadTail) and the block's header. Loaded on a worker thread, added to a report on
// the thread that builds it.
struct TLoadedReport
{
    TReportText Text;
    TRaportFiskalny Report;
};

// Reads the copy's end and the last daily report block in it; throws TAppError naming the file
// when it cannot be read or holds no daily report block.
TLoadedReport LoadDailyReport(const QString &path);
