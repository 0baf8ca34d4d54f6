#pragma once

#include <functional>

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>

#include "tervio-sim/PrinterExchange.h"

class IPrinterPort;

struct TSessionOptions
{
    QByteArray FrameKey;                 // 16 ASCII characters
    QString CashRegister = QStringLiteral("TRV 00012345");
    QString Nip = QStringLiteral("521-000-12-34");
    int DiskNumber = 1;
    bool Fresh = false;                  // start an existing medium folder afresh
    int Days = 3;
    int FirstReport = 1;
    QDate FirstDate = QDate(2024, 1, 2);
    quint64 Seed = 1;
    int ReceiptsPerDay = 20;
    qint64 DayBytes = 0;                 // when above zero, each copy is made this large at least
    int PartSendEvery = 0;               // every n-th day goes in part-send mode; 0: none
    bool Leftovers = false;              // leave an unknown-number and a part-send copy behind
    bool Label = true;                   // send the medium label (open at start, closed at the end)
    bool CloseMedium = true;             // closed label, disk key and key file at the end
    bool Verify = true;                  // ask for the stored digests of the first and last copy
    int SpeedIndex = -1;                 // announce and switch to this speed first; -1: stay
    QString CardFolder;                  // the printer keeps its own copy of the medium here
    int AnswerTimeoutMs = 3000;
    int ConnectTimeoutMs = 0;            // above zero: ask for the time until the archiver answers
    int TaskTimeoutMs = 120000;
    int PollIntervalMs = 1;
};

struct TSessionSummary
{
    int Days = 0;
    qint64 TextBytes = 0;                // printout text sent in 0x0004 frames
    qint64 Frames = 0;                   // command frames sent, polls included
    double Seconds = 0;                  // the whole session
    double TransferSeconds = 0;          // from the first 0x0003 to the last 0x0006
    QDateTime PcTime;                    // as the archiver answered 0x0001
    QByteArray DiskKey;
    TRoundTrips FullFrames;              // the 0x0004 frames of 2,074 bytes
    double MegabytesPerSecond() const;
};

// Called after each stored copy: days done, days in all, text bytes so far, seconds so far.
using TSessionProgress = std::function<void(int day, int days, qint64 bytes, double seconds)>;

// Runs one session of the printer with the archiver; throws TProtocolMismatch for a wrong answer
// and TAppError for anything else that stops it.
TSessionSummary RunPrinterSession(IPrinterPort &port, const TSessionOptions &options,
                                  const TSessionProgress &progress = {});
