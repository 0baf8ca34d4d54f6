// Sarvik: the archiver in the notification area (or in its status window on a desktop without
// one). One runs per computer, and none beside a sarvikd on the same settings; a second start of
// the same user brings the running one forward, any other says so; both end without the port.

#include <QApplication>
#include <QSessionManager>

#include "archiver/app/ArchMain_form.h"
#include "archiver/app/InstanceChannel.h"
#include "archiver/app/SarvikVersion.h"
#include "archiver/app/TrayIcons.h"
#include "archiver/copy/EndSignals.h"
#include "archiver/link/ArchiverInstance.h"
#include "shared/CommandLine.h"
#include "shared/TDF_Params_class.h"
#include "shared/ui/Msg.h"
#include "shared/ui/ProgramSetup.h"

using namespace Qt::Literals::StringLiterals;

int main(int argc, char **argv)
{
    // Read before the application opens the display, so that --help answers in any terminal.
    TProgramCommandLine line(
        u"Sarvik"_s,
        u"Archiwizator kopii elektronicznej drukarki fiskalnej Tervio 38KX w obszarze powiadomień: trzyma "
        u"otwarty port szeregowy drukarki, zapisuje kopie raportów, etykiety i klucze nośników w folderze "
        u"archiwum, kopiuje nośnik z karty SD i nośnik z archiwum. Ustawienia zmienia się w jego menu "
        u"(opis: man Sarvik)."_s);
    line.AcceptQtGuiOptions();
    if (const std::optional<int> status = line.Process(ArgumentsOf(argc, argv)))
        return *status;
    QApplication app(argc, argv);
    const TVersionInfo version = SarvikVersionInfo();
    SetProgramVersionInfo(version);
    SetupProgram(SarvikProgramSetup());
    QApplication::setWindowIcon(DrawProgramIcon());
    // The program lives in the notification area; closing a dialog does not end it.
    QApplication::setQuitOnLastWindowClosed(false);

    TArchiverInstance instance(TArchiverInstance::TScope::Machine, DefaultSettingsName());
    if (!instance.TryLock()) {
        if (!AskRunningInstanceToShow())
            TMsg::Error(instance.AlreadyRunning());
        return 1;
    }

    try {
        TfrmMain main;
        if (main.FirstStartCancelled())
            return 0;
        QObject::connect(&app, &QGuiApplication::commitDataRequest, &main,
                         [&main](QSessionManager &) { main.EndSession(); }, Qt::DirectConnection);
        WatchEndSignals(&main, [&main] { main.EndSession(); });
        TInstanceChannel channel;
        QObject::connect(&channel, &TInstanceChannel::ShowRequested, &main, &TfrmMain::ShowStatus);
        if (!channel.Listen())
            qWarning("Sarvik: drugie uruchomienie nie przywoła tego programu (brak kanału).");
        return app.exec();
    } catch (const std::exception &e) {
        TMsg::ShowError(e);
        return 1;
    }
}
