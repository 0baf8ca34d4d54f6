/*
 * Plays one full printer session against the archiver and compares every answer with the bytes the
 * printer expects. RunPrinterSession checks the options, and TSession::Run then runs PC time, an
 * optional speed change, the medium opening, an optional label and power-loss leftovers, one
 * report copy per generated day, optional stored-digest checks, and, when the medium closes, a
 * closing label and the disk key. All frames pass through fLink, and expected answers are built
 * with the same TFrameCodec. Each kept copy is mirrored into fCard, with its digest and key kept
 * for the disk key and the checks. Where the session compares an answer itself, a difference
 * throws TProtocolMismatch.
 */
#include "tervio-sim/PrinterSession.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include "printout/PrintoutRandom.h"
#include "printout/TervioPrintout.h"
#include "shared/AppError.h"
#include "shared/ArchiveLayout.h"
#include "tervio-sim/PrinterCard.h"
#include "tervio-sim/PrinterExchange.h"
#include "tervio-sim/PrinterFrames.h"
#include "tervio-sim/PrinterPort.h"

using namespace Qt::Literals::StringLiterals;
using namespace TervioLink;

namespace {

// Month and day of the date sent for the leftover copy numbered UnknownReport.
constexpr int UnknownMonthDay = 99;
constexpr int ModeOrdinary = 0;
constexpr int ModePartSend = 2;
// Largest difference, in seconds, allowed between the archiver's time and this machine's local
// clock.
constexpr int ClockToleranceSeconds = 120;
constexpr int ConnectRetryMs = 250;
constexpr int ReportNumberDigits = 4;
// Bit rates by speed index; RunPrinterSession rejects indices past the end of the table.
constexpr int SpeedTable[] = {9600, 19200, 38400, 57600, 115200, 512000};
// Mixed into the seed per salt so each salt gets its own key sequence; salt 0 leaves Seed
// unchanged.
constexpr quint64 KeySeedMix = 0xA24BAED4963EE407ULL;
constexpr double BytesPerMegabyte = 1e6;
constexpr int FrameKeyLength = 16;
constexpr int MaxReport = 2200;
constexpr int MaxDisk = 999;
// These 13 zero bytes follow the medium number in a successful disk-key answer.
constexpr int KeyAnswerErrorFields = 2 + 4 + 4 + 3;  // report, date, length, spare
constexpr int StoredAnswerTail = 4 + 3;             // length (always 0), spare

QByteArray Sha1(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha1);
}

QByteArray Zeros(int count)
{
    return QByteArray(count, '\0');
}

// Context for messages; report 7, for example, is shown as the zero-filled number 0007.
QString ReportText(int report)
{
    return u"raport "_s + QString::number(report).rightJustified(ReportNumberDigits, u'0');
}

class TSession
{
public:
    TSession(IPrinterPort &port, const TSessionOptions &options, const TSessionProgress &progress)
        : fOptions(options), fProgress(progress), fCodec(options.FrameKey),
          fLink(port, fCodec, options.AnswerTimeoutMs), fPort(port),
          fGenerator(TPrinterIdentity{options.CashRegister, options.Nip, {}}, options.Seed),
          fCard(options.CardFolder, options.CashRegister, options.DiskNumber, fCodec)
    {
    }

    TSessionSummary Run();

private:
    QByteArray CashField() const { return TextField(fOptions.CashRegister.toLatin1(), CashRegisterFieldSize); }
    QByteArray EncodedKey(quint64 salt) const;
    QByteArray Status(quint16 command, quint8 state) const { return fCodec.StatusAnswer(command, state); }
    QByteArray Poll(quint16 command, const QByteArray &waiting, const QString &context);
    void SendText(quint16 command, const QByteArray &text, const QString &context);

    void PcTime();
    void Speed();
    void OpenMedium();
    void SendReport(const TDayCopy &day, bool partSend);
    void LeaveLeftovers();
    void SendLabel(const TMediumLabelInfo &info);
    void VerifyStored(quint16 number, const QByteArray &date, const QByteArray &key, const QByteArray &digest,
                      const QString &context);
    void DiskKey();

