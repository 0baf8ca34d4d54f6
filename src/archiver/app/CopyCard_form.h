#pragma once

#include <array>

#include <QDialog>
#include <QIcon>
#include <QMap>

#include "archiver/copy/RemovableDrives.h"
#include "archiver/link/ArchiverEnv.h"

class QComboBox;
class QLabel;
class QPushButton;
class TDF_Params;

// Copies the medium folder found on an SD card into the archive folder, replacing the archive's
// earlier copy of that medium.
class TfrmCardToArch : public QDialog
{
    Q_OBJECT

public:
    TfrmCardToArch(QWidget *AOwner, TDF_Params &aParams, TDriveLister drives = SystemRemovableDrives,
                   TFreeSpaceFn freeSpace = SystemFreeSpace);

    void btnRefreshClick();
    void btnCopyClick();

private:
    void BuildControls();
    void cbxDriveChange();
    void btnHelpClick();

    TDF_Params &fParams;
    TDriveLister fDrives;
    TFreeSpaceFn fFreeSpace;
    // The capacity text of each listed drive, by its root.
    QMap<QString, QString> fCardSize;
    std::array<QIcon, 3> imlButtons;

    QLabel *Label1;
    QComboBox *cbxDrive;
    QPushButton *btnRefresh;
    QPushButton *btnCopy;
    QPushButton *btnHelp;
    QLabel *Label2;
    QLabel *Label3;
};
