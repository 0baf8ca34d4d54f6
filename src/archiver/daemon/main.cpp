// sarvikd: the archiver without a tray, for servers, demos and tests. Reads the same settings as
// the tray program (PELVARO_SETTINGS names the INI file elsewhere than Windows). One runs per
// settings file, so a host with several printers runs one per printer, each on its own file.

#include <memory>

#include <QCoreApplication>

#include "archiver/copy/EndSignals.h"
#include "archiver/daemon/DaemonLog.h"
#include "archiver/link/ArchiverInstance.h"
#include "archiver/link/TDF_Arhiver_class.h"
#include "archiver/link/TSerialLink.h"
#include "shared/AppError.h"
#include "shared/TDF_Params_class.h"

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int ExitAlreadyRunning = 3;
constexpr int ExitNoKey = 2;
constexpr int ExitError = 1;

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    app.setApplicationName(u"sarvikd"_s);

    TArchiverInstance instance(TArchiverInstance::TScope::Settings, DefaultSettingsName());
    if (!instance.TryLock()) {
        TDaemonLog::Line(instance.AlreadyRunning());
        return ExitAlreadyRunning;
    }
    if (!WatchEndSignals(&app, &QCoreApplication::quit, TEndRequests::Service)) {
        TDaemonLog::Line(u"Nie można obsłużyć sygnałów zakończenia."_s);
        return ExitError;
    }

    std::unique_ptr<TDF_Params> params;
    try {
        params = std::make_unique<TDF_Params>(true);
    } catch (const std::exception &e) {
        TDaemonLog::Line(ErrorText(e));
        return ExitError;
    }
    if (params->FrameKey().isEmpty()) {
        TDaemonLog::Line(params->FrameKeyError());
        return ExitNoKey;
    }

    int rc = 0;
    {
        TDaemonLog log;
        TSerialLink link(*params);
        TDaemonLog::Line(u"archiwum: "_s + params->ArchiveDirectory());
        link.Start([&log](const TDF_Arhiver &engine) {
            // Written straight from the link thread: no hop through the main loop per frame.
            QObject::connect(&engine, &TDF_Arhiver::PortStateChanged, &log, &TDaemonLog::PortState,
                             Qt::DirectConnection);
            QObject::connect(&engine, &TDF_Arhiver::CommandAnswered, &log, &TDaemonLog::Command,
                             Qt::DirectConnection);
        });
        rc = app.exec();
        // Waits for running tasks, closes the port and frees the archiver before the settings go.
        link.Stop();
    }
    params.reset();
    TDaemonLog::Line(u"zakończono"_s);
    return rc;
}
