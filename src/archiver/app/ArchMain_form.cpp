/*
 * Runs the archiver's hidden main window. The constructor builds the tray menu, the tray icon, the
 * status window and the helpers that track receive progress and where the state is shown;
 * FormCreate then loads the settings, asks for the installation settings when the frame key is
 * missing, and starts the serial link. The link's signals and the receive progress drive
 * UpdateStatusIcon, which paints the same state into the tray icon and the status window. Shutting
 * down, whether from the menu or at the end of the session, rejects open dialogs first and frees
 * the archiver before the settings.
 */
#include "archiver/app/ArchMain_form.h"

#include <QActionGroup>
#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QSystemTrayIcon>

#include "archiver/app/ArchOptions_form.h"
#include "archiver/app/CopyCard_form.h"
#include "archiver/app/CopyDisk_form.h"
#include "archiver/app/FirstStart_form.h"
#include "archiver/app/ProcessPriority.h"
#include "archiver/app/ReceiveProgress.h"
#include "archiver/app/SarvikVersion.h"
#include "archiver/app/Status_form.h"
#include "archiver/app/TrayIcons.h"
#include "archiver/link/TDF_Arhiver_class.h"
#include "archiver/link/TSerialLink.h"
#include "shared/ui/About_form.h"
#include "shared/ui/HelpOpener.h"
#include "shared/ui/Msg.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// Pixel size of the icon the About box shows.
constexpr int AboutIconSize = 128;

} // namespace

// The order matters: fReceive and fPlace must exist before FormCreate, because FormCreate calls
// UpdateStatusIcon, which reads fReceive; when the first start is cancelled, neither the tray icon
// nor the status window is shown.
TfrmMain::TfrmMain(TParamsEnvironment paramsEnv, TArchiverEnv archiverEnv, TStatusPlaceCore::TTrayProbe trayProbe,
                   QWidget *parent)
    : QWidget(parent), fParamsEnv(std::move(paramsEnv)), fArchiverEnv(std::move(archiverEnv))
{
    setObjectName(u"frmMain"_s);
    setWindowTitle(QString::fromUtf16(u"Program archiwizujący do drukarki fiskalnej Vorn Tervio 38KX"));
    // Indexed by StatusIconIndex's result.
    imlTrayIcons = DrawStatusIcons();
    BuildMenu();
    trayIcon = new QSystemTrayIcon(this);
    trayIcon->setObjectName(u"trayIcon"_s);
    trayIcon->setContextMenu(trayPopup);
    // A window of its own, not a child: a desktop lists and restores only windows without an owner.
    fStatusWindow = std::make_unique<TfrmStatus>(trayPopup);
    // Queued: the window's close event has to end before the program closes it for good.
    connect(fStatusWindow.get(), &TfrmStatus::QuitRequested, this, [this] { mm_CloseClick(); },
            Qt::QueuedConnection);
    // UpdateStatusIcon runs on every change in receive progress.
    fReceive = new TReceiveProgress(this);
    connect(fReceive, &TReceiveProgress::Changed, this, &TfrmMain::UpdateStatusIcon);
    fPlace = new TStatusPlaceCore(std::move(trayProbe), this);
    connect(fPlace, &TStatusPlaceCore::PlaceChanged, this, &TfrmMain::MoveTo);
    FormCreate();
    if (!fFirstStartCancelled)
        MoveTo(fPlace->Place());
}

TfrmMain::~TfrmMain()
{
    // FormDestroy can run here after mm_CloseClick or EndSession has already run it; by then both
    // pointers are empty, and resetting them again does nothing.
    FormDestroy();
}

