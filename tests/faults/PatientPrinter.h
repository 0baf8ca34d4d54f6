#pragma once

#include <functional>

#include <QByteArray>
#include <QDate>
#include <QString>

#include "FaultRig.h"

inline constexpr char FaultPrinter[] = "ABC 12345678";
inline constexpr int FaultMedium = 7;

// One day's copy as the printer holds it.
struct TDayCopy
{
    int Report = 0;
    QDate Date;
    QByteArray Text;        // Windows-1250, no zero byte
    QByteArray EncodedKey;  // 24 bytes
};

// A day's copy of about size bytes of printable text, different for every report number.
TDayCopy MakeDayCopy(int report, QDate date, qsizetype size);

// The printer as it behaves on a link that may lose answers: an answer that does not come is
// asked for again with 0x7FFF, and a transfer that went wrong is started again from its opening.
class TPatientPrinter
{
public:
    TPatientPrinter(TFaultRig &rig, int answerTimeoutMs);

    // Frame out, answer in; empty when no whole answer came in time.
    QByteArray Exchange(const QByteArray &frame);
    // Exchange, then 0x7FFF once when the answer was lost.
    QByteArray Ask(const QByteArray &frame);
    bool OpenMedium();
    // True once the archiver said it kept the copy; false when the transfer must start again.
    bool StoreCopy(const TDayCopy &copy);
    // Opens the medium and stores the copy, starting again up to attempts times.
    bool StoreWithRetries(const TDayCopy &copy, int attempts);
    // The state of the last status answer that StoreCopy saw go wrong (-1: none came).
    int LastRefusal() const { return fLastRefusal; }
    // Digest answers that did not match the text sent.
    int Mismatches() const { return fMismatches; }

    // Called after each frame is written (its number from 0), before its answer is read.
    std::function<void(qint64 frame)> AfterWrite;
    // Called after each answer is read.
    std::function<void(qint64 frame, const QByteArray &answer)> AfterAnswer;

private:
    bool Expect(const QByteArray &frame, quint16 answer);

    TFaultRig &fRig;
    int fTimeoutMs;
    qint64 fFrames = 0;
    int fMismatches = 0;
    int fLastRefusal = -1;
};