    const TSessionOptions &fOptions;
    const TSessionProgress &fProgress;
    TFrameCodec fCodec;
    TPrinterExchange fLink;
    IPrinterPort &fPort;
    TPrintoutGenerator fGenerator;
    TPrinterCard fCard;
    TSessionSummary fSummary;
    QList<TDaySummary> fDays;
    QList<QByteArray> fDigests;          // SHA-1 of every copy, in report order
    QList<QByteArray> fKeys;             // their encoded keys
};

// Deterministic: the same Seed and salt always give the same EncodedKeySize bytes. Salt 0 is used
// for the key file, a report number for that report's copy, and labels use a shifted number with
// the closed flag in bit 0.
QByteArray TSession::EncodedKey(quint64 salt) const
{
    TPrintoutRandom random(fOptions.Seed ^ (salt * KeySeedMix));
    QByteArray key(EncodedKeySize, Qt::Uninitialized);
    for (char &b : key)
        b = char(random.Range(0, 255));
    return key;
}

QByteArray TSession::Poll(quint16 command, const QByteArray &waiting, const QString &context)
{
    return fLink.PollWhile(command, {waiting}, context, fOptions.TaskTimeoutMs, fOptions.PollIntervalMs);
}

void TSession::SendText(quint16 command, const QByteArray &text, const QString &context)
{
    const QByteArray ok = Status(command, StateOk);
    // Ceiling division: text of exactly MaxTextPayload bytes takes one frame, one byte more takes
    // two, and empty text sends none.
    const qsizetype frames = (text.size() + MaxTextPayload - 1) / MaxTextPayload;
    for (qsizetype f = 0; f < frames; ++f) {
        // Each chunk is padded by PaddedText; the context numbers the frames from 1.
        const QByteArray payload = PaddedText(text.mid(f * MaxTextPayload, MaxTextPayload));
        fLink.Expect(command, fCodec.Command(command, payload, true, true), ok,
                     context + u", ramka %1/%2"_s.arg(f + 1).arg(frames));
    }
}

void TSession::PcTime()
{
    const QByteArray answer =
        fOptions.ConnectTimeoutMs > 0
            ? fLink.Connect(CmdPcTime, fCodec.Bare(CmdPcTime), PcTimeAnswerSize, fOptions.ConnectTimeoutMs,
                            ConnectRetryMs)
            : fLink.Send(CmdPcTime, fCodec.Bare(CmdPcTime), u"czas PC"_s, PcTimeAnswerSize);
    // The expectation is rebuilt from the deciphered clock data, so the bytes check framing and
    // checksum while the fields are checked below.
    const QByteArray clear = fCodec.Decipher(answer.mid(PcTimeDataOffset, PcTimeDataSize));
    const QByteArray expected = fCodec.DataAnswer(CmdPcTime, StateOk, clear);
    if (answer != expected)
        throw TProtocolMismatch(CmdPcTime, u"czas PC"_s, expected, answer);
    // Layout of the clear data: year as a U16 at offset 0, then month, day, hour, minute and
    // second at offsets 2 to 6; byte 7 must be zero.
    const QDateTime time(QDate(ReadU16(clear, 0), quint8(clear[2]), quint8(clear[3])),
                         QTime(quint8(clear[4]), quint8(clear[5]), quint8(clear[6])));
    if (!time.isValid() || clear[7] != 0 ||
        qAbs(time.secsTo(QDateTime::currentDateTime())) > ClockToleranceSeconds) {
        throw TProtocolMismatch(CmdPcTime, u"czas PC"_s, expected, answer,
                                u"czas %1 nie jest bieżącym czasem lokalnym"_s.arg(time.toString(Qt::ISODate)));
    }
    fSummary.PcTime = time;
    // A lost answer is asked for again: the same 19 bytes, the time of the first answer.
    fLink.Expect(CmdPcTime, fCodec.Bare(CmdRepeat), answer, u"czas PC, 0x7FFF"_s);
}

