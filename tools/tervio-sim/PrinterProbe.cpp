/*
 * Sends a fixed script of edge-case frames to the archiver through an IPrinterPort and records
 * each answer that differs from the printer's expectation as one finding. Every check goes through
 * Step, which sends and compares one answer or silence, or PollStep, which repeats 0x7FFF while a
 * task reports waiting. Run connects and then runs the groups in a fixed order, and a mismatch
 * never stops it.
 */
#include "tervio-sim/PrinterProbe.h"

#include <QCryptographicHash>
#include <QDate>
#include <QThread>

#include "shared/Checksum.h"
#include "tervio-sim/PrinterExchange.h"
#include "tervio-sim/PrinterFrames.h"
#include "tervio-sim/PrinterPort.h"

using namespace Qt::Literals::StringLiterals;
using namespace TervioLink;

namespace {

constexpr int SilenceMs = 300;             // longer than the archiver's 200 ms frame timer
constexpr int SettleMs = 20;               // time for bytes that should not come
// Gap between the parts of one split frame, well inside the archiver's 200 ms frame timer, so the
// parts still join into one frame.
constexpr int ChunkGapMs = 50;
// Number of the probe's own copy; the copy is discarded, so later the number serves as a missing
// file.
constexpr int ProbeReport = 2000;
// Adds up to 15 bytes; the missing-report answer appends medium and report itself and zero-fills
// the other 11.
constexpr int KeyAnswerTail = 2 + 2 + 4 + 4 + 3;   // medium, report, date, length, spare
constexpr quint16 UnknownCommand = 0x0030;
// One past the session's indices 0 to 5, so the announcement must be refused.
constexpr char BadSpeedIndex = 6;
constexpr char SameSpeedIndex = 4;         // 115,200 bit/s, the speed the link already has
constexpr int BadMode = 3;
constexpr int TooHighMedium = 1000;

// Builds raw bytes from ints, each cut to a char, so bytes of zero need no string literal.
QByteArray Bytes(std::initializer_list<int> values)
{
    QByteArray bytes;
    for (const int v : values)
        bytes.append(char(v));
    return bytes;
}

class TProbe
{
public:
    TProbe(IPrinterPort &port, const TSessionOptions &options)
        : fPort(port), fOptions(options), fCodec(options.FrameKey)
    {
    }

    QStringList Run();

private:
    QByteArray Status(quint16 command, quint8 state) const { return fCodec.StatusAnswer(command, state); }
    QByteArray Framed(quint16 command, const QByteArray &clear) const { return fCodec.Command(command, clear, true, true); }
    QByteArray Date() const { return DateField(fOptions.FirstDate); }

    // Sends the parts of a frame ChunkGapMs apart and compares the answer; an empty expectation
    // means silence, after which the archiver's frame timer is let run out.
    void Step(const QString &name, const QList<QByteArray> &parts, const QByteArray &expected);
    void Step(const QString &name, const QByteArray &frame, const QByteArray &expected)
    {
        Step(name, QList<QByteArray>{frame}, expected);
    }
    // Polls with 0x7FFF while the answer is `waiting`, then compares.
    void PollStep(const QString &name, const QByteArray &waiting, const QByteArray &expected);
    void Disagree(const QString &name, const QByteArray &expected, const QByteArray &received);
    QByteArray ReadAnswer(int size);

    void LinkLayer();
    void MediumChecks();
    void ReportTransfer();
    void Labels();
    void DiskKeyAndStoredDigest();
    void StartAfresh();

