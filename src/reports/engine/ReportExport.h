#pragma once

#include <array>

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include "reports/engine/BuilderTypes.h"
#include "reports/engine/ProjectTypes.h"

struct TPeriodicRequest;

// The numbers of the daily fiscal reports for the books: one row per report, read as the
// periodic report reads it, and the periodic report's own summary of the same reports.

struct TExportRow
{
    QString Device;                              // "ABC 12345678"
    QString MediumText;                          // "001"
    int Report = 0;
    QDate Date;
    QString Currency;
    std::array<qint64, PtuLetters> Rates{};      // RateUnused, RateExempt or a percentage
    std::array<qint64, PtuLetters> Sales{};      // the day's "SPRZED." amount of each letter
    std::array<qint64, PtuLetters> Tax{};        // its "KWOTA PTU" amount; counted for taxed letters only
    qint64 TaxTotal = 0;
    qint64 Due = 0;
    qint64 Receipts = 0;
    qint32 Cancelled = 0;
    qint64 CancelledValue = 0;                   // AmountOverflow when printed as an overflow
    bool RamCleared = false;
};

// One printer's period (or part of it, split at a change of currency) as the periodic report
// sums it: Sums with PTUSum as its summary prints it, and the rates that decide its lines.
struct TExportSummary
{
    QString Device;
    QStringList Media;
    TReportSums Sums;
    TStawkiPTU Rates;
};

struct TExportMedium
{
    QString MediumText;
    QStringList Files;                           // the medium's report files of the period, in order
};

struct TExportPrinter
{
    QString Device;
    QList<TExportMedium> Media;                  // in medium order
};

struct TExportResult
{
    QList<TExportRow> Rows;
    QList<TExportSummary> Summaries;
    bool Interrupted = false;                    // the progress callback stopped the work
};

// What a periodic report of the request reads: its own medium, or with fromMedium > 0 the
// printer's media fromMedium .. request.MediumNumber under reportsDir (as over several media).
TExportPrinter ExportSourceOf(const TPeriodicRequest &request, const QString &reportsDir, int fromMedium);

// Reads every file of the printers. A file that cannot be read, holds no daily report or holds
// one cut short throws TAppError naming it.
TExportResult BuildReportExport(const QList<TExportPrinter> &printers, const TProgressFn &progress = {});

// The column names of one row, in order: the spreadsheet form's header and the workbook's.
QStringList ExportHeader();

// The rate as the report prints it: "23,00%", "SP.ZW.PTU" or "-".
QString RateText(qint64 rate);

// A field of the spreadsheet form, quoted when it holds ";", a quote or a line break.
QString CsvField(const QString &text);
// A JSON string with its quotes.
QString JsonString(const QString &text);
// null for an overflow, else the amount as a JSON string with ".".
QString JsonAmount(qint64 amount);
// The date as YYYY-MM-DD.
QString IsoDate(const QDate &date);

// The spreadsheet form: UTF-8 with a byte-order mark, ";" between fields, decimal comma, CR LF,
// dates YYYY-MM-DD, a header row.
QByteArray ExportCsv(const QList<TExportRow> &rows);
// The rows as objects with amounts as strings ("1234.56"), and the summaries.
QByteArray ExportJson(const TExportResult &result);

// Writes bytes to path through a temporary file renamed at the end, so the file is there whole
// or not at all; throws TAppError naming the file.
void SaveWholeFile(const QString &path, const QByteArray &bytes);
