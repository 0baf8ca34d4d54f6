#pragma once

#include <QString>
#include <QtGlobal>

// The serial port as the archiver engine sees it: the real one is a QSerialPort on the link
// thread, tests use a recording fake.
class ILinkTransport
{
public:
    virtual ~ILinkTransport() = default;
    // Opens the named port (8N1, no flow control, DTR and RTS off) at the current speed.
    virtual bool Open(const QString &name) = 0;
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;
    virtual void Write(const quint8 *data, int size) = 0;
    virtual void PurgeInput() = 0;
    virtual void PurgeOutput() = 0;
    // Takes effect at once on an open port and is kept for the next Open.
    virtual void SetSpeed(qint32 bitsPerSecond) = 0;
};

// The single-shot frame timer; on expiry its owner calls TDF_Arhiver::FrameTimeout.
class IFrameTimer
{
public:
    virtual ~IFrameTimer() = default;
    virtual void Start(int milliseconds) = 0;
    virtual void Stop() = 0;
};