    IPrinterPort &fPort;
    const TSessionOptions &fOptions;
    TFrameCodec fCodec;
    QStringList fFindings;
};

// An empty expectation reads as silence and an empty reception as nothing; both byte strings
// appear in hex.
void TProbe::Disagree(const QString &name, const QByteArray &expected, const QByteArray &received)
{
    fFindings << u"%1: oczekiwano %2, otrzymano %3"_s.arg(
        name, expected.isEmpty() ? u"ciszy"_s : u'[' + HexText(expected) + u']',
        received.isEmpty() ? u"nic"_s : u'[' + HexText(received) + u']');
}

QByteArray TProbe::ReadAnswer(int size)
{
    return fPort.Read(size, fOptions.AnswerTimeoutMs);
}

void TProbe::Step(const QString &name, const QList<QByteArray> &parts, const QByteArray &expected)
{
    // Drops bytes left from earlier steps so they are not taken as this step's answer.
    fPort.TakePending();
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i > 0)
            QThread::msleep(ChunkGapMs);
        fPort.Write(parts[i]);
    }
    // When silence is expected, one byte within SilenceMs is enough to fail; otherwise exactly the
    // expected length is read.
    QByteArray answer = expected.isEmpty() ? fPort.Read(1, SilenceMs) : ReadAnswer(int(expected.size()));
    QThread::msleep(SettleMs);
    // Bytes arriving within SettleMs are added so an answer longer than expected shows up in the
    // finding.
    answer += fPort.TakePending();
    if (answer != expected)
        Disagree(name, expected, answer);
    // After silence or a wrong answer the archiver may hold part of a frame; waiting SilenceMs
    // lets its frame timer drop it before the next step.
    if (expected.isEmpty() || answer != expected)
        QThread::msleep(SilenceMs);
}

void TProbe::PollStep(const QString &name, const QByteArray &waiting, const QByteArray &expected)
{
    // After the header, the length at offset 3 sets the rest: that many bytes, ChecksumSize more
    // when it exceeds 1, and the end byte, so a length of 1 reads two more bytes.
    const QByteArray poll = fCodec.Bare(CmdRepeat);
    // Counts polls, not time: a 100 ms interval and a 5000 ms task timeout give 50 polls.
    for (int i = 0; i * fOptions.PollIntervalMs < fOptions.TaskTimeoutMs; ++i) {
        fPort.TakePending();
        fPort.Write(poll);
        QByteArray answer = fPort.Read(HeaderSize, fOptions.AnswerTimeoutMs);
        if (answer.size() == HeaderSize) {
            const int length = ReadU16(answer, 3);
            answer += ReadAnswer(length + (length > 1 ? ChecksumSize : 0) + 1);
        }
        // The first answer that is not `waiting` is final and is compared with the expectation.
        if (answer != waiting) {
            QThread::msleep(SettleMs);
            answer += fPort.TakePending();
            if (answer != expected)
                Disagree(name, expected, answer);
            return;
        }
        QThread::msleep(fOptions.PollIntervalMs);
    }
    // Still waiting after the last poll counts as having received the waiting answer.
    Disagree(name, expected, waiting);
}

