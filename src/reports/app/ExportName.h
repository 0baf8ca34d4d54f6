#pragma once

#include <QString>

struct TReportPeriod;

// The period in a file name: "2024-03" for a month, "2024-03-01_2024-03-15" for dates,
// "raporty_0012-0040" for report numbers.
QString ExportPeriodText(const TReportPeriod &period);

// The proposed name of an export file: "HEC_95691510_002_2024-03.csv" (printer, medium, period).
QString ExportFileName(const QString &device, const QString &medium, const TReportPeriod &period,
                       const QString &extension = QStringLiteral("csv"));
