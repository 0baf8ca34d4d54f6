#pragma once

#include <QDialog>
#include <QStringList>

#include "archiver/copy/FolderTree.h"
#include "archiver/link/ArchiverEnv.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class TDF_Params;

// Copies one stored medium folder to another drive or folder, replacing an earlier copy there.
class TfrmCopyDisk : public QDialog
{
    Q_OBJECT

public:
    TfrmCopyDisk(QWidget *AOwner, TDF_Params &aParams, TFreeSpaceFn freeSpace = SystemFreeSpace);

    void SpeedButton1Click();
    void Button1Click();

private:
    void BuildControls();
    void FillMedia();
    void cbxFiscalDeviceChange();
    // A progress window for one long step; false when the user stopped it.
    TTreeProgress ProgressFor(const QString &label);

    TDF_Params &FParams;
    TFreeSpaceFn fFreeSpace;
    QStringList FFiscalDev;
    int fIxDev = -1;

    QLabel *Label2;
    QComboBox *cbxFiscalDevice;
    QLabel *Label3;
    QComboBox *cbxDisc;
    QLabel *Label1;
    QLineEdit *edDo;
    QToolButton *SpeedButton1;
    QPushButton *Button1;
    QPushButton *Button2;
};
