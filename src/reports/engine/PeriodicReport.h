#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include "reports/engine/BuilderTypes.h"
#include "reports/engine/ReportPeriod.h"

class IClock;
class TDiskLabel;
class TDiskLabelList;

// The sentence of a monthly report refused because its sales are in more than one currency.
inline constexpr QStringView MixedCurrenciesText =
    u"Wykonanie raportu miesięcznego jest niemożliwe, gdyż zawiera on sprzedaż w "
    u"różnych walutach. Proszę wykonać raport okresowy wg dat lub wg raportów.";

// What the periodic-report screen has chosen.
struct TPeriodicRequest
{
    QString MediumFolder;              // full path of the medium folder
    QString DeviceText;                // "ABC 12345678"
    QString MediumText;                // "001"
    int MediumNumber = 0;
    TReportPeriod Period;
    bool Short = false;
    bool NoReportsOnMedium = false;    // the medium holds no report: nothing is built, the result says so
    QStringList ReportEntries;         // the medium's ScanMedium entries when the caller holds them (spares a scan)
    const TDiskLabelList *Labels = nullptr;   // labels of the medium folder
    bool CurrentMediumOnly = false;    // the user's "Yes" to the question about earlier media
    const IClock *Clock = nullptr;     // SystemClock() when null
};

enum class TPeriodicStatus {
    Built,              // Lines hold the report
    NoReports,          // Message is the warning; nothing built
    AskEarlierMedia,    // Message is the question; call again with CurrentMediumOnly on "Yes"
    MixedCurrencies,    // Message is the error; Lines hold that same sentence
};

struct TPeriodicResult
{
    TPeriodicStatus Status = TPeriodicStatus::Built;
    QStringList Lines;
    QString Caption;                   // the tab caption
    QString Message;
    int EarlierMedium = 0;             // the lowest earlier medium holding data of the period
    bool Interrupted = false;
};

// The tab caption of the request: device [medium]: month, dates or report numbers.
QString PeriodicCaption(const TPeriodicRequest &request);

// Builds the periodic fiscal report of one medium. A file that cannot be read, or a report
// block cut short, throws TAppError naming the file.
TPeriodicResult BuildPeriodicReport(const TPeriodicRequest &request, const TProgressFn &progress = {});

// One medium's part of a periodic report: its report files in report order and its label.
struct TPeriodicMedium
{
    const TDiskLabel *Label = nullptr;
    QStringList Files;
};

// The report text of the request over media in that order, each report counted with its medium's
// label; the summary takes the RAM clear count of the label of request.MediumNumber. Fills Lines,
// Status, Message and Interrupted only. A file that is not a daily report throws TAppError.
TPeriodicResult AssemblePeriodicReport(const TPeriodicRequest &request, const QList<TPeriodicMedium> &media,
                                       const TProgressFn &progress = {});

// The header of a periodic report: title lines, today's date, the report's heading and slots.
QStringList PeriodicHeader(const QStringList &title, const QDate &today, TPeriodicType type, bool isShort,
                           const QString &month);

// The title lines of a report file with MarkBlock after the first ("\t" alone when it has none).
QStringList ReportTitle(const QString &path);
