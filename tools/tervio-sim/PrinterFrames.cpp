/*
 * Builds the byte layouts the printer sends: command payloads, padded text chunks, and framed
 * commands and answers. AppendU16 and AppendU32 write integers little-endian, and ReadU16 and
 * ReadU32 read them back. Every payload builder uses the 13-byte cash-register field and a 16-bit
 * disk number, with the encoded key in front for close-report and store-key. Spare zeros then
 * bring each payload to whole 8-byte cipher blocks. TFrameCodec wraps the Blowfish cipher keyed by
 * the frame key and assembles frames: start byte, code, length, payload, optional Adler-32, end
 * byte.
 */
#include "tervio-sim/PrinterFrames.h"

#include <QStringList>

#include "shared/Checksum.h"

namespace TervioLink {

namespace {
constexpr int ByteBits = 8;
constexpr quint8 ByteMask = 0xFF;
constexpr qsizetype CommandOffset = 1;
// Unused bytes at the end of the payloads.
constexpr int OpenReportSpare = 6;
constexpr int CloseReportSpare = 7;
constexpr int KeyRangeSpare = 5;
constexpr int StoredDigestSpare = 3;
constexpr int StoreKeySpare = 1;

QByteArray CashField(const QString &cashRegister)
{
    return TextField(cashRegister.toLatin1(), CashRegisterFieldSize);
}

QByteArray PrinterAndDisk(const QString &cashRegister, int disk)
{
    QByteArray bytes = CashField(cashRegister);
    AppendU16(bytes, quint16(disk));
    return bytes;
}
} // namespace

// 13 + 2 + 1 = 16 bytes, two cipher blocks.
QByteArray OpenMediumPayload(const QString &cashRegister, int disk, bool keepExisting)
{
    return PrinterAndDisk(cashRegister, disk) + char(keepExisting ? 1 : 0);
}

// 13 + 2 + 2 + 4 + 4 + 1 = 26 bytes, plus 6 spare makes 32.
QByteArray OpenReportPayload(const QString &cashRegister, int disk, int report, const QByteArray &date,
                             quint32 length, int mode)
{
    QByteArray bytes = PrinterAndDisk(cashRegister, disk);
    AppendU16(bytes, quint16(report));
    bytes += date;
    AppendU32(bytes, length);
    bytes += char(mode);
    return bytes + QByteArray(OpenReportSpare, '\0');
}

// 24 + 13 + 2 + 2 + 4 + 4 = 49 bytes, plus 7 spare makes 56.
QByteArray CloseReportPayload(const QByteArray &encodedKey, const QString &cashRegister, int disk, int report,
                              const QByteArray &date, quint32 length)
{
    QByteArray bytes = encodedKey + PrinterAndDisk(cashRegister, disk);
    AppendU16(bytes, quint16(report));
    bytes += date;
    AppendU32(bytes, length);
    return bytes + QByteArray(CloseReportSpare, '\0');
}

// 13 + 2 + 2 + 4 = 21 bytes, plus 3 spare makes 24.
QByteArray StoredDigestPayload(const QString &cashRegister, int disk, int report, const QByteArray &date)
{
    QByteArray bytes = PrinterAndDisk(cashRegister, disk);
    AppendU16(bytes, quint16(report));
    return bytes + date + QByteArray(StoredDigestSpare, '\0');
}

QByteArray LabelPayload(const QString &cashRegister, int disk, const QByteArray &fileName)
{
    return PrinterAndDisk(cashRegister, disk) + TextField(fileName, LabelNameFieldSize);
}

// 13 + 2 + 2 + 4 + 2 + 4 = 27 bytes, plus 5 spare makes 32.
QByteArray KeyRangePayload(const QString &cashRegister, int disk, int firstReport, const QByteArray &firstDate,
                           int lastReport, const QByteArray &lastDate)
{
    QByteArray bytes = PrinterAndDisk(cashRegister, disk);
    AppendU16(bytes, quint16(firstReport));
    bytes += firstDate;
    AppendU16(bytes, quint16(lastReport));
    return bytes + lastDate + QByteArray(KeyRangeSpare, '\0');
}

// 24 + 13 + 2 = 39 bytes, plus 1 spare makes 40.
QByteArray StoreKeyPayload(const QByteArray &encodedKey, const QString &cashRegister, int disk)
{
    return encodedKey + PrinterAndDisk(cashRegister, disk) + QByteArray(StoreKeySpare, '\0');
}

QByteArray PaddedText(QByteArray text)
{
    // The outer modulo avoids a whole extra block: 13 bytes gain 3 zeros to reach 16, while 16
    // bytes gain none.
    text.append(QByteArray((CipherBlock - text.size() % CipherBlock) % CipherBlock, '\0'));
    return text;
}

QList<QByteArray> TextPayloads(const QByteArray &text)
{
    QList<QByteArray> payloads;
    // 5,000 bytes give chunks of 2,064, 2,064 and 872; 872 is already whole blocks. An empty text
    // gives no payloads.
    for (qsizetype at = 0; at < text.size(); at += MaxTextPayload)
        payloads.append(PaddedText(text.mid(at, MaxTextPayload)));
    return payloads;
}

void AppendU16(QByteArray &bytes, quint16 value)
{
    bytes.append(char(value & ByteMask));
    bytes.append(char(value >> ByteBits));
}

void AppendU32(QByteArray &bytes, quint32 value)
{
    AppendU16(bytes, quint16(value & 0xFFFF));
    AppendU16(bytes, quint16(value >> (2 * ByteBits)));
}

quint16 ReadU16(QByteArrayView bytes, qsizetype at)
{
    return quint16(quint8(bytes[at]) | (quint8(bytes[at + 1]) << ByteBits));
}

quint32 ReadU32(QByteArrayView bytes, qsizetype at)
{
    return quint32(ReadU16(bytes, at)) | (quint32(ReadU16(bytes, at + 2)) << (2 * ByteBits));
}

QByteArray TextField(const QByteArray &text, int size)
{
    // The text is cut to size − 1, so at least one zero always ends the field. A 20-character name
    // in the 17-byte label field keeps 16 characters.
    QByteArray field = text.left(size - 1);
    field.append(QByteArray(size - field.size(), '\0'));
    return field;
}

QByteArray DateField(int year, int month, int day)
{
    QByteArray field;
    AppendU16(field, quint16(year));
    field.append(char(month));
    field.append(char(day));
    return field;
}

QByteArray DateField(QDate date)
{
    // An invalid date becomes four zero bytes instead of year 0 with garbage month and day.
    return date.isValid() ? DateField(date.year(), date.month(), date.day()) : DateField(0, 0, 0);
}

QString HexText(QByteArrayView bytes)
{
    return QString::fromLatin1(bytes.toByteArray().toHex(' ').toUpper());
}

TFrameCodec::TFrameCodec(QByteArrayView frameKey) : fCipher(frameKey) {}

QByteArray TFrameCodec::Encipher(QByteArray bytes) const
{
    // Works in place on the copy passed by value, so the caller's bytes are untouched; the length
    // must be whole blocks.
    fCipher.Execute(blf_encode, bytes.data(), bytes.size());
    return bytes;
}

QByteArray TFrameCodec::Decipher(QByteArray bytes) const
{
    fCipher.Execute(blf_decode, bytes.data(), bytes.size());
    return bytes;
}

QByteArray TFrameCodec::Command(quint16 code, QByteArray payload, bool encipher, bool checksum) const
{
    QByteArray frame;
    frame.reserve(HeaderSize + payload.size() + ChecksumSize + 1);
    frame.append(FrameStart);
    AppendU16(frame, code);
    // The length is the payload's clear size, which enciphering keeps.
    AppendU16(frame, quint16(payload.size()));
    frame.append(encipher ? Encipher(std::move(payload)) : payload);
    // The checksum skips the start byte and covers code, length and the payload as sent,
    // ciphertext included.
    if (checksum)
        AppendU32(frame, Adler32(frame.constData() + CommandOffset, frame.size() - CommandOffset));
    frame.append(FrameEnd);
    return frame;
}

QByteArray TFrameCodec::Bare(quint16 code) const
{
    return Command(code, {}, false, false);
}

QByteArray TFrameCodec::OneByte(quint16 code, char byte) const
{
    return Command(code, QByteArray(1, byte), false, false);
}

QByteArray TFrameCodec::StatusAnswer(quint16 command, quint8 state) const
{
    // 5 header bytes, the state and the end byte make the 7-byte status answer.
    return Command(command | AnswerBit, QByteArray(1, char(state)), false, false);
}

QByteArray TFrameCodec::DataAnswer(quint16 command, quint8 state, QByteArray clearData) const
{
    // The state byte stays in the clear and only the data is enciphered. Eight bytes of data give
    // length 9 and a 19-byte frame.
    return Command(command | AnswerBit, char(state) + Encipher(std::move(clearData)), false, true);
}

} // namespace TervioLink
