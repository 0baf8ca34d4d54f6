#pragma once

#include <array>
#include <atomic>

#include <QByteArray>
#include <QString>

#include "archiver/link/LinkTypes.h"
#include "shared/DigestSeal.h"

// Result is the first field of every record; a task stores it last, with release order, so a
// poll that reads it with acquire order finds the data it vouches for complete.
struct TthrParams
{
    std::atomic<int> Result{ResultNone};
};

struct TthrRemoveDirectoryParams : TthrParams
{
    QString Directory;       // with trailing separator
    QString CashRegister;    // blank separator
    qint32 DiskNumber = 0;
    qint32 DiskSize = 0;     // megabytes of 1,000,000 bytes
};

struct TthrDiskLabelParams : TthrParams
{
    TEncodedKey EncodedKey{};
    std::array<quint8, EncodedKeySize> sha1Key{};   // digest and four zero bytes
    QString FileName;
    QByteArray Text;         // the label text in the printer's code page, as it came
};

struct TthrReportSHA1Params : TthrParams
{
    quint16 FiscalReport = 0;
    TDF_Date ReportDate;
    TEncodedKey EncodedKey{};
    TSha1 sha1Key{};
};

struct TthrFileSHA1Params : TthrParams
{
    QString CashRegister;
    quint16 DiskNumber = 0;
    quint16 FiscalReport = 0;
    TDF_Date ReportDate;
    quint32 ReportLength = 0;
    TEncodedKey EncodedKey{};
    TSha1 sha1Key{};
};

struct TthrDiskKeyParams : TthrParams
{
    std::atomic_bool Terminate{false};
    QString DiskDir;
    QString CashRegister;
    quint16 DiskNumber = 0;
    quint16 FiscalReportStart = 0;
    TDF_Date ReportDateStart;
    quint16 FiscalReportEnd = 0;
    TDF_Date ReportDateEnd;
    quint16 ErrorFiscalReport = 0;
    TDF_Date ErrorReportDate;
    quint32 ErrorReportLength = 0;
    TSha1 sha1Key{};
};