void TSession::Speed()
{
    const int index = fOptions.SpeedIndex;
    // Hand-built answer: the header bytes, StateOk, the echoed index and the end byte.
    const QByteArray announced = QByteArray("\x02\xA5\x80\x01\x00", HeaderSize) + char(StateOk) + char(index) + FrameEnd;
    fLink.Expect(CmdAnnounceSpeed, fCodec.OneByte(CmdAnnounceSpeed, char(index)), announced, u"prędkość"_s);
    // Written straight to the port, not through fLink, because the answer comes at the new speed
    // and is read only after SetBaudRate.
    fPort.Write(fCodec.Bare(CmdSwitchSpeed));
    // The archiver answers at the new speed 5 ms after the command.
    fPort.SetBaudRate(SpeedTable[index]);
    const QByteArray expected = Status(CmdSwitchSpeed, StateOk);
    const QByteArray answer = fPort.Read(expected.size(), fOptions.AnswerTimeoutMs);
    if (answer != expected)
        throw TProtocolMismatch(CmdSwitchSpeed, u"zmiana prędkości"_s, expected, answer);
}

void TSession::OpenMedium()
{
    // OpenMediumPayload gets !Fresh, the value the probe passes as false for its start-afresh
    // openings.
    const QByteArray payload = OpenMediumPayload(fOptions.CashRegister, fOptions.DiskNumber, !fOptions.Fresh);
    const QString context = u"nośnik %1"_s.arg(fOptions.DiskNumber);
    const QByteArray frame = fCodec.Command(CmdOpenMedium, payload, true, true);
    const QByteArray ok = Status(CmdOpenMedium, StateOk);
    // Without Fresh, the opening must answer StateOk at once.
    if (!fOptions.Fresh) {
        fLink.Expect(CmdOpenMedium, frame, ok, context);
        return;
    }
    // Starting afresh answers "wait" while the old folder is deleted, or at once when there is none.
    QByteArray answer = fLink.Send(CmdOpenMedium, frame, context, StatusAnswerSize);
    const QByteArray wait = Status(CmdOpenMedium, StateWait);
    if (answer == wait)
        answer = Poll(CmdOpenMedium, wait, context);
    if (answer != ok)
        throw TProtocolMismatch(CmdOpenMedium, context, ok, answer);
}

void TSession::SendReport(const TDayCopy &day, bool partSend)
{
    const TDaySummary &s = day.Summary;
    const QString context = ReportText(s.ReportNumber);
    // Declares the text length and the mode; Run asks for part-send mode on every PartSendEvery-th
    // day.
    const QByteArray open = OpenReportPayload(fOptions.CashRegister, fOptions.DiskNumber, s.ReportNumber,
                                              DateField(s.Date), quint32(day.Bytes.size()),
                                              partSend ? ModePartSend : ModeOrdinary);
    fLink.Expect(CmdOpenReport, fCodec.Command(CmdOpenReport, open, true, true), Status(CmdOpenReport, StateOk),
                 context);

    SendText(CmdReportText, day.Bytes, context);

    const QByteArray key = EncodedKey(quint64(s.ReportNumber));
    const QByteArray close = CloseReportPayload(key, fOptions.CashRegister, fOptions.DiskNumber, s.ReportNumber,
                                                DateField(s.Date), quint32(day.Bytes.size()));
    const QByteArray wait = Status(CmdCloseReport, StateWait);
    // The close first answers wait, padded with zeros to CloseReportAnswerSize.
    fLink.Expect(CmdCloseReport, fCodec.Command(CmdCloseReport, close, true, true),
                 wait + Zeros(CloseReportAnswerSize - StatusAnswerSize), context);

    const QByteArray digest = Sha1(day.Bytes);
    // The sealed answer must carry the key sent with the close, the SHA-1 of the text and
    // DigestPadding zeros.
    const QByteArray sealed = fCodec.DataAnswer(CmdCloseReport, StateOk, key + digest + Zeros(DigestPadding));
    const QByteArray answer = Poll(CmdCloseReport, wait, context);
    if (answer != sealed)
        throw TProtocolMismatch(CmdCloseReport, context + u", skrót"_s, sealed, answer);

    // The copy is recorded only after keep, in the card and in fDigests and fKeys; Run appends to
    // fDays after this returns, so the three lists share indices.
    fLink.Expect(CmdKeepReport, fCodec.OneByte(CmdKeepReport, KeepByte), Status(CmdKeepReport, StateOk), context);
    fCard.KeepReport(s.Date, s.ReportNumber, day.Bytes, key, digest);
    fDigests << digest;
    fKeys << key;
}

