/*
 * Runs sarvikd with a symbolic link in the rig's folder as its serial port. The link points at a
 * pseudo-terminal held by a TPtyPrinterPort, so tests can take the device away and bring it back
 * by removing and remaking the link. The constructor only writes the settings and the environment;
 * StartDaemon launches the daemon and waits until it logs that its port is open. Each WaitForLog
 * call searches the accumulated log from the end of the previous match.
 */
#include "FaultRig.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include "TestSupport.h"

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int StartTimeoutMs = 30000;

QString Program(const QString &relative)
{
    return TestSupport::ProgramPath(relative);
}

} // namespace

TFaultRig::TFaultRig(const QString &root, const QString &archive)
    : fRoot(root), fArchive(archive), fLink(root + u"/printer-port"_s),
      fCodec(QByteArrayView(FaultFrameKey, 16))
{
    if (!QFileInfo::exists(Program(u"src/archiver/daemon/sarvikd"_s))) {
        fFailure = u"sarvikd missing"_s;
        return;
    }
    // Creates the pseudo-terminal and the link before the settings name that link as the port.
    RestoreDevice();
    // Written to disk when this object is destroyed at the constructor's end, before any
    // StartDaemon.
    QSettings settings(fRoot + u"/pelvaro.conf"_s, QSettings::IniFormat);
    settings.setValue(u"Directories/Archives"_s, fArchive);
    settings.setValue(u"Options/COM Port"_s, fLink);
    settings.setValue(u"Options/Frame key"_s, QString::fromLatin1(FaultFrameKey));
    settings.setValue(u"Options/Minimal free disk space"_s, 1);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"PELVARO_SETTINGS"_s, fRoot + u"/pelvaro.conf"_s);
    env.insert(u"TMPDIR"_s, fRoot);
    fDaemon.setProcessEnvironment(env);
    fDaemon.setProcessChannelMode(QProcess::MergedChannels);
}

TFaultRig::~TFaultRig()
{
    StopDaemon();
}

bool TFaultRig::StartDaemon()
{
    fDaemon.start(Program(u"src/archiver/daemon/sarvikd"_s), {});
    if (!WaitForLog(u"port otwarty"_s, StartTimeoutMs)) {
        fFailure = u"sarvikd did not open its port: "_s + fLog;
        return false;
    }
    return true;
}

void TFaultRig::KillDaemon()
{
    if (fDaemon.state() == QProcess::NotRunning)
        return;
    // The remaining output is still read into the log afterwards.
    fDaemon.kill();   // SIGKILL: no chance to tidy up
    fDaemon.waitForFinished(StartTimeoutMs);
    ReadLog();
}

int TFaultRig::StopDaemon()
{
    if (fDaemon.state() == QProcess::NotRunning)
        return fDaemon.exitStatus() == QProcess::NormalExit ? fDaemon.exitCode() : -1;
    fDaemon.terminate();
    if (!fDaemon.waitForFinished(StartTimeoutMs))
        fDaemon.kill();
    ReadLog();
    return fDaemon.exitStatus() == QProcess::NormalExit ? fDaemon.exitCode() : -1;
}

void TFaultRig::RemoveDevice()
{
    fPrinter.reset();
    QFile::remove(fLink);
}

void TFaultRig::RestoreDevice()
{
    fPrinter = std::make_unique<TPtyPrinterPort>();
    // Any old link is removed first, because QFile::link does not replace an existing file.
    QFile::remove(fLink);
    QFile::link(fPrinter->SlavePath(), fLink);
}

void TFaultRig::ReadLog()
{
    fLog += QString::fromLocal8Bit(fDaemon.readAll());
}

bool TFaultRig::WaitForLog(const QString &text, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        ReadLog();
        // Searches only after the previous match, so waiting twice for the same text needs it
        // logged twice.
        const qsizetype at = fLog.indexOf(text, fLogSeen);
        if (at >= 0) {
            fLogSeen = at + text.size();
            return true;
        }
        // Fails at the deadline, or as soon as the daemon has exited, after the final read above.
        if (deadline.hasExpired() || fDaemon.state() == QProcess::NotRunning)
            return false;
        // Clamped to at least 1 ms: remainingTime gives 0 at expiry and -1 for a timer that never
        // expires, and -1 would make waitForReadyRead wait without limit.
        fDaemon.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
    }
}
