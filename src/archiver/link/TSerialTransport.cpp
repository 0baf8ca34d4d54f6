/*
 * Opens a serial device at 8N1 without flow control only after taking a named lock built from its
 * device path, and drops that lock whenever the port closes or the open fails. The frame timer
 * adapter turns a QTimer into a single-shot precise timer.
 */
#include "archiver/link/TSerialTransport.h"

#include <QSerialPort>

using namespace Qt::Literals::StringLiterals;

namespace {

// The device a port name stands for: QSerialPort takes "ttyUSB0" for "/dev/ttyUSB0".
QString DevicePath(const QString &name)
{
#ifdef Q_OS_WIN
    return name;
#else
    // A name with a slash is kept: "ttyUSB0" becomes "/dev/ttyUSB0", while "/dev/pts/3" stays as
    // given.
    return name.contains(u'/') ? name : u"/dev/"_s + name;
#endif
}

} // namespace

bool TSerialTransport::Open(const QString &name)
{
    // Closing first releases the earlier device's port and lock before the new lock is taken.
    Close();
    fDeviceLock = std::make_unique<TNamedLock>(TArchiverInstance::PortLockName(DevicePath(name)));
    // Only a lock held elsewhere refuses the port; any other result goes on to open it.
    if (fDeviceLock->TryLock() == TNamedLock::TResult::HeldByAnother) {
        fDeviceLock.reset();
        return false;
    }
    fPort.setPortName(name);
    fPort.setBaudRate(fSpeed);
    fPort.setDataBits(QSerialPort::Data8);
    fPort.setParity(QSerialPort::NoParity);
    fPort.setStopBits(QSerialPort::OneStop);
    fPort.setFlowControl(QSerialPort::NoFlowControl);
    if (!fPort.open(QIODevice::ReadWrite)) {
        fDeviceLock.reset();
        return false;
    }
    // Some drivers refuse to change the lines (a pseudo-terminal has none); the port still works.
    fPort.setDataTerminalReady(false);
    fPort.setRequestToSend(false);
    fPort.clearError();
    return true;
}

void TSerialTransport::Close()
{
    fPort.close();
    fDeviceLock.reset();
}

bool TSerialTransport::IsOpen() const
{
    return fPort.isOpen();
}

void TSerialTransport::Write(const quint8 *data, int size)
{
    fPort.write(reinterpret_cast<const char *>(data), size);
    fPort.flush();
}

void TSerialTransport::PurgeInput()
{
    if (fPort.isOpen())
        fPort.clear(QSerialPort::Input);
}

void TSerialTransport::PurgeOutput()
{
    if (fPort.isOpen())
        fPort.clear(QSerialPort::Output);
}

void TSerialTransport::SetSpeed(qint32 bitsPerSecond)
{
    fSpeed = bitsPerSecond;
    fPort.setBaudRate(bitsPerSecond);
}

TQtFrameTimer::TQtFrameTimer(QTimer &timer) : fTimer(timer)
{
    fTimer.setSingleShot(true);
    fTimer.setTimerType(Qt::PreciseTimer);
}
