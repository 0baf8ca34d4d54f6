// sarvikd: the archiver without a tray, for servers, demos and tests. Reads the same settings as
// the tray program (PELVARO_SETTINGS names the INI file elsewhere than Windows). One runs per
// settings file, so a host with several printers runs one per printer, each on its own file.

#include <memory>

#include <QCoreApplication>

#include "archiver/copy/EndSignals.h"
#include "archiver/daemon/DaemonCheck.h"
#include "archiver/daemon/DaemonLog.h"
#include "archiver/link/ArchiverInstance.h"
#include "archiver/link/TDF_Arhiver_class.h"
#include "archiver/link/TSerialLink.h"
#include "shared/AppError.h"
#include "shared/CommandLine.h"
#include "shared/TDF_Params_class.h"
#include "shared/TerminalIO.h"

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int ExitAlreadyRunning = 3;
constexpr int ExitNoKey = 2;
constexpr int ExitError = 1;
constexpr auto CheckOption = u"check";

int RunCheck()
{
    const TDaemonCheck check = CheckDaemonSettings();
    WriteStdout(check.Lines.join(u'\n') + u'\n');
    return check.Usable ? ExitOk : ExitError;
}

} // namespace

int main(int argc, char **argv)
{
    PrepareConsole();
    QCoreApplication app(argc, argv);
    app.setApplicationName(u"sarvikd"_s);

    TProgramCommandLine line(
        u"sarvikd"_s,
        u"Archiwizator kopii elektronicznej drukarki fiskalnej Tervio 38KX bez ikony w obszarze powiadomień, "
        u"dla serwerów i usług systemowych. Otwiera port szeregowy drukarki z ustawień, odpowiada na jej "
        u"polecenia i zapisuje kopie raportów, etykiety i klucze nośników w folderze archiwum, aż do sygnału "
        u"SIGTERM lub SIGINT. Ustawienia: plik wskazany zmienną PELVARO_SETTINGS (opis: man sarvikd)."_s);
    line.Add(QString::fromUtf16(CheckOption),
             u"Sprawdza ustawienia i kończy pracę: pokazuje plik ustawień, folder archiwum z wolnym miejscem, "
             u"port i to, czy jest klucz szyfrowania ramek (nigdy sam klucz). Kod 0, gdy archiwizator może "
             u"z nimi pracować, 1, gdy nie."_s);
    if (const std::optional<int> status = line.Process(QCoreApplication::arguments()))
        return *status;
    if (line.IsSet(QString::fromUtf16(CheckOption)))
        return RunCheck();

    TArchiverInstance instance(TArchiverInstance::TScope::Settings, DefaultSettingsName());
    if (!instance.TryLock()) {
        TDaemonLog::Line(TLogLevel::Error, instance.AlreadyRunning());
        return ExitAlreadyRunning;
    }
    if (!WatchEndSignals(&app, &QCoreApplication::quit, TEndRequests::Service)) {
        TDaemonLog::Line(TLogLevel::Error, u"Nie można obsłużyć sygnałów zakończenia."_s);
        return ExitError;
    }

    std::unique_ptr<TDF_Params> params;
    try {
        params = std::make_unique<TDF_Params>(true);
    } catch (const std::exception &e) {
        TDaemonLog::Line(TLogLevel::Error, ErrorText(e));
        return ExitError;
    }
    if (params->FrameKey().isEmpty()) {
        // Says where the key goes: a server has no first-start dialog.
        TDaemonLog::Line(TLogLevel::Error, params->FrameKeyError()
                                               + u" Ustaw w pliku ustawień %1 wartość Frame%20key w sekcji [Options]: "
                                                 u"16 znaków ASCII, jak w drukarce."_s.arg(DefaultSettingsName()));
        return ExitNoKey;
    }

    int rc = 0;
    {
        TDaemonLog log;
        TSerialLink link(*params);
        TDaemonLog::Line(TLogLevel::Info, u"archiwum: "_s + params->ArchiveDirectory());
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
    TDaemonLog::Line(TLogLevel::Info, u"zakończono"_s);
    return rc;
}
