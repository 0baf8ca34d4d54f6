/*
 * Starts sarvikd on one end of a serial line and lets each RunPrinter call start tervio-sim on the
 * other end. On Linux socat joins two raw pseudo-terminals and the rig reads their paths from
 * socat's log; on Windows a TComPair supplies the two ports. An INI settings file names the
 * archive folder, the archiver's port and the frame key, and PELVARO_SETTINGS points the daemon at
 * it. The constructor returns only once the daemon has logged that its port is open, or with
 * Failure set. Stop ends the daemon and appends its remaining output to the log; the destructor
 * also ends socat.
 */
#include "ArchiverRig.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>

#include "TestSupport.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// One minute bounds every wait on socat, sarvikd and tervio-sim, so a hung program fails the test
// instead of blocking it.
constexpr int WaitMs = 60000;

QString Program(const QString &relative)
{
    return TestSupport::ProgramPath(relative);
}

int ExitCode(const QProcess &process)
{
    // A crash is folded into -1, so callers need not check the exit status themselves.
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

} // namespace

TArchiverRig::TArchiverRig(const QString &root, const QByteArray &frameKey, const QString &tempDir)
    : fRoot(root)
{
#ifdef Q_OS_WIN
    // Windows: a COM pair that Wine maps to two pseudo-terminals joined by scripts/windows.
    fPair = std::make_unique<TestSupport::TComPair>();
    // Kept apart from fFailure so that a test can skip through PELVARO_NEED_LINE when no pair
    // carries data.
    fLineFailure = fPair->Failure;
    if (!QFileInfo::exists(Program(u"src/archiver/daemon/sarvikd"_s)) ||
        !QFileInfo::exists(Program(u"tools/tervio-sim/tervio-sim"_s)) || !fPair->Failure.isEmpty()) {
        fFailure = u"sarvikd, tervio-sim or a COM pair missing: "_s + fPair->Failure;
        return;
    }
    // The second port goes to the archiver as ends[0], and the first to the printer as ends[1].
    const QStringList ends{fPair->Second, fPair->First};
#else
    const QString socat = QStandardPaths::findExecutable(u"socat"_s);
    if (!QFileInfo::exists(Program(u"src/archiver/daemon/sarvikd"_s)) ||
        !QFileInfo::exists(Program(u"tools/tervio-sim/tervio-sim"_s)) || socat.isEmpty()) {
        fFailure = u"sarvikd, tervio-sim or socat missing"_s;
        return;
    }
    fRelay.setProcessChannelMode(QProcess::MergedChannels);
    // The two -d make socat log each PTY path and the start of its transfer loop, which the loop
    // below waits for.
    fRelay.start(socat, {u"-d"_s, u"-d"_s, u"pty,raw,echo=0"_s, u"pty,raw,echo=0"_s});
    QByteArray relayLog;
    while (!relayLog.contains("starting data transfer loop") && fRelay.waitForReadyRead(WaitMs))
        relayLog += fRelay.readAll();
    static const QRegularExpression ptyLine(u"PTY is (\\S+)"_s);
    QStringList ends;
    for (auto it = ptyLine.globalMatch(QString::fromLocal8Bit(relayLog)); it.hasNext();)
        ends << it.next().captured(1);
    // Anything but two paths means socat failed or the wait ran out; its whole log goes into the
    // failure.
    if (ends.size() != 2) {
        fFailure = u"socat made no pseudo-terminals: "_s + QString::fromLocal8Bit(relayLog);
        return;
    }
#endif
    fPrinterEnd = ends[1];
    {
        // Scoped so that QSettings writes the file when it is destroyed, before sarvikd starts and
        // reads it.
        QSettings settings(Settings(), QSettings::IniFormat);
        settings.setValue(u"Directories/Archives"_s, Archive());
        settings.setValue(u"Options/COM Port"_s, ends[0]);
        settings.setValue(u"Options/Frame key"_s, QString::fromLatin1(frameKey));
        settings.setValue(u"Options/Minimal free disk space"_s, 1);
    }
    fEnv = QProcessEnvironment::systemEnvironment();
    fEnv.insert(u"PELVARO_SETTINGS"_s, Settings());
    // The locks are the host's (in /run/lock, by settings file and port); the temporary folder is
    // the rig's own all the same.
    fEnv.insert(u"TMPDIR"_s, tempDir.isEmpty() ? fRoot : tempDir);
    fDaemon.setProcessEnvironment(fEnv);
    fDaemon.setProcessChannelMode(QProcess::MergedChannels);
    fDaemon.start(Program(u"src/archiver/daemon/sarvikd"_s), {});
    QByteArray log;
    // Ends on the port-open line, or when a minute passes with no output.
    while (!log.contains("port otwarty") && fDaemon.waitForReadyRead(WaitMs))
        log += fDaemon.readAll();
    fLog = QString::fromLocal8Bit(log);
    if (!log.contains("port otwarty"))
        fFailure = u"sarvikd did not open its port: "_s + fLog;
}

TArchiverRig::~TArchiverRig()
{
    // On Windows socat never started, so fRelay is NotRunning there and only the daemon is
    // stopped.
    Stop();
    if (fRelay.state() != QProcess::NotRunning) {
        fRelay.terminate();
        fRelay.waitForFinished(WaitMs);
    }
}

int TArchiverRig::RunPrinter(const QStringList &arguments, QString &output)
{
    QProcess printer;
    printer.setProcessEnvironment(fEnv);
    printer.setProcessChannelMode(QProcess::MergedChannels);
    // The printer's end goes before the caller's arguments.
    printer.start(Program(u"tools/tervio-sim/tervio-sim"_s), QStringList{fPrinterEnd} + arguments);
    // A printer still running after a minute is killed, and ExitCode then gives -1.
    if (!printer.waitForFinished(WaitMs))
        printer.kill();
    output = QString::fromLocal8Bit(printer.readAll());
    return ExitCode(printer);
}

int TArchiverRig::Stop()
{
    // A second Stop, such as the destructor's after a test's own, returns the first exit code
    // again.
    if (fDaemon.state() == QProcess::NotRunning)
        return ExitCode(fDaemon);
#ifdef Q_OS_WIN
    // No SIGTERM for a console program: the archiver is ended without its clean stop.
    fDaemon.kill();
#else
    fDaemon.terminate();
#endif
    // Terminate first, and kill only if the daemon has not exited within a minute.
    if (!fDaemon.waitForFinished(WaitMs))
        fDaemon.kill();
    // Adds what the daemon wrote after start-up, so DaemonLog covers the whole run.
    fLog += QString::fromLocal8Bit(fDaemon.readAll());
    return ExitCode(fDaemon);
}
