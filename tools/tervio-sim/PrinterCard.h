#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>

#include "tervio-sim/PrinterFrames.h"

// The printer's own copy of the medium, laid out as the archive lays it out (an SD card holds the
// same tree), so a test can compare the archive with what the printer kept. Does nothing without
// a folder.
class TPrinterCard
{
public:
    TPrinterCard(const QString &folder, const QString &cashRegister, int diskNumber,
                 const TervioLink::TFrameCodec &codec);

    void KeepReport(QDate date, int report, const QByteArray &text, const QByteArray &key, const QByteArray &digest);
    void KeepLabel(int number, const QByteArray &text, const QByteArray &key, const QByteArray &digest);
    void KeepKeyFile(const QByteArray &key, const QByteArray &diskKey);

private:
    void Write(const QString &path, const QByteArray &bytes) const;
    QByteArray DigestFile(const QByteArray &key, const QByteArray &digest) const;

    QString fMedium;                     // empty: no card
    QString fCashRegister;
    int fDiskNumber;
    const TervioLink::TFrameCodec &fCodec;
};