// What a power loss leaves behind: a copy whose number was not known yet and a part-send copy
// that never closed. The archiver clears both away when the medium is sealed.
void TSession::LeaveLeftovers()
{
    const QByteArray text = ToPrinterBytes(u"WYDRUK PRZERWANY\r\n"_s);
    // The number after the last day: FirstReport 10 and 5 days give days 10 to 14 and a leftover
    // 15, which RunPrinterSession's range check counts.
    const int partNumber = fOptions.FirstReport + fOptions.Days;
    for (const int number : {UnknownReport, partNumber}) {
        const QByteArray open = OpenReportPayload(
            fOptions.CashRegister, fOptions.DiskNumber, number,
            number == UnknownReport ? DateField(UnknownReport, UnknownMonthDay, UnknownMonthDay)
                                    : DateField(fOptions.FirstDate),
            quint32(text.size()), number == UnknownReport ? ModeOrdinary : ModePartSend);
        const QString context = u"przerwany "_s + ReportText(number);
        fLink.Expect(CmdOpenReport, fCodec.Command(CmdOpenReport, open, true, true),
                     Status(CmdOpenReport, StateOk), context);
        // The text is sent but no close follows, so both copies stay unfinished.
        SendText(CmdReportText, text, context);
    }
}

void TSession::SendLabel(const TMediumLabelInfo &info)
{
    const QByteArray name = LabelFileName(info.Number).toLatin1();
    const QString context = QString::fromLatin1(name);
    const QByteArray head = LabelPayload(fOptions.CashRegister, fOptions.DiskNumber, name);
    fLink.Expect(CmdOpenLabel, fCodec.Command(CmdOpenLabel, head, true, true), Status(CmdOpenLabel, StateOk),
                 context);
    const QByteArray text = MakeMediumLabel(info);
    SendText(CmdLabelText, text, context);

    // The salt is (UnknownReport + Number) shifted left with Closed in bit 0, so the opening and
    // closing labels of one medium get different keys.
    const QByteArray key = EncodedKey((quint64(UnknownReport + info.Number) << 1) | (info.Closed ? 1 : 0));
    const QByteArray wait = Status(CmdCloseLabel, StateWait);
    // The close payload is the key followed by the same head the opening sent.
    fLink.Expect(CmdCloseLabel, fCodec.Command(CmdCloseLabel, key + head, true, true), wait, context);
    const QByteArray digest = Sha1(text);
    const QByteArray sealed = fCodec.DataAnswer(CmdCloseLabel, StateOk, key + digest + Zeros(DigestPadding));
    const QByteArray answer = Poll(CmdCloseLabel, wait, context);
    if (answer != sealed)
        throw TProtocolMismatch(CmdCloseLabel, context + u", skrót"_s, sealed, answer);
    fLink.Expect(CmdKeepLabel, fCodec.OneByte(CmdKeepLabel, KeepByte), Status(CmdKeepLabel, StateOk), context);
    fCard.KeepLabel(info.Number, text, key, digest);
    if (fOptions.Verify)
        VerifyStored(quint16(info.Number), DateField(0, 0, 0), key, digest, context);
}

void TSession::VerifyStored(quint16 number, const QByteArray &date, const QByteArray &key, const QByteArray &digest,
                            const QString &context)
{
    const QByteArray ask = StoredDigestPayload(fOptions.CashRegister, fOptions.DiskNumber, number, date);
    const QString what = context + u", odczyt skrótu"_s;
    const QByteArray wait = Status(CmdStoredDigest, StateWait);
    fLink.Expect(CmdStoredDigest, fCodec.Command(CmdStoredDigest, ask, true, true), wait, what);

    // The expected answer uses the folder form of the cash register number rather than CashField,
    // followed by the medium, the number, the date as asked and seven zero bytes.
    QByteArray data = key + digest + TextField(CashRegisterFolderForm(fOptions.CashRegister).toLatin1(),
                                               CashRegisterFieldSize);
    AppendU16(data, quint16(fOptions.DiskNumber));
    AppendU16(data, number);
    data += date;
    data += Zeros(StoredAnswerTail);
    const QByteArray expected = fCodec.DataAnswer(CmdStoredDigest, StateOk, data);
    const QByteArray answer = Poll(CmdStoredDigest, wait, what);
    if (answer != expected)
        throw TProtocolMismatch(CmdStoredDigest, what, expected, answer);
}

