#pragma once

#include <algorithm>

#include <QByteArrayView>
#include <QString>
#include <QtGlobal>

#include "archiver/link/LinkTypes.h"
#include "archiver/link/ThreadParams.h"

// The bytes of a field up to its first zero byte, at most width of them.
inline QByteArrayView TextUpToZero(const quint8 *field, int width)
{
    const auto *text = reinterpret_cast<const char *>(field);
    return {text, qsizetype(qstrnlen(text, uint(width)))};
}

// Readers of the printer's command payloads. Each reads its fields in place from the received
// frame (bStart at offset 0), at the offsets they have on the wire; only the texts it hands out
// are made anew. A handler reads them once the checksum is checked and the payload deciphered.
class TPayloadRecord
{
public:
    explicit TPayloadRecord(const quint8 *frame) : fFrame(frame) {}

protected:
    quint8 U8(int at) const { return fFrame[at]; }
    quint16 U16(int at) const { return GetU16(fFrame + at); }
    quint32 U32(int at) const { return GetU32(fFrame + at); }
    TDF_Date Date(int at) const { return GetDate(fFrame + at); }
    QString Text(int at, int width) const { return QString::fromLatin1(TextUpToZero(fFrame + at, width)); }
    TEncodedKey Key(int at) const
    {
        TEncodedKey key;
        std::copy_n(fFrame + at, EncodedKeySize, key.begin());
        return key;
    }

private:
    const quint8 *fFrame;
};

// 0x0002, open a medium: 16 bytes enciphered as two blocks. The checksum covers offsets 1 to 20
// and sits at offset 21 whatever Length says.
class TDF_cmd_0x0002 : public TPayloadRecord
{
public:
    using TPayloadRecord::TPayloadRecord;
    static constexpr int Enciphered = 16;
    static constexpr int Checked = 20;
    static constexpr int CrcAt = 21;

    QString CashRegister() const { return Text(5, CashRegisterField); }
    quint16 DiskNumber() const { return U16(18); }
    bool KeepExisting() const { return U8(20) != 0; }
};

// 0x0003, open a report copy: 32 bytes, enciphered; the checksum at offset 37.
class TDF_cmd_0x0003 : public TPayloadRecord
{
public:
    using TPayloadRecord::TPayloadRecord;
    static constexpr int CrcAt = 37;

    QString CashRegister() const { return Text(5, CashRegisterField); }
    quint16 DiskNumber() const { return U16(18); }
    quint16 FiscalReport() const { return U16(20); }
    TDF_Date ReportDate() const { return Date(22); }
    quint32 ReportLength() const { return U32(26); }
    quint8 Mode() const { return U8(30); }
};

// 0x0005, close the report copy: 56 bytes, enciphered; the checksum at offset 61.
class TDF_cmd_0x0005 : public TPayloadRecord
{
public:
    using TPayloadRecord::TPayloadRecord;
    static constexpr int CrcAt = 61;

    TEncodedKey EncodedKey() const { return Key(5); }
    QString CashRegister() const { return Text(29, CashRegisterField); }
    quint16 DiskNumber() const { return U16(42); }
    quint16 FiscalReport() const { return U16(44); }
    TDF_Date ReportDate() const { return Date(46); }
    quint32 ReportLength() const { return U32(50); }
};

// 0x0007, digest of a stored file: 24 bytes, enciphered; the checksum at offset 29.
class TDF_cmd_0x0007 : public TPayloadRecord
{
public:
    using TPayloadRecord::TPayloadRecord;
    static constexpr int CrcAt = 29;

    QString CashRegister() const { return Text(5, CashRegisterField); }
    quint16 DiskNumber() const { return U16(18); }
    quint16 FiscalReport() const { return U16(20); }
    TDF_Date ReportDate() const { return Date(22); }
};

// 0x0013, open a medium label: 32 bytes, enciphered; the checksum follows the payload.
class TDF_cmd_0x0013 : public TPayloadRecord
{
public:
    using TPayloadRecord::TPayloadRecord;

    QString CashRegister() const { return Text(5, CashRegisterField); }
    quint16 DiskNumber() const { return U16(18); }
    QString FileName() const { return Text(20, LabelNameField); }
};

// 0x0015, close the label: 56 bytes, enciphered; the checksum follows the payload.
class TDF_cmd_0x0015 : public TPayloadRecord
{
public:
    using TPayloadRecord::TPayloadRecord;

    TEncodedKey EncodedKey() const { return Key(5); }
    QString CashRegister() const { return Text(29, CashRegisterField); }
    quint16 DiskNumber() const { return U16(42); }
    QString FileName() const { return Text(44, LabelNameField); }
};

// 0x0017, compute the disk key over a range of reports: 32 bytes, enciphered; the checksum at
// offset 37.
class TDF_cmd_0x0017 : public TPayloadRecord
{
public:
    using TPayloadRecord::TPayloadRecord;
    static constexpr int CrcAt = 37;

    QString CashRegister() const { return Text(5, CashRegisterField); }
    quint16 DiskNumber() const { return U16(18); }
    quint16 FiscalReportStart() const { return U16(20); }
    TDF_Date ReportDateStart() const { return Date(22); }
    quint16 FiscalReportEnd() const { return U16(26); }
    TDF_Date ReportDateEnd() const { return Date(28); }
};

// 0x0019, store the disk key file: 40 bytes, enciphered; the checksum at offset 45.
class TDF_cmd_0x0019 : public TPayloadRecord
{
public:
    using TPayloadRecord::TPayloadRecord;
    static constexpr int CrcAt = 45;

    TEncodedKey EncodedKey() const { return Key(5); }
    QString CashRegister() const { return Text(29, CashRegisterField); }
    quint16 DiskNumber() const { return U16(42); }
};
