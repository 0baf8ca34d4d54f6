#pragma once

#include <cstring>

#include <QtGlobal>

#include "shared/ArchiveLayout.h"

// Frame layout shared by both directions: bStart, Command, Length, payload, [CRC32], bEnd.
constexpr int FrameMaxSize = 2074;
constexpr int FrameMaxPayload = 2064;
constexpr int FrameHeaderSize = 5;            // bStart + Command + Length
constexpr int FrameCommandOffset = 1;
constexpr int FrameLengthOffset = 3;
constexpr int FramePayloadOffset = 5;
constexpr int FrameCrcSize = 4;
constexpr int FrameOverheadPlain = 6;         // header + bEnd
constexpr int FrameOverheadChecked = 10;      // header + CRC32 + bEnd
constexpr quint8 FrameStart = 0x02;
constexpr quint8 FrameEnd = 0x03;
constexpr quint16 AnswerBit = 0x8000;
constexpr int StatusAnswerSize = 7;
constexpr int TimeAnswerSize = 19;
constexpr int FrameTimeoutMs = 200;
constexpr int CipherBlock = 8;

// Answer state codes of the link.
constexpr quint8 st_ok = 0xAA;
constexpr quint8 st_wait = 0x00;
constexpr quint8 st_error = 0x99;
constexpr quint8 st_no_space = 0xF0;
constexpr quint8 st_bad_checksum = 0xFE;
constexpr quint8 st_invalid = 0xFF;
constexpr quint8 st_unknown = 0x55;

// Control bytes of 0x0006, 0x000A and 0x0012.
constexpr quint8 ctl_keep = 0xAA;
constexpr quint8 ctl_discard = 0x99;

// Task results kept in the Result field of every task record.
constexpr int ResultNone = -9999;
constexpr int ResultRunning = -1;
constexpr int ResultDone = 0;
constexpr int ResultFailed = 1;
constexpr int ResultMismatch = 2;
constexpr int ResultMissing = 3;
constexpr int ResultNoSpace = 2;
constexpr int ResultBadTask = 9999;

// Printer unique number: 12 characters in a 13-byte zero-terminated field.
constexpr int CashRegisterField = 13;
constexpr int LabelNameField = 17;

// A date on the wire and in the task records: year (16-bit), month, day.
struct TDF_Date
{
    quint16 Year = 0;
    quint8 Month = 0;
    quint8 Day = 0;
    friend bool operator==(const TDF_Date &, const TDF_Date &) = default;
};
constexpr int DateFieldSize = 4;

// Little-endian access to frame bytes.
inline quint16 GetU16(const quint8 *p) { return quint16(p[0] | (p[1] << 8)); }
inline quint32 GetU32(const quint8 *p)
{
    return quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24);
}
inline void PutU16(quint8 *p, quint16 v)
{
    p[0] = quint8(v);
    p[1] = quint8(v >> 8);
}
inline void PutU32(quint8 *p, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = quint8(v >> (8 * i));
}
inline TDF_Date GetDate(const quint8 *p) { return {GetU16(p), p[2], p[3]}; }
inline void PutDate(quint8 *p, const TDF_Date &d)
{
    PutU16(p, d.Year);
    p[2] = d.Month;
    p[3] = d.Day;
}
