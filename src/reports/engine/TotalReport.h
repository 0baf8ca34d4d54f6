#pragma once

#include <functional>
#include <memory>

#include <QString>
#include <QStringList>

#include "reports/engine/BuilderTypes.h"
#include "reports/engine/PeriodAssembly.h"

class IClock;
class TDiskLabelList;

// The total periodic report of one printer, built medium by medium as the user points at each
// medium's folder: Start with the last medium's folder, then AddMedium for media 1, 2, ...
class TTotalReportBuilder
{
public:
    enum class TStep {
        NextMedium,     // Message() asks for the next medium
        NoLabels,       // ErrorText() for an error box; the wizard has not started
        WrongFolder,    // ErrorText() for an error box; choose another folder for the same medium
        Done,           // Lines() hold the finished report; later calls add nothing
        Interrupted,    // Lines() end with the interruption; the wizard is over
    };

    explicit TTotalReportBuilder(bool isShort, const IClock *clock = nullptr);
    ~TTotalReportBuilder();

    // Reads the labels of the last medium: the printer, the number of media and their reports.
    TStep Start(const QString &folder);
    // Adds the medium expected next from folder; accepted runs once the folder is known to be that
    // medium, before its reports are read. A report of the medium whose file is missing or holds
    // no daily report throws TAppError; the report is then as before this call, so the same
    // medium can be added again. Once the report is done nothing is added any more. progress
    // counts the medium's reports from its first (MediumFirstReport()).
    TStep AddMedium(const QString &folder, const TProgressFn &progress = {},
                    const std::function<void()> &accepted = {});

    const QStringList &Lines() const { return fLines; }
    // The step text shown above the folder choice.
    QString Message() const;
    const QString &ErrorText() const { return fError; }
    QString CashRegister() const { return fCashReg; }
    int DiskCount() const { return fDiskCnt; }
    int CurrentDisk() const { return fCurrDisk; }
    bool Started() const { return fKrok > 0; }
    // The report is written; no medium can be added any more.
    bool Done() const { return fDone; }
    // The number of the first report of the medium expected next (0 before the start).
    int MediumFirstReport() const;

private:
    void AddReports(const QString &folder, const TProgressFn &progress, bool &stopped);
    QString MissingReport(int report) const;

    bool fShort;
    const IClock &fClock;
    QString fCashReg;
    int fKrok = 0;
    int fCurrDisk = 0;
    int fDiskCnt = 0;
    bool fStopped = false;
    bool fDone = false;
    std::unique_ptr<TDiskLabelList> aList;
    TPeriodState fState;
    QStringList fRepTitle;
    QStringList fLines;
    QString fError;
};
