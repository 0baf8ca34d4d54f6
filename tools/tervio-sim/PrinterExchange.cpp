/*
 * Runs the printer's side of the link. Send and Expect both go through Transmit, which first
 * rejects stray bytes left from the previous answer, then writes one frame and reads exactly one
 * answer through ReadAnswer. Every failure becomes a TProtocolMismatch that carries the command,
 * the expected and received bytes, and a hex message. fLastCommand and fLastContext record the
 * last exchange, so stray bytes are blamed on the command whose answer they followed. Connect
 * follows its own loop, repeating its frame until answered. Only frames of exactly MaxFrameLength
 * bytes have their round trips timed.
 */
#include "tervio-sim/PrinterExchange.h"

#include <algorithm>

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QThread>

#include "tervio-sim/PrinterPort.h"

using namespace Qt::Literals::StringLiterals;
using namespace TervioLink;

namespace {
// The Length field follows the start byte and the 2-byte command code.
constexpr qsizetype LengthOffset = 3;
constexpr qint64 NsPerUs = 1000;
constexpr double Half = 0.5;
// The index is share × (n − 1), rounded down. With 200 samples the median is sorted[99] and P99 is
// sorted[197].
constexpr double Share99 = 0.99;
constexpr qsizetype CodeOffset = 1;

QString Bracketed(const QByteArray &bytes, const QString &none)
{
    return bytes.isEmpty() ? none : QString(u'[' + HexText(bytes) + u']');
}

QString MismatchText(quint16 command, const QString &context, const QByteArray &expected,
                     const QByteArray &received, const QString &note)
{
    // The command is shown as four uppercase hex digits, so 0x5 prints as "0005".
    QString text = u"Polecenie 0x"_s + QString::number(command, 16).rightJustified(4, u'0').toUpper() + u" ("_s +
                   context + u')';
    if (!note.isEmpty())
        text += u" - "_s + note;
    text += u": oczekiwano "_s + Bracketed(expected, u"innej odpowiedzi"_s);
    text += u", otrzymano "_s + Bracketed(received, u"nic"_s);
    return text;
}

} // namespace

TProtocolMismatch::TProtocolMismatch(quint16 command, const QString &context, const QByteArray &expected,
                                     const QByteArray &received, const QString &note)
    : TAppError(MismatchText(command, context, expected, received, note)),
      fCommand(command), fExpected(expected), fReceived(received)
{
}

TPrinterExchange::TPrinterExchange(IPrinterPort &port, const TFrameCodec &codec, int answerTimeoutMs)
    : fPort(port), fCodec(codec), fAnswerTimeoutMs(answerTimeoutMs)
{
}

QByteArray TPrinterExchange::ReadAnswer(quint16 command, const QString &context, int answerSize,
                                        const QByteArray &expected)
{
    // Only the 5-byte header is read first, because the total size may depend on its Length field.
    QByteArray answer = fPort.Read(HeaderSize, fAnswerTimeoutMs);
    if (answer.size() < HeaderSize)
        throw TProtocolMismatch(command, context, expected, answer, u"brak pełnej odpowiedzi"_s);
    const quint16 code = ReadU16(answer, CodeOffset);
    // The answer must carry the command with AnswerBit set. Any bytes still pending are added to
    // the report to show what came instead.
    if (answer[0] != FrameStart || code != (command | AnswerBit))
        throw TProtocolMismatch(command, context, expected, answer + fPort.TakePending(),
                                u"nieoczekiwany początek odpowiedzi"_s);
    int size = answerSize;
    if (size == 0) {
        const int length = ReadU16(answer, LengthOffset);
        // A checksum follows only payloads longer than one byte. Length 1 (a status answer) gives
        // 5+1+0+1 = 7 bytes; length 9 gives 5+9+4+1 = 19, the PcTime answer size.
        size = HeaderSize + length + (length > 1 ? ChecksumSize : 0) + 1;
    }
    answer += fPort.Read(size - HeaderSize, fAnswerTimeoutMs);
    if (answer.size() < size)
        throw TProtocolMismatch(command, context, expected, answer, u"odpowiedź niepełna"_s);
    return answer;
}

QByteArray TPrinterExchange::Send(quint16 command, const QByteArray &frame, const QString &context, int answerSize)
{
    return Transmit(command, frame, context, answerSize, {});
}