void TfrmMain::BuildMenu()
{
    trayPopup = new QMenu(this);
    trayPopup->setObjectName(u"trayPopup"_s);
    // Object names let code such as tests find each action by name.
    const auto item = [](QMenu *menu, const char16_t *name, const QString &caption) {
        QAction *action = menu->addAction(caption);
        action->setObjectName(QString::fromUtf16(name));
        return action;
    };
    Pomoc1 = item(trayPopup, u"Pomoc1", u"Pomoc"_s);
    Oprogramie1 = item(trayPopup, u"Oprogramie1", u"O programie"_s);
    N1 = trayPopup->addSeparator();
    N1->setObjectName(u"N1"_s);
    mm_Options = item(trayPopup, u"mm_Options", u"Ustawienia"_s);

    mm_BaudRate = trayPopup->addMenu(u"Prędkość transmisji"_s);
    mm_BaudRate->setObjectName(u"mm_BaudRate"_s);
    // The submenu and its action in the tray menu carry the same name.
    mm_BaudRate->menuAction()->setObjectName(u"mm_BaudRate"_s);
    fSpeedGroup = new QActionGroup(mm_BaudRate);
    fSpeedGroup->setExclusionPolicy(QActionGroup::ExclusionPolicy::Exclusive);
    constexpr std::array<const char16_t *, 6> speedNames{u"mm_9600", u"mm_19200", u"mm_38400",
                                                         u"mm_57600", u"mm_115200", u"mm_512000"};
    // Tags 0 to 4 form an exclusive group; tag 5 stays outside it, so BaudRateChanged unchecks it
    // by index.
    constexpr int lastRadioItem = 4;   // 512000 is a plain check item
    for (int tag = 0; tag < int(fSpeedItems.size()); ++tag) {
        // The tag, an index into LinkSpeeds, is kept in the action's data, and mm_9600Click passes
        // it to SetBaudRate.
        QAction *speed = item(mm_BaudRate, speedNames[size_t(tag)], QString::number(LinkSpeeds[size_t(tag)]));
        speed->setData(tag);
        speed->setCheckable(true);
        if (tag <= lastRadioItem)
            fSpeedGroup->addAction(speed);
        connect(speed, &QAction::triggered, this, [this, speed] { mm_9600Click(speed); });
        fSpeedItems[size_t(tag)] = speed;
    }
    // The first speed is checked until BaudRateChanged reports the link's own speed.
    fSpeedItems[0]->setChecked(true);

    mmCopyDisk = item(trayPopup, u"mmCopyDisk", u"Skopiuj dysk do…"_s);
    SkopiujkartSDnadysk1 = item(trayPopup, u"SkopiujkartSDnadysk1", u"Skopiuj kartę SD na dysk..."_s);
    N2 = trayPopup->addSeparator();
    N2->setObjectName(u"N2"_s);
    mm_Close = item(trayPopup, u"mm_Close", u"Zakończ"_s);

    // Every menu handler except Zakończ runs through RunGuarded.
    connect(Pomoc1, &QAction::triggered, this, [this] { RunGuarded([this] { Pomoc1Click(); }); });
    connect(Oprogramie1, &QAction::triggered, this, [this] { RunGuarded([this] { Oprogramie1Click(); }); });
    connect(mm_Options, &QAction::triggered, this, [this] { RunGuarded([this] { mm_OptionsClick(); }); });
    connect(mmCopyDisk, &QAction::triggered, this, [this] { RunGuarded([this] { mmCopyDiskClick(); }); });
    connect(SkopiujkartSDnadysk1, &QAction::triggered, this,
            [this] { RunGuarded([this] { SkopiujkartSDnadysk1Click(); }); });
    connect(mm_Close, &QAction::triggered, this, [this] { mm_CloseClick(); });
}

void TfrmMain::FormCreate()
{
    RaiseProcessPriority();
    // fParamsEnv is kept as a member so that the first-start editor gets the same settings
    // environment.
    fParams = std::make_unique<TDF_Params>(true, fParamsEnv);
    // Without the frame key no frame can be read: the installation settings come first.
    if (fParams->FrameKey().isEmpty() && !TfrmFirstStart::ShowEditor(*fParams, fParamsEnv)) {
        fFirstStartCancelled = true;
        TMsg::Info(u"Program archiwizujący kończy pracę bez zmian w ustawieniach: bez klucza szyfrowania "
                   u"ramek nie może odbierać kopii od drukarki. Okno ustawień pojawi się przy następnym "
                   u"uruchomieniu."_s);
        return;
    }
    fArch = std::make_unique<TSerialLink>(*fParams, fArchiverEnv);
    fArch->Start([this](const TDF_Arhiver &engine) {
        connect(&engine, &TDF_Arhiver::OnDeviceChange, this, &TfrmMain::UpdateStatusIcon);
        connect(&engine, &TDF_Arhiver::BaudRateChanged, this, &TfrmMain::BaudRateChanged);
        connect(&engine, &TDF_Arhiver::CommandAnswered, this, [this](quint16 command, int state) {
            // After FormDestroy fParams is null, and an answer that still arrives is passed an
            // empty report file name.
            fReceive->FrameAnswered(command, state, fParams ? fParams->CurrentReportFile() : QString());
        });
        connect(&engine, &TDF_Arhiver::PortStateChanged, this, [this](bool open) {
            // A port that closes also ends any report being received.
            if (!open)
                fReceive->Stop();
        });
    });
    UpdateStatusIcon();
    // The baud rate submenu and the separator before Zakończ are built but hidden once the link
    // has started.
    mm_BaudRate->menuAction()->setVisible(false);
    N2->setVisible(false);
}

