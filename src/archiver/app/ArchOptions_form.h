#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class TDF_Params;

// The archiver's options: the printer's serial port and the least free space on the archive
// drive; shows the version and the archive folder without letting them change.
class TfrmOptions : public QDialog
{
    Q_OBJECT

public:
    // Shows the dialog modally; true when the user confirmed and the settings were stored.
    static bool ShowEditor(TDF_Params &aParams, QWidget *parent = nullptr);

    TfrmOptions(TDF_Params &aParams, QWidget *parent = nullptr);

    // Fills the controls from the settings and the present ports.
    void Fill();
    // Takes the controls into the settings and stores them; throws TAppError when storing fails.
    void Store();

private:
    void BuildControls();

    TDF_Params &fParams;
    QLabel *lbVersion;
    QLabel *Label1;
    QLineEdit *edDir;
    QToolButton *spbDir;
    QLabel *Label2;
    QComboBox *cbxCom;
    QLabel *lbError;
    QLabel *Label3;
    QLineEdit *edFreeSpace;
    QPushButton *Button1;
    QPushButton *Button2;
};