QByteArray TPrinterExchange::Transmit(quint16 command, const QByteArray &frame, const QString &context,
                                      int answerSize, const QByteArray &expected)
{
    // The previous answer was read to its full size, so anything pending now arrived after it and
    // is charged to the last command.
    const QByteArray stray = fPort.TakePending();
    if (!stray.isEmpty()) {
        throw TProtocolMismatch(fLastCommand, fLastContext, {}, stray,
                                u"bajty nadesłane po pełnej odpowiedzi"_s);
    }
    QElapsedTimer roundTrip;
    roundTrip.start();
    fPort.Write(frame);
    ++fFrames;
    fLastCommand = command;
    fLastContext = context;
    QByteArray answer = ReadAnswer(command, context, answerSize, expected);
    // The timer covers both the write and the whole answer, and only full 2,074-byte frames are
    // recorded.
    if (frame.size() == MaxFrameLength)
        fFullFrameNs.push_back(roundTrip.nsecsElapsed());
    return answer;
}

TRoundTrips TPrinterExchange::FullFrameRoundTrips() const
{
    TRoundTrips trips;
    if (fFullFrameNs.empty())
        return trips;
    std::vector<qint64> sorted = fFullFrameNs;
    std::sort(sorted.begin(), sorted.end());
    const auto at = [&](double share) { return sorted[size_t(share * double(sorted.size() - 1))] / NsPerUs; };
    trips.Count = qint64(sorted.size());
    trips.MinUs = at(0);
    trips.MedianUs = at(Half);
    trips.P99Us = at(Share99);
    return trips;
}

void TPrinterExchange::Expect(quint16 command, const QByteArray &frame, const QByteArray &expected,
                              const QString &context)
{
    // The expected answer's size fixes how many bytes are read, so a longer answer leaves stray
    // bytes that the next Transmit reports.
    const QByteArray answer = Transmit(command, frame, context, int(expected.size()), expected);
    if (answer != expected)
        throw TProtocolMismatch(command, context, expected, answer);
}

QByteArray TPrinterExchange::PollWhile(quint16 command, const QList<QByteArray> &waiting, const QString &context,
                                       int timeoutMs, int intervalMs)
{
    const QByteArray poll = fCodec.Bare(CmdRepeat);
    // The deadline is tested only after a poll, so at least one poll is sent even when timeoutMs
    // is 0.
    QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        QByteArray answer = Send(command, poll, context + u", 0x7FFF"_s);
        if (!waiting.contains(answer))
            return answer;
        if (deadline.hasExpired())
            throw TProtocolMismatch(command, context, {}, answer, u"zadanie archiwizatora nie skończyło się w czasie"_s);
        QThread::msleep(intervalMs);
    }
}

QByteArray TPrinterExchange::Connect(quint16 command, const QByteArray &frame, int answerSize, int timeoutMs,
                                     int retryMs)
{
    QDeadlineTimer deadline(timeoutMs);
    QByteArray answer;
    // Each attempt drops pending bytes, writes the frame and waits up to retryMs for a whole
    // answer; retryMs therefore also paces the repeats.
    do {
        fPort.TakePending();
        fPort.Write(frame);
        ++fFrames;
        answer = fPort.Read(answerSize, retryMs);
    } while (answer.size() < answerSize && !deadline.hasExpired());
    if (answer.size() < answerSize)
        throw TProtocolMismatch(command, u"połączenie"_s, {}, answer, u"archiwizator nie odpowiada"_s);
    // Waits one more retry period to collect answers to earlier copies of the frame that arrive
    // late.
    QThread::msleep(retryMs);
    const QByteArray more = fPort.TakePending();
    const QByteArray head = answer.left(HeaderSize);
    // Leftover bytes must be whole answers that each begin with the same header. Two extra 7-byte
    // answers (14 bytes) pass; 10 bytes fail.
    for (qsizetype at = 0; at < more.size(); at += answerSize) {
        if (more.mid(at, HeaderSize) != head || more.size() % answerSize != 0)
            throw TProtocolMismatch(command, u"połączenie"_s, {}, more, u"bajty po odpowiedzi"_s);
    }
    // The archiver keeps the last answer it sent; that is the one a repeat must bring back.
    if (!more.isEmpty())
        answer = more.right(answerSize);
    // Recorded here because Connect bypasses Transmit, so stray bytes later are still blamed on
    // the connection.
    fLastCommand = command;
    fLastContext = u"połączenie"_s;
    return answer;
}