// Frames split, left unfinished, too long, unknown or silent.
void TProbe::LinkLayer()
{
    const QByteArray time = fCodec.Bare(CmdPcTime);
    // Command 0x0030 with zero length: start byte, four header bytes, the Adler-32 of those four,
    // then the end byte, ten bytes in all.
    QByteArray unknown = QByteArray(1, FrameStart) + Bytes({0x30, 0x00, 0x00, 0x00});
    AppendU32(unknown, Adler32(unknown.constData() + 1, 4));
    unknown += FrameEnd;
    const QByteArray unknownAnswer = Status(UnknownCommand, StateUnknown);
    Step(u"nieznane polecenie 0x0030"_s, unknown, unknownAnswer);
    Step(u"ramka w trzech częściach"_s, {unknown.left(3), unknown.mid(3, 4), unknown.mid(7)}, unknownAnswer);
    // Three bytes only: no answer, and the wait in Step lets the frame timer drop them.
    Step(u"niedokończona ramka"_s, unknown.left(3), {});
    Step(u"ramka po wygaśnięciu czasu ramki"_s, unknown, unknownAnswer);
    // One byte more than the largest frame, in one assembly: dropped, no answer.
    QByteArray tooLong = QByteArray(1, FrameStart) + Bytes({0x04, 0x00, 0x10, 0x08});
    // Filled with 0x11 to MaxFrameLength + 1 bytes; the two parts arrive within the frame timer,
    // so together they form one frame that is one byte too long.
    tooLong += QByteArray(MaxFrameLength + 1 - tooLong.size(), '\x11');
    Step(u"ramka dłuższa niż 2074 bajty"_s, {tooLong.left(MaxFrameLength - 10), tooLong.mid(MaxFrameLength - 10)}, {});
    // A valid command 0x0008 that the archiver must leave unanswered.
    QByteArray noAction = QByteArray(1, FrameStart) + Bytes({0x08, 0x00, 0x00, 0x00});
    AppendU32(noAction, Adler32(noAction.constData() + 1, 4));
    Step(u"polecenie 0x0008"_s, noAction + FrameEnd, {});
    Step(u"0x7FFF po nieznanym poleceniu"_s, fCodec.Bare(CmdRepeat), {});

    // Refusal built by hand: state 0xFF, then the echoed index.
    const QByteArray badSpeed = Bytes({0x02, 0xA5, 0x80, 0x01, 0x00, 0xFF, BadSpeedIndex, 0x03});
    Step(u"0x00A5 z indeksem 6"_s, fCodec.OneByte(CmdAnnounceSpeed, BadSpeedIndex), badSpeed);
    const QByteArray goodSpeed = Bytes({0x02, 0xA5, 0x80, 0x01, 0x00, 0xAA, SameSpeedIndex, 0x03});
    // Index 4 keeps 115,200 bit/s, so the 0x00A6 answer arrives at the port's present speed and no
    // baud change is needed.
    Step(u"0x00A5 z indeksem 4"_s, fCodec.OneByte(CmdAnnounceSpeed, SameSpeedIndex), goodSpeed);
    Step(u"0x00A6"_s, fCodec.Bare(CmdSwitchSpeed), Status(CmdSwitchSpeed, StateOk));

    // A frame split in two is answered after its second part; the time answer is kept and
    // 0x7FFF brings it back unchanged.
    fPort.TakePending();
    fPort.Write(time.left(3));
    QThread::msleep(ChunkGapMs);
    fPort.Write(time.mid(3));
    const QByteArray answer = ReadAnswer(PcTimeAnswerSize);
    // The answer holds the archiver's clock, so the expectation is rebuilt from the answer's own
    // deciphered data, which checks only framing and checksum.
    const QByteArray expected =
        fCodec.DataAnswer(CmdPcTime, StateOk, fCodec.Decipher(answer.mid(PcTimeDataOffset, PcTimeDataSize)));
    if (answer != expected)
        Disagree(u"0x0001 w dwóch częściach"_s, expected, answer);
    // 0x7FFF must return the kept time answer byte for byte.
    Step(u"0x7FFF po 0x0001"_s, fCodec.Bare(CmdRepeat), answer);
}

