#pragma once

#include <functional>
#include <optional>

#include "reports/app/SelectorScreen.h"
#include "reports/engine/PeriodicReportMedia.h"
#include "reports/engine/ReportExport.h"

class QButtonGroup;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QProgressBar;
class QRadioButton;
struct TPeriodicRequest;

// "Raporty okresowe": the periodic fiscal report of one medium for a month, a range of dates or
// a range of report numbers, short or full, into the screen's tabs.
class TframeMonthReport : public TSelectorScreen
{
    Q_OBJECT

public:
    TframeMonthReport(const TScreenContext &ctx, const IClock *clock = nullptr);

    void BitBtn1Click() override;
    void Button1Click();        // "Przerwij"
    void SpeedButton1Click() override;
    void BitBtn2Click();        // "Informacja o nośnikach"
    void RadioButton3Click(int tag);
    void btnExportClick();      // "Eksport…": the period last shown as a workbook, CSV or JSON by the file's suffix

    // The save dialog of "Eksport…": the file chosen for the suggested one (the period in its name,
    // in the folder of the last export of this run, else the home folder), empty when cancelled.
    // Tests put a canned answer here.
    std::function<QString(const QString &suggested)> ChooseExportFile;

private:
    void BuildControls();
    void RestoreChoices();
    void FillMonths(bool selectRemembered);
    void ShowReportNumbers();
    void StoreChoices();
    TPeriodicRequest ReadRequest() const;
    int ReportType() const;
    // Disables the inputs while a report or an export is built; restores them after.
    void SetBuilding(bool building);
    void ShowLines(class TReportTab *tab, const QStringList &lines);

    const IClock *fClock;
    bool fStop = false;

    QGroupBox *grpTyp;
    QButtonGroup *fTypeButtons;
    QRadioButton *RadioButton1;
    QRadioButton *RadioButton2;
    QRadioButton *RadioButton3;
    QComboBox *cbxMonth;
    QLabel *lbDateFrom;
    QLabel *lbDateTo;
    QDateEdit *dtpOd;
    QDateEdit *dtpDo;
    QLabel *lbRepFromCaption;
    QLabel *lbRepToCaption;
    QComboBox *cbxRepFrom;
    QComboBox *cbxRepTo;
    QGroupBox *RadioGroup1;
    QRadioButton *rbShort;
    QRadioButton *rbFull;
    QPushButton *Button1;
    QPushButton *btnExport;
    std::optional<TExportPrinter> fLastShown;   // the reports of the period last shown
    TReportPeriod fLastPeriod;                  // and that period, for the export's file name
    QProgressBar *pb;
};
