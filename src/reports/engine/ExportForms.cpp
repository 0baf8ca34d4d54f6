/*
 * Chooses an export form from a file name's suffix and turns an export result into bytes of that
 * form; the form ExportFormOfFile picks is the one ExportBytes is meant to receive.
 */
#include "reports/engine/ExportForms.h"

#include <QFileInfo>

#include "reports/engine/ReportExportXlsx.h"

using namespace Qt::Literals::StringLiterals;

TExportForm ExportFormOfFile(const QString &path)
{
    // The suffix is compared in lower case, so "DAY.CSV" gives Csv, and a name with no suffix
    // gives Xlsx.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == u"csv"_s)
        return TExportForm::Csv;
    if (suffix == u"json"_s)
        return TExportForm::Json;
    return TExportForm::Xlsx;
}

QByteArray ExportBytes(TExportForm form, const TExportResult &result)
{
    switch (form) {
    case TExportForm::Csv:
        return ExportCsv(result.Rows);
    case TExportForm::Json:
        return ExportJson(result);
    case TExportForm::Xlsx:
        break;
    }
    return ExportXlsx(result);
}