void TSession::DiskKey()
{
    // Needs at least one day; Run calls it only when fDays is not empty.
    const TDaySummary &first = fDays.first();
    const TDaySummary &last = fDays.last();
    const QString context = u"klucz nośnika, raporty %1-%2"_s.arg(first.ReportNumber).arg(last.ReportNumber);
    const QByteArray cash = CashField();
    const QByteArray range = KeyRangePayload(fOptions.CashRegister, fOptions.DiskNumber, first.ReportNumber,
                                             DateField(first.Date), last.ReportNumber, DateField(last.Date));
    fLink.Expect(CmdComputeDiskKey, fCodec.Command(CmdComputeDiskKey, range, true, true),
                 Status(CmdComputeDiskKey, StateOk), context);

    // The disk key is the SHA-1 of the copies' digests joined in report order, so three days hash
    // 60 bytes; leftovers and labels are not part of it.
    const QByteArray diskKey = Sha1(fDigests.join());
    fLink.Expect(CmdAskDiskKey, fCodec.Bare(CmdAskDiskKey), Status(CmdAskDiskKey, StateWait), context);
    QByteArray data = diskKey + cash;
    AppendU16(data, quint16(fOptions.DiskNumber));
    data += Zeros(KeyAnswerErrorFields);
    const QByteArray expected = fCodec.DataAnswer(CmdAskDiskKey, StateOk, data);
    // Polls while the archiver answers StateKeyRunning.
    const QByteArray answer = Poll(CmdAskDiskKey, Status(CmdAskDiskKey, StateKeyRunning), context);
    if (answer != expected)
        throw TProtocolMismatch(CmdAskDiskKey, context, expected, answer);

    const QByteArray key = EncodedKey(0);
    const QByteArray store = StoreKeyPayload(key, fOptions.CashRegister, fOptions.DiskNumber);
    // Storing the key file must echo the key, the disk key and DigestPadding zeros.
    fLink.Expect(CmdStoreKeyFile, fCodec.Command(CmdStoreKeyFile, store, true, true),
                 fCodec.DataAnswer(CmdStoreKeyFile, StateOk, key + diskKey + Zeros(DigestPadding)), context);
    fLink.Expect(CmdKeepKeyFile, fCodec.OneByte(CmdKeepKeyFile, KeepByte), Status(CmdKeepKeyFile, StateOk),
                 context);
    fCard.KeepKeyFile(key, diskKey);
    fSummary.DiskKey = diskKey;
}

