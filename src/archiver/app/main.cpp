// Sarvik: the archiver in the notification area. One runs per computer; a second start says so
// and ends without touching the port.

#include <QApplication>
#include <QLockFile>
#include <QSessionManager>
#include <QSystemTrayIcon>

#include "ArchMain_form.h"
#include "ArchiverInstance.h"
#include "EndSignals.h"
#include "Msg.h"
#include "SarvikVersion.h"
#include "TrayIcons.h"

using namespace Qt::Literals::StringLiterals;

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(u"Sarvik"_s);
    const TVersionInfo version = SarvikVersionInfo();
    SetProgramVersionInfo(version);
    QApplication::setApplicationDisplayName(version.ProductName);
    QApplication::setWindowIcon(DrawProgramIcon());
    // The program lives in the notification area; closing a dialog does not end it.
    QApplication::setQuitOnLastWindowClosed(false);

    QLockFile instance(ArchiverLockPath());
    instance.setStaleLockTime(0);
    // A lock left by a process that is gone is taken over by tryLock; one we may not touch
    // belongs to an archiver of another user. Any other failure goes on without the lock.
    if (!instance.tryLock(0) && instance.error() != QLockFile::UnknownError) {
        TMsg::Error(QString::fromUtf16(ArchiverAlreadyRunning));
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