void TProbe::MediumChecks()
{
    const QString &cash = fOptions.CashRegister;
    // Six malformed openings must each be refused: medium 1000, a number cut to 11 characters, and
    // numbers with a dot, a dollar sign, a space or a path.
    Step(u"0x0002 nośnik 1000"_s, Framed(CmdOpenMedium, OpenMediumPayload(cash, TooHighMedium, true)),
         Status(CmdOpenMedium, StateInvalid));
    Step(u"0x0002 numer 11 znaków"_s, Framed(CmdOpenMedium, OpenMediumPayload(cash.left(11), 1, true)),
         Status(CmdOpenMedium, StateInvalid));
    Step(u"0x0002 numer z kropką"_s,
         Framed(CmdOpenMedium, OpenMediumPayload(cash.left(4) + u"1234.678"_s, 1, true)),
         Status(CmdOpenMedium, StateInvalid));
    Step(u"0x0002 numer szesnastkowy"_s, Framed(CmdOpenMedium, OpenMediumPayload(u"ABC $1234567"_s, 1, true)),
         Status(CmdOpenMedium, StateInvalid));
    Step(u"0x0002 numer ze spacją"_s, Framed(CmdOpenMedium, OpenMediumPayload(u"ABC 1234 567"_s, 1, true)),
         Status(CmdOpenMedium, StateInvalid));
    Step(u"0x0002 numer z \"..\""_s, Framed(CmdOpenMedium, OpenMediumPayload(u"AB ../../../"_s, 1, true)),
         Status(CmdOpenMedium, StateInvalid));
    // No start-afresh task has run since the archiver started.
    Step(u"0x7FFF po 0x0002 bez zadania"_s, fCodec.Bare(CmdRepeat), Status(CmdOpenMedium, StateError));
    QByteArray corrupt = Framed(CmdOpenMedium, OpenMediumPayload(cash, fOptions.DiskNumber, true));
    // One bit flipped after the header breaks the checksum, so the answer must be
    // StateBadChecksum.
    corrupt[10] = char(corrupt[10] ^ 0x40);
    Step(u"0x0002 zła suma kontrolna"_s, corrupt, Status(CmdOpenMedium, StateBadChecksum));
    // This opening must succeed; the groups that follow work in this medium.
    Step(u"0x0002 otwarcie nośnika"_s, Framed(CmdOpenMedium, OpenMediumPayload(cash, fOptions.DiskNumber, true)),
         Status(CmdOpenMedium, StateOk));
}

void TProbe::ReportTransfer()
{
    const QString &cash = fOptions.CashRegister;
    const int disk = fOptions.DiskNumber;
    // A refused close still fills CloseReportAnswerSize: the status answer padded with zeros.
    const QByteArray invalid59 = Status(CmdCloseReport, StateInvalid) +
                                 QByteArray(CloseReportAnswerSize - StatusAnswerSize, '\0');
    Step(u"0x0003 tryb 3"_s, Framed(CmdOpenReport, OpenReportPayload(cash, disk, ProbeReport, Date(), 4, BadMode)),
         Status(CmdOpenReport, StateInvalid));
    Step(u"0x0004 bez otwartej kopii"_s, Framed(CmdReportText, QByteArray("ABCD\0\0\0\0", 8)),
         Status(CmdReportText, StateInvalid));
    Step(u"0x0004 długość 0 bez otwartej kopii"_s, fCodec.Command(CmdReportText, {}, false, false),
         Status(CmdReportText, StateInvalid));
    Step(u"0x0005 bez otwartej kopii"_s,
         Framed(CmdCloseReport, CloseReportPayload(QByteArray(EncodedKeySize, 'k'), cash, disk, ProbeReport, Date(), 4)),
         invalid59);
    Step(u"0x0006 bez otwartej kopii"_s, fCodec.OneByte(CmdKeepReport, KeepByte), Status(CmdKeepReport, StateInvalid));
    QByteArray corrupt = Framed(CmdOpenReport, OpenReportPayload(cash, disk, ProbeReport, Date(), 4, 0));
    // One flipped payload bit must likewise give StateBadChecksum.
    corrupt[20] = char(corrupt[20] ^ 0x01);
    Step(u"0x0003 zła suma kontrolna"_s, corrupt, Status(CmdOpenReport, StateBadChecksum));

    // Opens a four-byte copy; it stays open through the refused closes until it is discarded.
    Step(u"0x0003 otwarcie kopii"_s, Framed(CmdOpenReport, OpenReportPayload(cash, disk, ProbeReport, Date(), 4, 0)),
         Status(CmdOpenReport, StateOk));
    Step(u"0x7FFF po 0x0003"_s, fCodec.Bare(CmdRepeat), {});
    Step(u"0x0004 cztery znaki i cztery zera"_s, Framed(CmdReportText, QByteArray("ABCD\0\0\0\0", 8)),
         Status(CmdReportText, StateOk));
    Step(u"0x0004 długość 0"_s, fCodec.Command(CmdReportText, {}, false, false), Status(CmdReportText, StateOk));
    // Eight zeros carry no text and are refused, while the zero-length frame above is accepted.
    Step(u"0x0004 pusty tekst"_s, Framed(CmdReportText, QByteArray(8, '\0')), Status(CmdReportText, StateInvalid));
    const QByteArray key(EncodedKeySize, 'k');
    // Declares 3 bytes where the text above counts 4, so the close must be refused.
    Step(u"0x0005 długość o bajt za mała"_s,
         Framed(CmdCloseReport, CloseReportPayload(key, cash, disk, ProbeReport, Date(), 3)), invalid59);
    Step(u"0x0005 raport 9999"_s,
         Framed(CmdCloseReport, CloseReportPayload(key, cash, disk, UnknownReport, Date(), 4)), invalid59);
    // Keeping before any digest is refused; discarding works once, and the second discard finds no
    // copy.
    Step(u"0x0006 zachowaj przed skrótem"_s, fCodec.OneByte(CmdKeepReport, KeepByte),
         Status(CmdKeepReport, StateInvalid));
    Step(u"0x0006 odrzuć"_s, fCodec.OneByte(CmdKeepReport, DiscardByte), Status(CmdKeepReport, StateOk));
    Step(u"0x0006 odrzuć ponownie"_s, fCodec.OneByte(CmdKeepReport, DiscardByte),
         Status(CmdKeepReport, StateInvalid));
    Step(u"0x7FFF po 0x0006"_s, fCodec.Bare(CmdRepeat), {});
}