TSessionSummary TSession::Run()
{
    QElapsedTimer session;
    session.start();
    PcTime();
    // A negative SpeedIndex keeps the starting speed.
    if (fOptions.SpeedIndex >= 0)
        Speed();
    OpenMedium();

    TMediumLabelInfo label;
    label.Number = fOptions.DiskNumber;
    label.UniqueNumber = fOptions.CashRegister;
    label.Nip = fOptions.Nip;
    label.ReportFrom = fOptions.FirstReport;
    label.ReportFromDate = fOptions.FirstDate;
    // The opening label carries only the start of the range; ReportTo and the totals are filled in
    // when the medium closes.
    if (fOptions.Label)
        SendLabel(label);
    if (fOptions.Leftovers)
        LeaveLeftovers();

    fGenerator.SetNext(fOptions.FirstDate, fOptions.FirstReport, 1);
    QElapsedTimer transfer;
    transfer.start();
    for (int d = 0; d < fOptions.Days; ++d) {
        TDayOptions options;
        options.Receipts = fOptions.ReceiptsPerDay;
        options.TargetBytes = fOptions.DayBytes;
        // Cancelled is 1 on every third day from the second (d = 1, 4, 7) and 0 otherwise.
        options.Cancelled = d % 3 == 1 ? 1 : 0;
        options.NonFiscal = 1;
        const TDayCopy day = fGenerator.NextDay(options);
        // Part-send falls on every PartSendEvery-th day: a value of 3 marks d = 2, 5 and so on,
        // and 0 turns it off.
        SendReport(day, fOptions.PartSendEvery > 0 && (d + 1) % fOptions.PartSendEvery == 0);
        fDays << day.Summary;
        fSummary.Days += 1;
        fSummary.TextBytes += day.Bytes.size();
        // Measured from the start of the day loop, so the rate excludes connection, speed change,
        // label and leftovers.
        fSummary.TransferSeconds = transfer.nsecsElapsed() / 1e9;
        if (fProgress)
            fProgress(d + 1, fOptions.Days, fSummary.TextBytes, fSummary.TransferSeconds);
    }
    if (fOptions.Verify && !fDays.isEmpty()) {
        // Checks the first and last copy; with only one day, index 0 is checked twice.
        for (const qsizetype i : {qsizetype(0), fDays.size() - 1}) {
            const TDaySummary &day = fDays[i];
            VerifyStored(quint16(day.ReportNumber), DateField(day.Date), fKeys[i], fDigests[i],
                         ReportText(day.ReportNumber));
        }
    }
    if (fOptions.CloseMedium && !fDays.isEmpty()) {
        label.Closed = true;
        label.ReportTo = fDays.last().ReportNumber;
        label.ReportToDate = fDays.last().Date;
        label.CloseDateTime = QDateTime(label.ReportToDate, QTime(22, 0));
        for (const TDaySummary &day : std::as_const(fDays)) {
            // Turnovers group runs of consecutive days with the same currency, with an empty
            // currency counted as PLN: days in PLN, PLN, EUR and PLN give three entries.
            const QString currency = day.Currency.isEmpty() ? u"PLN"_s : day.Currency;
            if (label.Turnovers.isEmpty() || label.Turnovers.last().Currency != currency)
                label.Turnovers << TLabelTurnover{0, currency, 0};
            label.Turnovers.last().Amount += day.Total;
            for (const qint64 tax : day.Ptu)
                label.Turnovers.last().Ptu += tax;
            label.RamClearCount += day.RamCleared ? 1 : 0;
        }
        if (fOptions.Label)
            SendLabel(label);
        DiskKey();
    }
    fSummary.Frames = fLink.Frames();
    fSummary.FullFrames = fLink.FullFrameRoundTrips();
    fSummary.Seconds = session.nsecsElapsed() / 1e9;
    return fSummary;
}

} // namespace

double TSessionSummary::MegabytesPerSecond() const
{
    // Decimal megabytes over the transfer time only; zero when nothing was timed, as with no days.
    return TransferSeconds > 0 ? TextBytes / BytesPerMegabyte / TransferSeconds : 0.0;
}

TSessionSummary RunPrinterSession(IPrinterPort &port, const TSessionOptions &options,
                                  const TSessionProgress &progress)
{
    if (options.FrameKey.size() != FrameKeyLength)
        throw TAppError(u"Klucz szyfru ramek musi mieć 16 znaków ASCII."_s);
    // Only the upper bound is checked; a negative index means no speed change.
    if (options.SpeedIndex >= int(std::size(SpeedTable)))
        throw TAppError(u"Indeks prędkości musi być w zakresie od 0 do 5."_s);
    // The part-send leftover takes the number after the last day.
    const int lastNumber = options.FirstReport + options.Days - (options.Leftovers ? 0 : 1);
    // FirstReport 2195 and 5 days end at 2199, or at 2200 with leftovers; 6 days with leftovers
    // reach 2201 and are refused.
    if (options.FirstReport < 1 || options.Days < 0 || lastNumber > MaxReport)
        throw TAppError(u"Numery raportów dobowych muszą być w zakresie od 1 do %1."_s.arg(MaxReport));
    if (options.DiskNumber < 1 || options.DiskNumber > MaxDisk)
        throw TAppError(u"Numer nośnika musi być w zakresie od 1 do %1."_s.arg(MaxDisk));
    return TSession(port, options, progress).Run();
}
