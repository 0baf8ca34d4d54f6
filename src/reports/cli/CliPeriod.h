#pragma once

#include <optional>

#include <QString>
#include <QStringList>

#include "reports/engine/ReportPeriod.h"

class TCliParser;

// The period choices a command offers.
enum class TPeriodChoices {
    All,            // --month, --from with --to, --reports
    MonthOrDates,   // --month, --from with --to
    OpenDates,      // --from, --to, either of them alone
};

// Adds the options of the choices: --month, --from, --to, --reports.
void AddPeriodOptions(TCliParser &parser, TPeriodChoices choices = TPeriodChoices::All);

// The period the options given by AddPeriodOptions (with the same choices) set, or nothing when
// none is set. Throws TCliUsageError for two kinds at once, a date range with one end (unless
// OpenDates, where the end not given is a null date), or a month that is not one.
std::optional<TReportPeriod> ReadPeriod(const TCliParser &parser, TPeriodChoices choices = TPeriodChoices::All);

// "2024-03" (or "2024/03", "03-2024") as the month text of the selector, "2024\03".
QString ParseMonthOption(const QString &typed);

// The index of report's first entry (its last with last) among ScanMedium entries; throws
// TAppError when the medium has no such report.
int IndexOfReport(const QStringList &entries, int report, bool last);
