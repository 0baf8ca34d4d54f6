/*
 * Plays the printer's side of the archiver link for the fault tests. Exchange writes one frame to
 * the rig's pseudo-terminal and reads back one whole answer; Ask adds a single repeat request when
 * that answer is lost; Expect accepts only the exact OK status answer. OpenMedium and StoreCopy
 * build a full transfer from these: open report, text frames, close with a digest check, then
 * keep. StoreWithRetries restarts the transfer from the medium opening. Every written frame gets a
 * number, which the AfterWrite and AfterAnswer hooks receive so tests can strike at a chosen
 * frame.
 */
#include "PatientPrinter.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>

#include "shared/AppError.h"
#include "tervio-sim/PrinterFrames.h"

using namespace Qt::Literals::StringLiterals;
using namespace TervioLink;

namespace {

// Byte positions in an answer: the 16-bit command code, the 16-bit payload length, and the state
// byte that opens the payload.
constexpr int CodeOffset = 1;
constexpr int LengthOffset = 3;
constexpr int StateOffset = 5;
// How long StoreCopy keeps asking again while the close answer reports the wait state.
constexpr int DigestTimeoutMs = 60000;

} // namespace

TDayCopy MakeDayCopy(int report, QDate date, qsizetype size)
{
    TDayCopy copy;
    copy.Report = report;
    copy.Date = date;
    // 14 letters plus 10 digits give the 24-byte key; report 42 gives "key-of-report-0000000042".
    copy.EncodedKey = QByteArray("key-of-report-").append(QByteArray::number(report).rightJustified(10, '0'));
    // Lines of a receipt-like look, Polish letters in Windows-1250 included.
    for (int line = 0; copy.Text.size() < size; ++line) {
        // Whole lines are appended until size is reached, so the text is at least size bytes and
        // overshoots by under one line. The number mixed from report and line keeps every report's
        // text different.
        copy.Text += "RAPORT " + QByteArray::number(report) + " WIERSZ " + QByteArray::number(line) +
                     " \xA3\xF3\xB3ty \xBF\xF3\xB3w " + QByteArray::number((report * 7919 + line * 104729) % 100000) +
                     "\r\n";
    }
    return copy;
}

TPatientPrinter::TPatientPrinter(TFaultRig &rig, int answerTimeoutMs) : fRig(rig), fTimeoutMs(answerTimeoutMs) {}

QByteArray TPatientPrinter::Exchange(const QByteArray &frame)
{
    // A missing device is treated like a lost answer, and no hooks are called.
    if (!fRig.HasDevice())
        return {};
    IPrinterPort &port = fRig.Printer();
    // Drops bytes still waiting on the port, so a late answer to an earlier frame is not read as
    // this one's.
    port.TakePending();
    // Numbers count every write, repeats included, from 0. A frame whose write fails still uses up
    // its number.
    const qint64 number = fFrames++;
    try {
        port.Write(frame);
    } catch (const TAppError &) {
        return {};
    }
    // Runs between write and read, so a test can act while the daemon is still handling the frame.
    if (AfterWrite)
        AfterWrite(number);
    QByteArray answer = port.Read(HeaderSize, fTimeoutMs);
    if (answer.size() == HeaderSize) {
        const int length = ReadU16(answer, LengthOffset);
        // Example: a status-only answer (length 1) has no checksum, so 5 + 1 + 0 + 1 = 7 bytes.
        // Longer payloads add ChecksumSize.
        const int size = HeaderSize + length + (length > 1 ? ChecksumSize : 0) + 1;
        answer += port.Read(size - HeaderSize, fTimeoutMs);
        // A cut-off answer counts as lost, so callers see only whole answers or nothing.
        if (answer.size() < size)
            answer.clear();
    } else {
        answer.clear();
    }
    // Also called with an empty answer.
    if (AfterAnswer)
        AfterAnswer(number, answer);
    return answer;
}

