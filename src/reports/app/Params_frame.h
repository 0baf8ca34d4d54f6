#pragma once

#include "reports/app/ReportScreen.h"

class QLabel;
class QLineEdit;
class QPushButton;

// The settings screen: the reports folder, kept in memory until "Zapisz".
class TframeParams : public TReportScreen
{
    Q_OBJECT

public:
    // defaultDir is the folder "Domyślne" restores; when empty, the program's own folder on
    // Windows, elsewhere the reports folder's default (TDF_Params::DefaultReportsDirectory).
    TframeParams(QWidget *owner, TDF_Params *params, QString defaultDir = {});

    // True when the last "Zapisz" changed the reports folder.
    bool Changed = false;

    void btnDirClick();
    void btnDefaultClick();
    void btnSaveClick();
    void btnCancelClick();

private:
    TDF_Params *FParams;
    QString fDefaultDir;
    QLabel *lbVersion;
    QLineEdit *edArchDir;
    QPushButton *btnDir;
    QPushButton *btnSave;
    QPushButton *btnCancel;
    QPushButton *btnDefault;
};
