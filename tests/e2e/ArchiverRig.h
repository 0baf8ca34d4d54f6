#pragma once

#include <memory>

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

#include "TestSupport.h"

// A running sarvikd whose serial port is one of two pseudo-terminals that socat joins (on Windows
// one of a COM pair, see TestSupport::TComPair); the
// virtual printer is started on the other. Each rig has its own settings file and archive folder
// under the given folder, and its temporary folder there too unless tempDir names one that
// several rigs share (as the archivers of several printers on one host do).
class TArchiverRig
{
public:
    TArchiverRig(const QString &root, const QByteArray &frameKey, const QString &tempDir = {});
    ~TArchiverRig();

    // Why the rig could not start; empty when it runs.
    const QString &Failure() const { return fFailure; }
    // Why no serial line joins the two (Windows: no COM pair carries data); empty when one does.
    const QString &LineFailure() const { return fLineFailure; }
    QString Archive() const { return fRoot + u"/archive/"; }
    QString Settings() const { return fRoot + u"/pelvaro.conf"; }

    // Runs tervio-sim on the printer's end with these arguments; returns its exit code (-1 when it
    // crashed or hung) and its output.
    int RunPrinter(const QStringList &arguments, QString &output);
    // Stops sarvikd with SIGTERM; returns its exit code (-1 when it crashed or hung). Windows has no
    // SIGTERM for a console program: there it is killed, and Stop() says nothing of a clean stop.
    int Stop();
    const QString &DaemonLog() const { return fLog; }

private:
    QString fRoot;
    QString fFailure;
    QString fLineFailure;
    QString fPrinterEnd;
    QString fLog;
    QProcessEnvironment fEnv;
    QProcess fRelay;
    std::unique_ptr<TestSupport::TComPair> fPair;
    QProcess fDaemon;
};
