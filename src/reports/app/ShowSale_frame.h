#pragma once

#include "ReportScreen.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QToolButton;
class IClock;
class TMediumSelector;
class TReportPageControl;

// "Przeglądanie sprzedaży": the stored receipts between two chosen receipts of one medium, or
// only the daily reports of a range of reports, as printed, in the screen's tabs.
class TframeShowSale : public TReportScreen
{
    Q_OBJECT

public:
    TframeShowSale(const TScreenContext &ctx, const IClock *clock = nullptr);

    TMediumSelector *Selector() const { return fSelector; }
    TReportPageControl *Tabs() const { return pc; }

    void BitBtn1Click();                    // "Pokaż"
    void cbxRepFromChange(QComboBox *from); // either report list changed
    void CheckBox1Click();                  // "Pokaż tylko raporty"
    void SpeedButton1Click();               // "Drukuj"
    void SpeedButton4Click();               // "Informacja o nośnikach"

private:
    void BuildControls();
    void ShowReportLists();
    void FillReceiptLists();

    TDF_Params &fParams;
    TfrmPrintPreview *fPreview;

    TMediumSelector *fSelector;
    QGroupBox *GroupBox3;
    QComboBox *cbxRepFrom;
    QComboBox *cbxRepTo;
    QCheckBox *CheckBox1;
    QGroupBox *grpParagon;
    QLabel *lbFrom;
    QLabel *lbTo;
    QComboBox *cbxParForm;
    QComboBox *cbxParTo;
    QPushButton *BitBtn1;
    QToolButton *SpeedButton1;
    QCheckBox *chbNewPage;
    TReportPageControl *pc;
};
