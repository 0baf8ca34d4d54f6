#pragma once

#include <QStringList>

#include "reports/app/SelectorScreen.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class TReportTab;

// "Wyszukiwanie sprzedaży": the sales of an item by name, in a PTU letter or at a PTU rate over a
// period of one medium; optionally the matching receipts listed beside the text.
class TframeSearchDetail : public TSelectorScreen
{
    Q_OBJECT

public:
    TframeSearchDetail(const TScreenContext &ctx, const IClock *clock = nullptr);

    // The receipt list of a result tab.
    static QListWidget *ResultList(const TReportTab *tab);

    void BitBtn1Click() override;
    void RadioGroup1Click();
    void SpeedButton1Click() override;
    void SpeedButton4Click();   // "Informacja o nośnikach"
    // Shows the receipt of the list's current row, unless the text shows it already.
    void ResultListClick(QListWidget *list);

private:
    void BuildControls();
    void RestoreCriteria();
    void ShowPeriod();
    void StoreCriteria();
    int Mode() const;
    // The active tab, or a new result tab with its receipt list ("Nowa zakładka" or no tab).
    TReportTab *TargetTab();

    QStringList FTitle;

    QGroupBox *RadioGroup1;
    QButtonGroup *fModes;
    QLineEdit *edName;
    QLabel *lbNazwa;
    QCheckBox *chxNazwaDF;
    QCheckBox *chbFullText;
    QComboBox *cbxPTU;
    QLineEdit *edPTU;
    QGroupBox *GroupBox3;
    QDateEdit *dtpOd;
    QDateEdit *dtpDo;
    QCheckBox *chbParagon;
};