void TfrmMain::FormDestroy()
{
    // Receive progress stops first, so the status shows no report after the link is gone.
    fReceive->Stop();
    // The archiver uses the settings until its thread has ended.
    fArch.reset();
    fParams.reset();
}

void TfrmMain::CloseDialogs()
{
    // A dialog still open holds the settings; it must be gone, unconfirmed, before they are.
    for (QWidget *window : QApplication::topLevelWidgets()) {
        // reject makes exec return Rejected, so an editor such as TfrmOptions::ShowEditor returns
        // false without storing anything.
        if (auto *dialog = qobject_cast<QDialog *>(window); dialog && dialog->isVisible())
            dialog->reject();
    }
}

// The status is refreshed after the archiver is freed, so it shows a closed port; the final close
// is queued, so this call returns before mm_CloseClick runs.
void TfrmMain::EndSession()
{
    CloseDialogs();
    FormDestroy();
    UpdateStatusIcon();
    QMetaObject::invokeMethod(this, [this] { mm_CloseClick(); }, Qt::QueuedConnection);
}

void TfrmMain::UpdateStatusIcon()
{
    const bool open = fArch && fArch->IsPortOpen();
    // Report and connection state are asked for only while the port is open; otherwise both are
    // passed as false.
    const int index = StatusIconIndex(open, open && fArch->IsReport(), open && fArch->IsConnected());
    // While a report's text arrives, that is what the user wants to know.
    const QString receiving = fReceive->Text();
    // The receive text, when there is any, takes the place of the port details; when fParams is
    // null and nothing is being received, the details stay empty.
    QString details = receiving;
    if (details.isEmpty() && fParams)
        details = StatusDetails(index, fParams->ComPort(), fParams->ComPortError());
    fStatusWindow->ShowState(imlTrayIcons[size_t(index)], StatusText(index), details);
    // The tooltip holds only the receive text, so it is empty while no report arrives.
    if (trayIcon->toolTip() != receiving)
        trayIcon->setToolTip(receiving);
    // fStatusIndex starts at -1, so the first call always sets the tray icon; after that the icon
    // changes only with the index.
    if (index == fStatusIndex)
        return;
    fStatusIndex = index;
    trayIcon->setIcon(imlTrayIcons[size_t(index)]);
}

void TfrmMain::MoveTo(TStatusPlace place)
{
    // A dialog opened from the menu stays; only where the state is shown changes.
    if (place == TStatusPlace::Tray) {
        fStatusWindow->hide();
        trayIcon->show();
    } else {
        trayIcon->hide();
        fStatusWindow->Present();
    }
}

void TfrmMain::ShowStatus()
{
    // The tray balloon is shown only when the state is shown in the tray.
    if (fPlace->Place() == TStatusPlace::Window)
        fStatusWindow->Present();
    else
        trayIcon->showMessage(SarvikVersionInfo().ProductName,
                              u"Program już działa. Jego menu otworzysz prawym przyciskiem myszy na tej ikonie."_s);
}

void TfrmMain::Pomoc1Click()
{
    OpenHelp(QString::fromUtf16(SarvikHelp), HelpContents);
}

void TfrmMain::Oprogramie1Click()
{
    TAboutBox box(nullptr, AboutIconSize);
    box.exec();
}

void TfrmMain::mm_OptionsClick()
{
    // Nothing happens before the settings exist, or when the dialog was cancelled; after a
    // confirmed change the port reopens so a new port takes effect.
    if (!fParams || !TfrmOptions::ShowEditor(*fParams))
        return;
    if (fArch)
        fArch->ReopenPort();
    UpdateStatusIcon();
}

void TfrmMain::mm_9600Click(QAction *item)
{
    if (fArch)
        fArch->SetBaudRate(item->data().toInt());
}

void TfrmMain::BaudRateChanged(int index)
{
    // The check mark follows the speed whether the menu or the printer chose it.
    for (int tag = 0; tag < int(fSpeedItems.size()); ++tag)
        fSpeedItems[size_t(tag)]->setChecked(tag == index);
}

void TfrmMain::mmCopyDiskClick()
{
    if (!fParams)
        return;
    TfrmCopyDisk dialog(nullptr, *fParams);
    dialog.exec();
}

void TfrmMain::SkopiujkartSDnadysk1Click()
{
    if (!fParams)
        return;
    TfrmCardToArch dialog(nullptr, *fParams);
    dialog.exec();
}

void TfrmMain::mm_CloseClick()
{
    // Dialogs close first because they hold the settings; the status window is closed for good
    // before the main window, and then the archiver and the settings are freed before the event
    // loop quits.
    CloseDialogs();
    fStatusWindow->CloseForGood();
    close();
    FormDestroy();
    QCoreApplication::quit();
}