void TProbe::Labels()
{
    const QString &cash = fOptions.CashRegister;
    const int disk = fOptions.DiskNumber;
    Step(u"0x0014 bez otwartej etykiety"_s, Framed(CmdLabelText, QByteArray("ABC\0\0\0\0\0", 8)),
         Status(CmdLabelText, StateInvalid));
    // With no label open, keep answers StateError, where the report keep answered StateInvalid.
    Step(u"0x0012 bez etykiety"_s, fCodec.OneByte(CmdKeepLabel, DiscardByte), Status(CmdKeepLabel, StateError));
    // Refused names: upper case, two digits, a dot among the digits, and then another printer's
    // number.
    Step(u"0x0013 ETYKIETA_000.TXT"_s, Framed(CmdOpenLabel, LabelPayload(cash, disk, "ETYKIETA_000.TXT")),
         Status(CmdOpenLabel, StateInvalid));
    Step(u"0x0013 etykieta_01.txt"_s, Framed(CmdOpenLabel, LabelPayload(cash, disk, "etykieta_01.txt")),
         Status(CmdOpenLabel, StateInvalid));
    Step(u"0x0013 etykieta_0.1.txt"_s, Framed(CmdOpenLabel, LabelPayload(cash, disk, "etykieta_0.1.txt")),
         Status(CmdOpenLabel, StateInvalid));
    Step(u"0x0013 inna drukarka"_s, Framed(CmdOpenLabel, LabelPayload(u"ZZZ 99999999"_s, disk, "etykieta_009.txt")),
         Status(CmdOpenLabel, StateInvalid));
    const QByteArray name = "etykieta_009.txt";
    Step(u"0x0013 etykieta_009.txt"_s, Framed(CmdOpenLabel, LabelPayload(cash, disk, name)),
         Status(CmdOpenLabel, StateOk));
    // The padding is dropped, so the label text is ABCDEF and its digest is the SHA-1 of those six
    // bytes.
    Step(u"0x0014 ABC"_s, Framed(CmdLabelText, QByteArray("ABC\0\0\0\0\0", 8)), Status(CmdLabelText, StateOk));
    Step(u"0x0014 DEF"_s, Framed(CmdLabelText, QByteArray("DEF\0\0\0\0\0", 8)), Status(CmdLabelText, StateOk));
    const QByteArray key(EncodedKeySize, 'L');
    Step(u"0x0015 nazwa wielkimi literami"_s,
         Framed(CmdCloseLabel, key + LabelPayload(cash, disk, "ETYKIETA_009.TXT")), Status(CmdCloseLabel, StateInvalid));
    const QByteArray wait = Status(CmdCloseLabel, StateWait);
    Step(u"0x0015 zamknięcie etykiety"_s, Framed(CmdCloseLabel, key + LabelPayload(cash, disk, name)), wait);
    const QByteArray digest = QCryptographicHash::hash("ABCDEF", QCryptographicHash::Sha1);
    const QByteArray sealed = fCodec.DataAnswer(CmdCloseLabel, StateOk, key + digest + QByteArray(DigestPadding, '\0'));
    PollStep(u"0x7FFF po 0x0015"_s, wait, sealed);
    Step(u"0x7FFF po 0x0015 ponownie"_s, fCodec.Bare(CmdRepeat), sealed);
    Step(u"0x0012 odrzuć"_s, fCodec.OneByte(CmdKeepLabel, DiscardByte), Status(CmdKeepLabel, StateOk));
    Step(u"0x0012 odrzuć ponownie"_s, fCodec.OneByte(CmdKeepLabel, DiscardByte), Status(CmdKeepLabel, StateError));
    // 0x7FFF replays the last answer, the refused second discard.
    Step(u"0x7FFF po 0x0012"_s, fCodec.Bare(CmdRepeat), Status(CmdKeepLabel, StateError));
}

