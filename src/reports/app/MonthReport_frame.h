#pragma once

#include "reports/app/SelectorScreen.h"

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

private:
    void BuildControls();
    void RestoreChoices();
    void FillMonths(bool selectRemembered);
    void ShowReportNumbers();
    void StoreChoices();
    TPeriodicRequest ReadRequest() const;
    int ReportType() const;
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
    QProgressBar *pb;
};
