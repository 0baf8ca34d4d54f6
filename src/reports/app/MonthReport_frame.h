#pragma once

#include "ReportScreen.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QToolButton;
class IClock;
class TMediumSelector;
class TReportPageControl;
struct TPeriodicRequest;

// "Raporty okresowe": the periodic fiscal report of one medium for a month, a range of dates or
// a range of report numbers, short or full, into the screen's tabs.
class TframeMonthReport : public TReportScreen
{
    Q_OBJECT

public:
    TframeMonthReport(const TScreenContext &ctx, const IClock *clock = nullptr);

    TMediumSelector *Selector() const { return fSelector; }
    TReportPageControl *Tabs() const { return pc; }

    void BitBtn1Click();        // "Pokaż"
    void Button1Click();        // "Przerwij"
    void SpeedButton1Click();   // "Drukuj"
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

    TDF_Params &FParams;
    TfrmPrintPreview *fPreview;
    const IClock *fClock;
    bool fStop = false;

    TMediumSelector *fSelector;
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
    QPushButton *BitBtn1;
    QToolButton *SpeedButton1;
    QCheckBox *chbNewPage;
    QPushButton *Button1;
    QProgressBar *pb;
    TReportPageControl *pc;
};