void TProbe::DiskKeyAndStoredDigest()
{
    const QString &cash = fOptions.CashRegister;
    const int disk = fOptions.DiskNumber;
    const QByteArray noDate = DateField(0, 0, 0);
    Step(u"0x0007 nośnik 0"_s, Framed(CmdStoredDigest, StoredDigestPayload(cash, 0, 1, Date())),
         Status(CmdStoredDigest, StateInvalid));
    // A refused stored-digest request is replayed as it was.
    Step(u"0x7FFF po odrzuconym 0x0007"_s, fCodec.Bare(CmdRepeat), Status(CmdStoredDigest, StateInvalid));
    const QByteArray digestWait = Status(CmdStoredDigest, StateWait);
    // The probe's copy was discarded, so this task must end in StateError.
    Step(u"0x0007 brakujący plik"_s, Framed(CmdStoredDigest, StoredDigestPayload(cash, disk, ProbeReport, Date())),
         digestWait);
    PollStep(u"0x7FFF po 0x0007 brakującego pliku"_s, digestWait, Status(CmdStoredDigest, StateError));

    // Reports 0 to 5, with an all-zero date for report 0; per the steps below, asking for the key
    // then gives StateWait and 0x7FFF gives StateNoTask.
    Step(u"0x0017 raporty 0 i 5"_s,
         Framed(CmdComputeDiskKey, KeyRangePayload(cash, disk, 0, noDate, 5, Date())), Status(CmdComputeDiskKey, StateOk));
    Step(u"0x0009"_s, fCodec.Bare(CmdAskDiskKey), Status(CmdAskDiskKey, StateWait));
    Step(u"0x7FFF po 0x0009 bez zadania"_s, fCodec.Bare(CmdRepeat), Status(CmdAskDiskKey, StateNoTask));
    Step(u"0x0019 przed kluczem"_s, Framed(CmdStoreKeyFile, StoreKeyPayload(QByteArray(EncodedKeySize, 'K'), cash, disk)),
         Status(CmdStoreKeyFile, StateInvalid));
    Step(u"0x000A odrzuć bez pliku klucza"_s, fCodec.OneByte(CmdKeepKeyFile, DiscardByte),
         Status(CmdKeepKeyFile, StateInvalid));

    // Reports 1 and 2 of a medium that holds none: the first is reported missing.
    const QDate day = fOptions.FirstDate;
    Step(u"0x0017 raporty 1-2 bez plików"_s,
         Framed(CmdComputeDiskKey, KeyRangePayload(cash, disk, 1, DateField(day), 2, DateField(day.addDays(1)))),
         Status(CmdComputeDiskKey, StateOk));
    Step(u"0x0009 ponownie"_s, fCodec.Bare(CmdAskDiskKey), Status(CmdAskDiskKey, StateWait));
    // Expected key-problem answer: a zero SHA-1, the cash field, the medium, report 1 as the
    // missing one, then 11 zero bytes.
    QByteArray data = QByteArray(Sha1Size, '\0') + TextField(cash.toLatin1(), CashRegisterFieldSize);
    AppendU16(data, quint16(disk));
    AppendU16(data, 1);
    data += QByteArray(KeyAnswerTail - 2 - 2, '\0');
    const QByteArray missing = fCodec.DataAnswer(CmdAskDiskKey, StateKeyProblem, data);
    PollStep(u"0x7FFF po 0x0009 brak raportu 1"_s, Status(CmdAskDiskKey, StateKeyRunning), missing);
}

