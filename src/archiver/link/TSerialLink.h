#pragma once

#include <atomic>
#include <functional>

#include <QObject>
#include <QThread>

#include "archiver/link/ArchiverEnv.h"

class TDF_Arhiver;
class TDF_Params;
class TLinkWorker;

// Connects a listener to the engine's signals (OnDeviceChange, BaudRateChanged, CommandAnswered,
// PortStateChanged). The signals are emitted on the link thread: a receiver living on another
// thread (the tray) gets them queued with an ordinary connection.
using TEngineListener = std::function<void(const TDF_Arhiver &engine)>;

// Runs the archiver on its own thread, which owns the serial port, the frame timer, the 1-second
// poll of the configured port and the engine.
class TSerialLink : public QObject
{
    Q_OBJECT

public:
    explicit TSerialLink(TDF_Params &params, TArchiverEnv env = {}, QObject *parent = nullptr);
    // Stops the link if it still runs.
    ~TSerialLink() override;

    // Starts the thread and returns once the configured port has been tried. listen runs on the
    // link thread as soon as the engine exists, before it announces where the port stands.
    void Start(const TEngineListener &listen = {});
    // Waits for running tasks, closes the port, frees the engine and ends the thread.
    void Stop();

    bool IsPortOpen() const;
    bool IsConnected() const;
    bool IsReport() const;
    // Switches the link speed to LinkSpeeds[index] (the tray's speed menu).
    void SetBaudRate(int index);
    // Closes and reopens the configured port at 115,200 bit/s (after the options dialog).
    void ReopenPort();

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
