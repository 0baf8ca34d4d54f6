#pragma once

#include <memory>

#include <QByteArray>
#include <QString>

class QSerialPort;

// The printer's end of the serial link: blocking writes and reads, as the firmware works.
class IPrinterPort
{
public:
    virtual ~IPrinterPort() = default;
    virtual void Write(const QByteArray &bytes) = 0;
    // Up to count bytes; fewer when timeoutMs passes first.
    virtual QByteArray Read(qsizetype count, int timeoutMs) = 0;
    // Whatever has arrived and not been read, without waiting.
    virtual QByteArray TakePending() = 0;
    virtual void SetBaudRate(int bitsPerSecond) = 0;
};

// A serial device (or pseudo-terminal) opened at 115,200 bit/s, 8N1, no flow control.
class TSerialPrinterPort final : public IPrinterPort
{
public:
    // Throws TAppError when the device cannot be opened.
    explicit TSerialPrinterPort(const QString &device);
    ~TSerialPrinterPort() override;

    void Write(const QByteArray &bytes) override;
    QByteArray Read(qsizetype count, int timeoutMs) override;
    QByteArray TakePending() override;
    void SetBaudRate(int bitsPerSecond) override;

private:
    std::unique_ptr<QSerialPort> fPort;
};

// The printer's end of a new pseudo-terminal, for runs without a relay: the archiver opens
// SlavePath() as its serial port. Unix only; elsewhere the constructor throws.
class TPtyPrinterPort final : public IPrinterPort
{
public:
    TPtyPrinterPort();
    ~TPtyPrinterPort() override;

    QString SlavePath() const { return fSlavePath; }

    void Write(const QByteArray &bytes) override;
    QByteArray Read(qsizetype count, int timeoutMs) override;
    QByteArray TakePending() override;
    void SetBaudRate(int) override {}

private:
    int fMaster = -1;
    QString fSlavePath;
};
