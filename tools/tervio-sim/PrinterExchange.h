#pragma once

#include <vector>

#include <QByteArray>
#include <QList>
#include <QString>

#include "shared/AppError.h"
#include "tervio-sim/PrinterFrames.h"

class IPrinterPort;

// An answer of the archiver that is not the one the printer expects.
class TProtocolMismatch : public TAppError
{
public:
    TProtocolMismatch(quint16 command, const QString &context, const QByteArray &expected,
                      const QByteArray &received, const QString &note = {});

    quint16 Command() const { return fCommand; }
    const QByteArray &Expected() const { return fExpected; }
    const QByteArray &Received() const { return fReceived; }

private:
    quint16 fCommand;
    QByteArray fExpected;
    QByteArray fReceived;
};

// Time from writing a full frame (2,074 bytes) to the end of its answer, in microseconds.
struct TRoundTrips
{
    qint64 Count = 0;
    qint64 MinUs = 0;
    qint64 MedianUs = 0;
    qint64 P99Us = 0;
};

// One frame out, one answer in, as the printer's firmware talks: it never sends before the
// previous answer is complete, and any answer it does not expect ends the session.
class TPrinterExchange
{
public:
    TPrinterExchange(IPrinterPort &port, const TervioLink::TFrameCodec &codec, int answerTimeoutMs);

    // Sends the frame and returns the answer. answerSize is the answer's whole size when the
    // command fixes it; 0 takes it from the answer's Length field.
    QByteArray Send(quint16 command, const QByteArray &frame, const QString &context, int answerSize = 0);
    // Sends the frame and requires exactly the expected answer.
    void Expect(quint16 command, const QByteArray &frame, const QByteArray &expected, const QString &context);
    // Polls with 0x7FFF while the answer is one of `waiting` and returns the first other answer.
    QByteArray PollWhile(quint16 command, const QList<QByteArray> &waiting, const QString &context,
                         int timeoutMs, int intervalMs);

    // For a printer that starts before the archiver: repeats the frame every retryMs until a whole
    // answer of answerSize bytes comes or timeoutMs passes; further copies of the answer that a
    // repeated frame brought are dropped.
    QByteArray Connect(quint16 command, const QByteArray &frame, int answerSize, int timeoutMs, int retryMs);

    qint64 Frames() const { return fFrames; }
    TRoundTrips FullFrameRoundTrips() const;

private:
    QByteArray Transmit(quint16 command, const QByteArray &frame, const QString &context, int answerSize,
                        const QByteArray &expected);
    QByteArray ReadAnswer(quint16 command, const QString &context, int answerSize, const QByteArray &expected);

    IPrinterPort &fPort;
    const TervioLink::TFrameCodec &fCodec;
    const int fAnswerTimeoutMs;
    qint64 fFrames = 0;
    std::vector<qint64> fFullFrameNs;
    quint16 fLastCommand = 0;
    QString fLastContext;
};
