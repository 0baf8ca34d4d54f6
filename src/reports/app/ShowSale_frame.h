#pragma once

#include "reports/app/SelectorScreen.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;

// "Przeglądanie sprzedaży": the stored receipts between two chosen receipts of one medium, or
// only the daily reports of a range of reports, as printed, in the screen's tabs.
class TframeShowSale : public TSelectorScreen
{
    Q_OBJECT

public:
    TframeShowSale(const TScreenContext &ctx, const IClock *clock = nullptr);

    void BitBtn1Click() override;
    void cbxRepFromChange(QComboBox *from); // either report list changed
    void CheckBox1Click();                  // "Pokaż tylko raporty"
    void SpeedButton1Click() override;
    void SpeedButton4Click();               // "Informacja o nośnikach"

private:
    void BuildControls();
    void ShowReportLists();
    void FillReceiptLists();

    QGroupBox *GroupBox3;
    QComboBox *cbxRepFrom;
    QComboBox *cbxRepTo;
    QCheckBox *CheckBox1;
    QGroupBox *grpParagon;
    QLabel *lbFrom;
    QLabel *lbTo;
    QComboBox *cbxParForm;
    QComboBox *cbxParTo;
};
