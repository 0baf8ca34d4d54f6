#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDate>
#include <QList>
#include <QString>

#include "shared/TBlowfish_cipher_class.h"

// The printer's side of the frame format: little-endian fields, Blowfish-enciphered payloads,
// Adler-32 over the command, length and payload.
namespace TervioLink {

constexpr char FrameStart = 0x02;
constexpr char FrameEnd = 0x03;
constexpr quint16 AnswerBit = 0x8000;
constexpr int HeaderSize = 5;              // start, command, length
constexpr int ChecksumSize = 4;
constexpr int StatusAnswerSize = 7;
constexpr int MaxTextPayload = 2064;
constexpr int MaxFrameLength = 2074;       // start, command, length, 2,064 bytes, checksum, end
constexpr int CipherBlock = 8;
constexpr int CashRegisterFieldSize = 13;
constexpr int LabelNameFieldSize = 17;
constexpr int EncodedKeySize = 24;
constexpr int Sha1Size = 20;
constexpr int DigestPadding = 4;           // zeros after a digest in answers and digest files
constexpr int PcTimeAnswerSize = 19;
constexpr int PcTimeDataOffset = 6;        // one enciphered block: year, month, day, h, m, s, 0
constexpr int PcTimeDataSize = 8;
constexpr int CloseReportAnswerSize = 59;  // the status answer and 52 zero bytes
constexpr int UnknownReport = 9999;        // a copy whose number is not known yet

enum TState : quint8 {
    StateWait = 0x00,
    StateNoTask = 0x01,
    StateKeyProblem = 0x02,
    StateKeyRunning = 0x03,
    StateUnknown = 0x55,
    StateError = 0x99,
    StateOk = 0xAA,
    StateNoSpace = 0xF0,
    StateBadChecksum = 0xFE,
    StateInvalid = 0xFF,
};

constexpr char KeepByte = char(0xAA);
constexpr char DiscardByte = char(0x99);

enum TCommand : quint16 {
    CmdPcTime = 0x0001,
    CmdOpenMedium = 0x0002,
    CmdOpenReport = 0x0003,
    CmdReportText = 0x0004,
    CmdCloseReport = 0x0005,
    CmdKeepReport = 0x0006,
    CmdStoredDigest = 0x0007,
    CmdAskDiskKey = 0x0009,
    CmdKeepKeyFile = 0x000A,
    CmdKeepLabel = 0x0012,
    CmdOpenLabel = 0x0013,
    CmdLabelText = 0x0014,
    CmdCloseLabel = 0x0015,
    CmdComputeDiskKey = 0x0017,
    CmdStoreKeyFile = 0x0019,
    CmdAnnounceSpeed = 0x00A5,
    CmdSwitchSpeed = 0x00A6,
    CmdRepeat = 0x7FFF,
};

void AppendU16(QByteArray &bytes, quint16 value);
void AppendU32(QByteArray &bytes, quint32 value);
quint16 ReadU16(QByteArrayView bytes, qsizetype at);
quint32 ReadU32(QByteArrayView bytes, qsizetype at);
// A text in a zero-filled field of the given size (cut to leave the terminating zero).
QByteArray TextField(const QByteArray &text, int size);
// Year (16-bit), month, day; a null date gives zeros.
QByteArray DateField(QDate date);
QByteArray DateField(int year, int month, int day);
// "02 04 80 01 00 AA 03".
QString HexText(QByteArrayView bytes);

// Payloads of the printer's commands, in the clear; dates are year, month, day as DateField gives.
QByteArray OpenMediumPayload(const QString &cashRegister, int disk, bool keepExisting);
QByteArray OpenReportPayload(const QString &cashRegister, int disk, int report, const QByteArray &date,
                             quint32 length, int mode);
QByteArray CloseReportPayload(const QByteArray &encodedKey, const QString &cashRegister, int disk, int report,
                              const QByteArray &date, quint32 length);
QByteArray StoredDigestPayload(const QString &cashRegister, int disk, int report, const QByteArray &date);
// 0x0013 (and, after the encoded key, 0x0015): printer, medium, label file name.
QByteArray LabelPayload(const QString &cashRegister, int disk, const QByteArray &fileName);
QByteArray KeyRangePayload(const QString &cashRegister, int disk, int firstReport, const QByteArray &firstDate,
                           int lastReport, const QByteArray &lastDate);
QByteArray StoreKeyPayload(const QByteArray &encodedKey, const QString &cashRegister, int disk);
// Text as 0x0004 and 0x0014 carry it: zero bytes fill the last cipher block (the archiver takes
// the text up to the first zero byte).
QByteArray PaddedText(QByteArray text);
// The text cut into the payloads of frames of at most 2,064 bytes, each padded.
QList<QByteArray> TextPayloads(const QByteArray &text);

class TFrameCodec
{
public:
    explicit TFrameCodec(QByteArrayView frameKey);

    // A command frame; payload enciphered when asked (its length must be whole blocks), the
    // checksum added when the command carries one.
    QByteArray Command(quint16 code, QByteArray payload, bool encipher, bool checksum) const;
    // A frame of no payload and no checksum (0x0001, 0x0009, 0x7FFF).
    QByteArray Bare(quint16 code) const;
    // A frame of one plain byte and no checksum (0x0006, 0x000A, 0x0012, 0x00A5).
    QByteArray OneByte(quint16 code, char byte) const;

    // The archiver's 7-byte status answer to a command.
    QByteArray StatusAnswer(quint16 command, quint8 state) const;
    // A data answer: state, the data enciphered (whole blocks), checksum.
    QByteArray DataAnswer(quint16 command, quint8 state, QByteArray clearData) const;

    QByteArray Encipher(QByteArray bytes) const;
    QByteArray Decipher(QByteArray bytes) const;

private:
    TBlowfish_cipher fCipher;
};

} // namespace TervioLink
