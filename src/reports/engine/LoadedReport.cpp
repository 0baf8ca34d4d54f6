#include "reports/engine/LoadedReport.h"

#include "reports/engine/DailyReport.h"

TLoadedReport LoadDailyReport(const QString &path)
{
    TLoadedReport loaded;
    loaded.Text.LoadTail(path);
    loaded.Report = RequireDailyReport(loaded.Text);
    return loaded;
}
