#pragma once

#include <QByteArray>

#include "reports/engine/ReportExport.h"

// The export as a workbook any spreadsheet opens whatever its language: the sheet "Raporty dobowe"
// with the rows and columns of the CSV form as typed cells (amounts as numbers shown with two
// decimals, the medium number as text, dates as dates, the header row frozen) and the sheet
// "Podsumowanie" with the periodic report's summary of each printer and currency. Throws
// TAppError when the workbook cannot be made.
QByteArray ExportXlsx(const TExportResult &result);

// False where the program was built without the workbook library; ExportXlsx then throws.
bool XlsxExportAvailable();
