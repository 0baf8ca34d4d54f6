#pragma once

#include <QByteArray>
#include <QString>

#include "reports/engine/ReportExport.h"

// The forms an export of daily reports is written in.
enum class TExportForm { Xlsx, Csv, Json };

// The form a file name asks for by its suffix: .csv and .json theirs, anything else a workbook.
TExportForm ExportFormOfFile(const QString &path);

// The export in the form: ExportXlsx, ExportCsv or ExportJson.
QByteArray ExportBytes(TExportForm form, const TExportResult &result);
