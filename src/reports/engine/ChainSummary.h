#pragma once

#include <array>

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include "reports/engine/ProjectTypes.h"
#include "reports/engine/ReportExport.h"

// A shop chain's period at a glance: per printer and currency its media, first and last report,
// receipts and totals per VAT letter, then a total per currency over the printers.

struct TChainLine
{
    QString Device;                              // empty in a total of a currency
    QStringList Media;
    QString Currency;
    int Reports = 0;
    int FirstReport = 0, LastReport = 0;
    QDate FirstDate, LastDate;
    qint64 Receipts = 0;
    std::array<qint64, PtuLetters> Sales{};
    std::array<qint64, PtuLetters> Tax{};
    qint64 TaxTotal = 0;
    qint64 Due = 0;
};

struct TChainSummary
{
    QList<TChainLine> Printers;                  // in the order of the rows
    QList<TChainLine> Totals;                    // one per currency, in order of appearance
};

TChainSummary SummariseChain(const QList<TExportRow> &rows);

// The summary as report lines of 42 columns, one block per printer and per total (block mode).
QStringList ChainSummaryText(const TChainSummary &summary, const QString &period);
// The spreadsheet form of the export, one row per printer and currency, then the totals.
QByteArray ChainSummaryCsv(const TChainSummary &summary);
QByteArray ChainSummaryJson(const TChainSummary &summary);
