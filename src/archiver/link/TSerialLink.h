#pragma once

#include <QObject>
#include <QString>
#include <QThread>

#include <atomic>

#include "archiver/link/ArchiverEnv.h"

class TDF_Params;
class TLinkWorker;

// Runs the archiver on its own thread, which owns the serial port, the frame timer, the 1-second
// poll of the configured port and the engine. Signals are emitted on the link thread: a receiver
// living on another thread (the tray) gets them queued with an ordinary connection.
class TSerialLink : public QObject
{
    Q_OBJECT

public:
    explicit TSerialLink(TDF_Params &params, TArchiverEnv env = {}, QObject *parent = nullptr);
    // Stops the link if it still runs.
    ~TSerialLink() override;

    // Starts the thread and returns once the configured port has been tried.
    void Start();
    // Waits for running tasks, closes the port, frees the engine and ends the thread.
    void Stop();

    bool IsPortOpen() const;
    bool IsConnected() const;
    bool IsReport() const;
    // Switches the link speed to LinkSpeeds[index] (the tray's speed menu).
    void SetBaudRate(int index);
    // Closes and reopens the configured port at 115,200 bit/s (after the options dialog).
    void ReopenPort();

Q_SIGNALS:
    void OnDeviceChange();
    void BaudRateChanged(int index);
    void CommandAnswered(quint16 command, int state);
    void PortStateChanged(bool open, const QString &port, const QString &error);

private:
    TDF_Params &fParams;
    TArchiverEnv fEnv;
    QThread fThread;
    TLinkWorker *fWorker = nullptr;
    // Set by the link thread as its last act. QThread::wait() orders everything that thread wrote
    // before what follows it, but through a futex inside Qt that race checkers cannot see; reading
    // this flag after wait() states the same order in code they can.
    std::atomic<bool> fThreadEnded{false};
};
