#pragma once

#include <memory>

#include <QByteArray>
#include <QProcess>
#include <QString>

#include "tervio-sim/PrinterFrames.h"
#include "tervio-sim/PrinterPort.h"

// A sarvikd whose serial port is a symbolic link to the slave end of the printer's
// pseudo-terminal, with its own settings, archive and single-instance lock under root. The link
// lets a test take the device away and bring a new one back under the same name.
class TFaultRig
{
public:
    TFaultRig(const QString &root, const QString &archive);
    ~TFaultRig();

    // Why the rig could not start; empty when it runs.
    const QString &Failure() const { return fFailure; }
    QString Archive() const { return fArchive; }
    // The printer's end of the link; HasDevice() is false while it is taken away.
    IPrinterPort &Printer() { return *fPrinter; }
    bool HasDevice() const { return fPrinter != nullptr; }
    const TervioLink::TFrameCodec &Codec() const { return fCodec; }

    // Starts sarvikd and waits until its port is open; false (and Failure()) when it does not.
    bool StartDaemon();
    // SIGKILL, then reaped.
    void KillDaemon();
    // SIGTERM; the daemon's exit code, -1 when it crashed.
    int StopDaemon();
    // Takes the serial device away, and makes a new one under the same name.
    void RemoveDevice();
    void RestoreDevice();
    // Waits until the daemon has logged text since the last call (the log is read as it comes).
    bool WaitForLog(const QString &text, int timeoutMs);
    const QString &Log() const { return fLog; }

private:
    void ReadLog();

    QString fRoot;
    QString fArchive;
    QString fLink;
    QString fFailure;
    QString fLog;
    qsizetype fLogSeen = 0;
    TervioLink::TFrameCodec fCodec;
    std::unique_ptr<TPtyPrinterPort> fPrinter;
    QProcess fDaemon;
};

inline constexpr char FaultFrameKey[] = "Pelvaro-Faults16";
