/*
 * Adapts QSerialPort to the blocking IPrinterPort calls: the constructor opens the device at
 * 115,200 bit/s 8N1 and throws TAppError when it cannot, and each write or read then waits on the
 * port until it is done or out of time.
 */
#include "tervio-sim/PrinterPort.h"

#include <QDeadlineTimer>
#include <QSerialPort>

#include "shared/AppError.h"

using namespace Qt::Literals::StringLiterals;

namespace {
constexpr int StartBaudRate = 115200;
constexpr int WriteTimeoutMs = 5000;
} // namespace

TSerialPrinterPort::TSerialPrinterPort(const QString &device) : fPort(std::make_unique<QSerialPort>())
{
    fPort->setPortName(device);
    fPort->setBaudRate(StartBaudRate);
    fPort->setDataBits(QSerialPort::Data8);
    fPort->setParity(QSerialPort::NoParity);
    fPort->setStopBits(QSerialPort::OneStop);
    fPort->setFlowControl(QSerialPort::NoFlowControl);
    if (!fPort->open(QIODevice::ReadWrite))
        throw TAppError(u"Nie można otworzyć portu %1: %2"_s.arg(device, fPort->errorString()));
}

TSerialPrinterPort::~TSerialPrinterPort() = default;

void TSerialPrinterPort::Write(const QByteArray &bytes)
{
    if (fPort->write(bytes) != bytes.size())
        throw TAppError(u"Błąd zapisu do portu: %1"_s.arg(fPort->errorString()));
    QDeadlineTimer deadline(WriteTimeoutMs);
    while (fPort->bytesToWrite() > 0) {
        // All waits share one WriteTimeoutMs deadline, so a stalled port throws after about five
        // seconds in total, not after five seconds per wait.
        if (!fPort->waitForBytesWritten(int(deadline.remainingTime())) || deadline.hasExpired())
            throw TAppError(u"Nie można wysłać ramki przez port: %1"_s.arg(fPort->errorString()));
    }
}

QByteArray TSerialPrinterPort::Read(qsizetype count, int timeoutMs)
{
    QByteArray bytes;
    QDeadlineTimer deadline(timeoutMs);
    while (bytes.size() < count) {
        // Waits only when nothing is buffered; a timeout ends the loop with a short result instead
        // of an error.
        if (fPort->bytesAvailable() == 0 && !fPort->waitForReadyRead(int(deadline.remainingTime())))
            break;
        bytes += fPort->read(count - bytes.size());
        if (deadline.hasExpired())
            break;
    }
    return bytes;
}

QByteArray TSerialPrinterPort::TakePending()
{
    // A zero-timeout wait pulls bytes already at the device into Qt's buffer without blocking, so
    // readAll sees them.
    fPort->waitForReadyRead(0);
    return fPort->readAll();
}

void TSerialPrinterPort::SetBaudRate(int bitsPerSecond)
{
    if (!fPort->setBaudRate(bitsPerSecond))
        throw TAppError(u"Nie można ustawić prędkości %1 bit/s: %2"_s.arg(bitsPerSecond).arg(fPort->errorString()));
}
