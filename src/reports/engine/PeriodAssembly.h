#pragma once

#include <functional>

#include <QStringList>
#include <QTime>

#include "reports/engine/LoadedReport.h"
#include "reports/engine/ProjectTypes.h"
#include "reports/engine/ReportText.h"

class IClock;
class TDiskLabel;

// What one periodic report carries from file to file.
struct TPeriodState
{
    TReportSums Sums;
    TStawkiPTU Current;             // rates of the report read last, with the period's flags
    TStawkiPTU Previous;            // copy taken at the last change of rates
    QString Currency;               // the period currency, unless kept in Sums.Waluta
    const TDiskLabel *Label = nullptr;  // label of the medium being read, if any
    qsizetype SlotSearchFrom = 1;   // the current header's slot lines lie from here on

    // A fresh (sub-)period: ResetSums, zero rates, NoRatesYet in the previous rates; AllRAM kept.
    void BeginPeriod();
};

// The choices in which the periodic report and the total report differ.
struct TAssemblyOptions
{
    bool Short = false;
    bool RefuseCurrencyChange = false;  // a monthly report cannot hold two currencies
    bool CurrencyInSums = false;        // the period currency is Sums.Waluta
    bool KeepDisk = false;              // Sums.Disk survives the new sub-period
    QString Title;                      // centred under the summary (the printer's number)
    const IClock *Clock = nullptr;      // read when a summary is written; SystemClock() when null
    // Appends the report header again after a change of currency.
    std::function<void(QStringList &)> AppendHeader;
    qsizetype TitleLineCount = 1;       // lines of the header before its date line
};

enum class TAddResult { Added, CurrencyRefused };

// Loads a stored file and adds it to the report; a file without a daily report block stops the
// report with a TAppError naming it.
TAddResult AddReportFile(const QString &path, TPeriodState &state, QStringList &lines,
                         const TAssemblyOptions &options);

// The same for a file loaded by LoadDailyReport (with the copied lines unless the report is short).
TAddResult AddLoadedReport(const TLoadedReport &loaded, TPeriodState &state, QStringList &lines,
                           const TAssemblyOptions &options);

// The same for a file already loaded and read with ReadDailyReportHeader, whose parts are made
// ready here, or given ready.
TAddResult AddLoadedReport(const TReportText &text, const TRaportFiskalny &report, TPeriodState &state,
                           QStringList &lines, const TAssemblyOptions &options);
TAddResult AddLoadedReport(const TReportText &text, const TRaportFiskalny &report, const TBlockParts &parts,
                           TPeriodState &state, QStringList &lines, const TAssemblyOptions &options);

// Appends the period summary; fills the header's slot lines from slotFrom on and adds the tax
// amounts it prints to PTUSum.
void WriteSummary(QStringList &lines, bool isShort, const TStawkiPTU &previous, TReportSums &sums,
                  const QString &title, const QTime &now, qsizetype slotFrom = 1);
