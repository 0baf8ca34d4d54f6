#pragma once

#include <QString>
#include <QStringList>

#include "reports/engine/BuilderTypes.h"

// The receipt numbers offered for a report file: every number from its first to its last
// receipt, as decimal text; empty when it has none. Throws TAppError naming an unreadable file.
QStringList ReceiptNumberChoices(const QString &reportFile);

// What the browsing screen has chosen.
struct TSalesBrowseRequest
{
    QStringList ReportEntries;      // the medium's ScanMedium entries "NNNN=path"
    int FromIndex = 0;              // cbxRepFrom
    int ToIndex = 0;                // cbxRepTo
    bool ReportsOnly = false;       // "Pokaż tylko raporty"
    QString ReceiptFrom;            // cbxParForm text
    QString ReceiptTo;              // cbxParTo text
};

// The bytes of the report files the request reads: a bound on its text, known before building.
qint64 SalesBrowseBytes(const TSalesBrowseRequest &request);

// "Par. nr od 1/0012 do 57/0012".
QString SalesBrowseCaption(const TSalesBrowseRequest &request);

// Appends the printouts of the chosen range to lines, 42 columns each. A file that cannot be
// read throws TAppError naming it; the lines appended before it stay.
void BuildSalesBrowse(const TSalesBrowseRequest &request, QStringList &lines, const TProgressFn &progress = {});
// The same lines handed to sink as they are made, so a caller need not hold them all.
void BuildSalesBrowse(const TSalesBrowseRequest &request, const TLineSink &sink, const TProgressFn &progress = {});