QByteArray TPatientPrinter::Ask(const QByteArray &frame)
{
    const QByteArray answer = Exchange(frame);
    // Only one repeat; if that is lost too, the result is empty.
    return answer.isEmpty() ? Exchange(fRig.Codec().Bare(CmdRepeat)) : answer;
}

bool TPatientPrinter::Expect(const QByteArray &frame, quint16 answer)
{
    const QByteArray got = Ask(frame);
    // Only the exact bytes of the OK status answer pass.
    if (got == fRig.Codec().StatusAnswer(answer & ~AnswerBit, StateOk))
        return true;
    // The state is recorded only when the answer carries the expected code; otherwise -1.
    fLastRefusal = got.size() > StateOffset && ReadU16(got, CodeOffset) == answer ? quint8(got[StateOffset]) : -1;
    return false;
}

bool TPatientPrinter::OpenMedium()
{
    const TFrameCodec &codec = fRig.Codec();
    return Expect(codec.Command(CmdOpenMedium, OpenMediumPayload(QString::fromLatin1(FaultPrinter), FaultMedium, true),
                                true, true),
                  CmdOpenMedium | AnswerBit);
}

bool TPatientPrinter::StoreCopy(const TDayCopy &copy)
{
    const TFrameCodec &codec = fRig.Codec();
    const QString printer = QString::fromLatin1(FaultPrinter);
    const QByteArray date = DateField(copy.Date);
    const auto length = quint32(copy.Text.size());
    // The length declared at opening is the full text size. The close frame repeats it.
    if (!Expect(codec.Command(CmdOpenReport, OpenReportPayload(printer, FaultMedium, copy.Report, date, length, 0),
                              true, true),
                CmdOpenReport | AnswerBit))
        return false;
    for (const QByteArray &chunk : TextPayloads(copy.Text)) {
        if (!Expect(codec.Command(CmdReportText, chunk, true, true), CmdReportText | AnswerBit))
            return false;
    }
    QByteArray answer = Ask(codec.Command(
        CmdCloseReport, CloseReportPayload(copy.EncodedKey, printer, FaultMedium, copy.Report, date, length), true, true));
    const auto waiting = [](const QByteArray &a) {
        return a.size() > StateOffset && ReadU16(a, CodeOffset) == (CmdCloseReport | AnswerBit) &&
               quint8(a[StateOffset]) == StateWait;
    };
    QDeadlineTimer deadline(DigestTimeoutMs);
    // While the archiver reports waiting, the answer is asked for again until the deadline.
    while (waiting(answer) && !deadline.hasExpired())
        answer = Exchange(codec.Bare(CmdRepeat));
    if (answer.size() <= StateOffset || ReadU16(answer, CodeOffset) != (CmdCloseReport | AnswerBit) ||
        quint8(answer[StateOffset]) != StateOk) {
        // Any other close outcome gives a refusal state, taken from whatever answer came; -1 if it
        // is too short.
        fLastRefusal = answer.size() > StateOffset ? quint8(answer[StateOffset]) : -1;
        return false;
    }
    const QByteArray digest = QCryptographicHash::hash(copy.Text, QCryptographicHash::Sha1);
    // The payload length less the state byte. The rest is deciphered and must start with the key
    // followed by the SHA-1 of the text.
    const int dataLength = ReadU16(answer, LengthOffset) - 1;
    const QByteArray data = codec.Decipher(answer.mid(StateOffset + 1, dataLength));
    if (data.left(EncodedKeySize + Sha1Size) != copy.EncodedKey + digest) {
        ++fMismatches;
        // The archiver is told to discard the copy; its answer is ignored and the caller starts
        // over.
        Ask(codec.OneByte(CmdKeepReport, DiscardByte));
        return false;
    }
    return Expect(codec.OneByte(CmdKeepReport, KeepByte), CmdKeepReport | AnswerBit);
}

bool TPatientPrinter::StoreWithRetries(const TDayCopy &copy, int attempts)
{
    for (int i = 0; i < attempts; ++i) {
        // Each attempt opens the medium again; with attempts at 0 the result is false.
        if (OpenMedium() && StoreCopy(copy))
            return true;
    }
    return false;
}