// Starting a medium afresh: one remove-folder task per archiver run; a second request for the
// same folder reports that task, one for another folder is refused.
void TProbe::StartAfresh()
{
    const QString &cash = fOptions.CashRegister;
    const int disk = fOptions.DiskNumber;
    // A different medium that stays in range: disk 1 gives 2, disk 7 gives 6.
    const int other = disk == 1 ? 2 : disk - 1;
    const QByteArray ok = Status(CmdOpenMedium, StateOk);
    const QByteArray wait = Status(CmdOpenMedium, StateWait);
    Step(u"0x0002 drugi nośnik"_s, Framed(CmdOpenMedium, OpenMediumPayload(cash, other, true)), ok);
    Step(u"0x0002 od nowa"_s, Framed(CmdOpenMedium, OpenMediumPayload(cash, disk, false)), wait);
    PollStep(u"0x7FFF po 0x0002 od nowa"_s, wait, ok);
    // The same folder again reports the same task: wait, then ok.
    Step(u"0x0002 od nowa ponownie"_s, Framed(CmdOpenMedium, OpenMediumPayload(cash, disk, false)), wait);
    PollStep(u"0x7FFF po ponownym 0x0002 od nowa"_s, wait, ok);
    // A fresh start of another medium after the task ran must be refused with StateError.
    Step(u"0x0002 od nowa inny nośnik"_s, Framed(CmdOpenMedium, OpenMediumPayload(cash, other, false)),
         Status(CmdOpenMedium, StateError));
}

QStringList TProbe::Run()
{
    // SilenceMs goes where the session passes ConnectRetryMs; the time answer is not compared
    // here.
    if (fOptions.ConnectTimeoutMs > 0) {
        TPrinterExchange(fPort, fCodec, fOptions.AnswerTimeoutMs)
            .Connect(CmdPcTime, fCodec.Bare(CmdPcTime), PcTimeAnswerSize, fOptions.ConnectTimeoutMs, SilenceMs);
    } else {
        // Without a connect, a first 0x7FFF has nothing to repeat and must get no answer.
        Step(u"0x7FFF przed pierwszą odpowiedzią"_s, fCodec.Bare(CmdRepeat), {});
    }
    // MediumChecks opens the medium the later groups use and expects no start-afresh task yet, so
    // StartAfresh must run last.
    LinkLayer();
    MediumChecks();
    ReportTransfer();
    Labels();
    DiskKeyAndStoredDigest();
    StartAfresh();
    return fFindings;
}

} // namespace

QStringList RunProtocolProbe(IPrinterPort &port, const TSessionOptions &options)
{
    return TProbe(port, options).Run();
}
