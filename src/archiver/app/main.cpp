// Sarvik: the archiver in the notification area. One runs per computer, and none beside a sarvikd
// on the same settings; a second start says so and ends without touching the port.

#include <QApplication>
#include <QSessionManager>
#include <QSystemTrayIcon>

#include "archiver/app/ArchMain_form.h"
#include "archiver/app/EndSignals.h"
#include "archiver/app/SarvikVersion.h"
#include "archiver/app/TrayIcons.h"
#include "archiver/link/ArchiverInstance.h"
#include "shared/TDF_Params_class.h"
#include "shared/ui/Msg.h"
#include "shared/ui/ProgramSetup.h"

using namespace Qt::Literals::StringLiterals;

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const TVersionInfo version = SarvikVersionInfo();
    SetProgramVersionInfo(version);
    SetupProgram(SarvikProgramSetup());
    QApplication::setWindowIcon(DrawProgramIcon());
    // The program lives in the notification area; closing a dialog does not end it.
    QApplication::setQuitOnLastWindowClosed(false);

    TArchiverInstance instance(TArchiverInstance::TScope::Machine, DefaultSettingsName());
    if (!instance.TryLock()) {
        TMsg::Error(instance.AlreadyRunning());
        return 1;
    }

    try {
        TfrmMain main;
        QObject::connect(&app, &QGuiApplication::commitDataRequest, &main,
                         [&main](QSessionManager &) { main.EndSession(); }, Qt::DirectConnection);
        WatchEndSignals(&main, [&main] { main.EndSession(); });
        if (!QSystemTrayIcon::isSystemTrayAvailable())
            qWarning("Sarvik: brak obszaru powiadomień; program archiwizuje bez ikony.");
        return app.exec();
    } catch (const std::exception &e) {
        TMsg::ShowError(e);
        return 1;
    }
}
