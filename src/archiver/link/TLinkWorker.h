#pragma once

#include <array>
#include <functional>
#include <memory>

#include <QObject>
#include <QSerialPort>
#include <QStringList>
#include <QTimer>

#include "archiver/link/ArchiverEnv.h"

class TDF_Params;
class TDF_Arhiver;
class TSerialTransport;
class TQtFrameTimer;

// The objects of the link thread; created by Init and freed by Shutdown on that thread.
class TLinkWorker : public QObject
{
    Q_OBJECT

public:
    TLinkWorker(TDF_Params &params, TArchiverEnv env);
    ~TLinkWorker() override;

    // Makes the engine and its port; listen connects to the engine's signals before it announces
    // where the port stands.
    void Init(const std::function<void(const TDF_Arhiver &)> &listen);
    void Shutdown();
    TDF_Arhiver *Engine() const { return fEngine.get(); }

private:
    void ReadPort();
    void PollPorts();
    void PortError(QSerialPort::SerialPortError error);

    TDF_Params &fParams;
    TArchiverEnv fEnv;
    std::unique_ptr<QSerialPort> fPort;
    std::unique_ptr<QTimer> fFrameTimer;
    std::unique_ptr<QTimer> fPollTimer;
    std::unique_ptr<TSerialTransport> fTransport;
    std::unique_ptr<TQtFrameTimer> fTimerSeam;
    std::unique_ptr<TDF_Arhiver> fEngine;
    bool fPortPresent = false;
    std::array<char, 4096> fReadChunk{};
};
