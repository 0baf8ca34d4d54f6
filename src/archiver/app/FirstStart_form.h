#pragma once

#include <QDialog>

#include "shared/TDF_Params_class.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

// "Pierwsze uruchomienie": the installation settings the archiver cannot work without, asked
// when it starts without a frame key: the key (shown as dots unless "Pokaż"), the archive folder
// and the port. Ok stores all three at once; Anuluj stores nothing.
class TfrmFirstStart : public QDialog
{
    Q_OBJECT

public:
    TfrmFirstStart(const TDF_Params &params, TParamsEnvironment env, QWidget *parent = nullptr);

    // Shows the dialog modally; true once the settings are stored (params then reads them again).
    static bool ShowEditor(TDF_Params &params, const TParamsEnvironment &env);

    void Button1Click();   // "Ok"
    void spbDirClick();    // "..."

private:
    void BuildControls();
    void Fill(const TDF_Params &params);

    TParamsEnvironment fEnv;

    QLabel *lbIntro;
    QLabel *lbReason;
    QLabel *Label1;
    QLineEdit *edKey;
    QCheckBox *chbShow;
    QLabel *Label2;
    QLineEdit *edDir;
    QToolButton *spbDir;
    QLabel *Label3;
    QComboBox *cbxCom;
    QPushButton *Button1;
    QPushButton *Button2;
};
