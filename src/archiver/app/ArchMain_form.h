#pragma once

#include <array>
#include <functional>
#include <memory>

#include <QIcon>
#include <QWidget>

#include "archiver/app/StatusPlace.h"
#include "archiver/link/ArchiverEnv.h"
#include "shared/TDF_Params_class.h"

class QAction;
class QActionGroup;
class QMenu;
class QSystemTrayIcon;
class TSerialLink;
class TReceiveProgress;
class TfrmStatus;

// The archiver's hidden main window: owns the settings and the archiver, and shows the link's
// state in the notification area, whose menu opens the program's dialogs. A desktop without a
// notification area gets the status window with the same picture and menu instead.
class TfrmMain : public QWidget
{
    Q_OBJECT

public:
    explicit TfrmMain(TParamsEnvironment paramsEnv = {}, TArchiverEnv archiverEnv = {},
                      TStatusPlaceCore::TTrayProbe trayProbe = {}, QWidget *parent = nullptr);
    ~TfrmMain() override;

    QMenu *TrayPopup() const { return trayPopup; }
    QSystemTrayIcon *TrayIcon() const { return trayIcon; }
    int StatusIndex() const { return fStatusIndex; }
    TDF_Params *Params() const { return fParams.get(); }
    TSerialLink *Archiver() const { return fArch.get(); }
    TfrmStatus *StatusWindow() const { return fStatusWindow.get(); }
    TStatusPlaceCore *StatusPlace() const { return fPlace; }
    TReceiveProgress *ReceiveProgress() const { return fReceive; }

    // The first start was cancelled: the program ends without having opened the port.
    bool FirstStartCancelled() const { return fFirstStartCancelled; }

    // The desktop session ends: frees the archiver, then the settings, and closes the program.
    void EndSession();
    void UpdateStatusIcon();
    // Another start of the program asked for it: the status window comes forward, or the tray
    // icon says that the program runs.
    void ShowStatus();

private:
    void MoveTo(TStatusPlace place);
    void FormCreate();
    void FormDestroy();
    void BuildMenu();
    void CloseDialogs();
    void Pomoc1Click();
    void Oprogramie1Click();
    void mm_OptionsClick();
    void mm_9600Click(QAction *item);
    void mmCopyDiskClick();
    void SkopiujkartSDnadysk1Click();
    void mm_CloseClick();
    void BaudRateChanged(int index);

    TParamsEnvironment fParamsEnv;
    TArchiverEnv fArchiverEnv;
    std::unique_ptr<TDF_Params> fParams;
    std::unique_ptr<TSerialLink> fArch;
    int fStatusIndex = -1;
    bool fFirstStartCancelled = false;
    TStatusPlaceCore *fPlace = nullptr;
    TReceiveProgress *fReceive = nullptr;
    std::unique_ptr<TfrmStatus> fStatusWindow;

    QSystemTrayIcon *trayIcon = nullptr;
    std::array<QIcon, 4> imlTrayIcons;
    QMenu *trayPopup = nullptr;
    QAction *Pomoc1 = nullptr;
    QAction *Oprogramie1 = nullptr;
    QAction *N1 = nullptr;
    QAction *mm_Options = nullptr;
    QMenu *mm_BaudRate = nullptr;
    std::array<QAction *, 6> fSpeedItems{};
    QActionGroup *fSpeedGroup = nullptr;
    QAction *mmCopyDisk = nullptr;
    QAction *SkopiujkartSDnadysk1 = nullptr;
    QAction *N2 = nullptr;
    QAction *mm_Close = nullptr;
};
