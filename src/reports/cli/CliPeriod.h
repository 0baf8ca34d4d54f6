#pragma once

#include <optional>

#include <QString>

#include "reports/engine/PeriodicReportMedia.h"

class TCliParser;

// Adds --month, --from, --to and, when asked, --reports: the period choices of the reports.
void AddPeriodOptions(TCliParser &parser, bool byReports = true);

// The period the options given by AddPeriodOptions (with the same byReports) set, or nothing when
// none is set. Throws TCliUsageError for two
// kinds at once, a date range with one end, or a month that is not one.
std::optional<TReportPeriod> ReadPeriod(const TCliParser &parser, bool byReports = true);

// "2024-03" (or "2024/03", "03-2024") as the month text of the selector, "2024\03".
QString ParseMonthOption(const QString &typed);
