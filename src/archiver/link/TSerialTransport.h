#pragma once

#include <memory>

#include <QTimer>

#include "archiver/link/ArchiverInstance.h"
#include "archiver/link/LinkTransport.h"

class QSerialPort;

// The archiver's port: 8N1, no flow control, DTR and RTS off, at a speed set before or after
// opening. Lives on the link thread with its port. While open it holds the lock of its device, so
// a second archiver on this host (another settings file) cannot open the same device, not even as
// root, for whom the system's exclusive mode of a terminal does not hold.
class TSerialTransport final : public ILinkTransport
{
public:
    explicit TSerialTransport(QSerialPort &port) : fPort(port) {}

    bool Open(const QString &name) override;
    void Close() override;
    bool IsOpen() const override;
    void Write(const quint8 *data, int size) override;
    void PurgeInput() override;
    void PurgeOutput() override;
    void SetSpeed(qint32 bitsPerSecond) override;

private:
    QSerialPort &fPort;
    qint32 fSpeed = 0;
    std::unique_ptr<TNamedLock> fDeviceLock;
};

// The frame timer on a single-shot QTimer of the link thread.
class TQtFrameTimer final : public IFrameTimer
{
public:
    explicit TQtFrameTimer(QTimer &timer);
    void Start(int milliseconds) override { fTimer.start(milliseconds); }
    void Stop() override { fTimer.stop(); }

private:
    QTimer &fTimer;
};
