/*
 * Assembles the printer's frames from received bytes in fBuf and copies each complete frame into
 * fAna. Dispatch then hands the frame to its handler, which builds the answer in fOut and writes
 * it through the port. Every answer sent through SendAnswer is kept in fLastCmd, so a 0x7FFF frame
 * can resend it or rebuild it from a task record. Background tasks run in fTasks slots indexed by
 * task number minus one, and the link thread waits for a slot's thread before it rewrites that
 * record. The tray hears of link changes only when a shown flag actually differs.
 */
#include "archiver/link/TDF_Arhiver_class.h"

#include <algorithm>
#include <cstring>

#include <QThread>

#include "archiver/link/TThreadFunc.h"
#include "shared/AppError.h"
#include "shared/Checksum.h"
#include "shared/Clock.h"
#include "shared/DurableFile.h"
#include "shared/TDF_Params_class.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// A frame with this command asks for the previous answer again; RepeatLastAnswer resends it or
// rebuilds it.
constexpr quint16 CmdRepeat = 0x7FFF;
// The answer to 0x00A6 leaves at the new speed once the port has settled.
constexpr unsigned long SpeedSettleMs = 5;
// Covers the speed answer up to the end byte that Answer_0x80A5 moves to FramePayloadOffset + 2 to
// make room for the echoed index.
constexpr int SpeedAnswerSize = 8;
// First index of the checksum field, which sits just before the last byte of a maximum-size frame.
constexpr int FrameCrcTail = FrameMaxSize - FrameCrcSize - 1;
// RebuildKeyAndDigestAnswer zero-initialises this buffer, so a digest shorter than EncodedKeySize
// leaves zeros behind it.
constexpr int KeyAndDigestData = EncodedKeySize + EncodedKeySize;   // key, digest, zeros up to 24 bytes

} // namespace

// Each environment hook left empty falls back to the system one. The cipher is created only when
// the stored frame key is not empty. The port is set to LinkSpeeds[StartSpeedIndex] before the
// first open attempt.
TDF_Arhiver::TDF_Arhiver(TDF_Params &aParams, ILinkTransport &aPort, IFrameTimer &aTimer,
                         TArchiverEnv env, QObject *parent)
    : QObject(parent), fParams(aParams), FPort(aPort), fTimer(aTimer), fEnv(std::move(env)),
      fFrameKey(aParams.FrameKey())
{
    if (!fEnv.Clock)
        fEnv.Clock = &SystemClock();
    if (!fEnv.FreeSpace)
        fEnv.FreeSpace = SystemFreeSpace;
    if (!fEnv.Pause)
        fEnv.Pause = [](unsigned long ms) { QThread::msleep(ms); };
    if (!fEnv.WriteText)
        fEnv.WriteText = WriteToSystem;
    if (!fFrameKey.isEmpty())
        fCipher = std::make_unique<TBlowfish_cipher>(fFrameKey);
    FPort.SetSpeed(LinkSpeeds[StartSpeedIndex]);
    ResetReceiveBuffer();
    TryOpenCom();
}

// The timer is stopped before the port closes, so no FrameTimeout runs against a closed port.
// Terminate is raised before waiting, so a disk key task is asked to stop rather than run to its
// end.
TDF_Arhiver::~TDF_Arhiver()
{
    fTimer.Stop();
    ClosePort();
    fDKParams.Terminate.store(true);
    WaitForTasks();
}

// Pos returns to 0, so the next chunk is written over index 0 and must carry the start byte
// itself. The checksum field is pre-set to 0xFF and the end byte is placed at the last index.
void TDF_Arhiver::ResetReceiveBuffer()
{
    fBuf.Count = 0;
    fBuf.Overflow = 0;
    fBuf.Pos = 0;
    fBuf.Frame.fill(0);
    fBuf.Frame[0] = FrameStart;
    std::fill_n(fBuf.Frame.begin() + FrameCrcTail, FrameCrcSize, quint8(0xFF));
    fBuf.Frame[FrameMaxSize - 1] = FrameEnd;
}

// The command is read from fBuf while the frame is still arriving. Until the command bytes come in
// they hold the zeros left by ResetReceiveBuffer, and the default checked overhead applies. 0x0004
// carries a checksum only when its Length is not zero.
int TDF_Arhiver::FrameOverhead() const
{
    const quint16 command = GetU16(fBuf.Frame.data() + FrameCommandOffset);
    switch (command) {
    case 0x0001:
    case 0x0006:
    case 0x0009:
    case 0x000A:
    case 0x0012:
    case 0x00A5:
    case 0x00A6:
    case CmdRepeat:
        return FrameOverheadPlain;
    case 0x0004:
        return GetU16(fBuf.Frame.data() + FrameLengthOffset) == 0 ? FrameOverheadPlain
                                                                   : FrameOverheadChecked;
    default:
        return FrameOverheadChecked;
    }
}

void TDF_Arhiver::StartFrameTimer()
{
    fTimer.Stop();
    fTimer.Start(FrameTimeoutMs);
}

void TDF_Arhiver::PortRxChar(const char *data, qsizetype count)
{
    if (count <= 0)
        return;
    // The whole chunk is refused and the buffer is left as it is. The restarted timer's
    // FrameTimeout later clears the buffer.
    if (fBuf.Count + count > FrameMaxSize) {
        fBuf.Overflow = 1;
        FPort.PurgeInput();
        StartFrameTimer();
        return;
    }
    std::memcpy(fBuf.Frame.data() + fBuf.Pos, data, size_t(count));
    fBuf.Count = quint16(fBuf.Count + count);
    fBuf.Pos += int(count);

    const int overhead = FrameOverhead();
    const int length = GetU16(fBuf.Frame.data() + FrameLengthOffset);
    // Length also reads as zero until its bytes arrive. For example, with an overhead of 9 and a
    // Length of 3, the frame counts as complete once Count reaches 12.
    if (fBuf.Count < overhead || fBuf.Count - overhead < length) {
        StartFrameTimer();
        return;
    }
    // A stale timer of the chunks before would purge the port under the next exchange.
    fTimer.Stop();
    // Handlers work on this copy, because WriteAnswer resets fBuf before the handler has finished
    // reading the frame.
    fAna = fBuf;
    fOut.fill(0);
    // Any complete frame marks the link as connected, even one with an unknown command.
    fIsConnected.store(true);
    Dispatch(GetU16(Ana() + FrameCommandOffset));
}

void TDF_Arhiver::FrameTimeout()
{
    fTimer.Stop();
    ResetReceiveBuffer();
    FPort.PurgeInput();
    FPort.PurgeOutput();
}

// fSentState returns to -1 first. CommandAnswered then reports -1 whenever the handler wrote
// nothing, as for 0x0008 or a repeat with nothing to rebuild.
void TDF_Arhiver::Dispatch(quint16 command)
{
    fSentState = -1;
    switch (command) {
    case 0x0001: Answer_0x8001(); break;
    case 0x0002: Answer_0x8002(); break;
    case 0x0003: Answer_0x8003(); break;
    case 0x0004: Answer_0x8004(); break;
    case 0x0005: Answer_0x8005(); break;
    case 0x0006: Answer_0x8006(); break;
    case 0x0007: Answer_0x8007(); break;
    case 0x0008:
        // No action and no answer; the frame is dropped at once so the next one starts clean.
        ResetReceiveBuffer();
        break;
    case 0x0009: Answer_0x8009(); break;
    case 0x000A: Answer_0x800A(); break;
    case 0x0012: Answer_0x8012(); break;
    case 0x0013: Answer_0x8013(); break;
    case 0x0014: Answer_0x8014(); break;
    case 0x0015: Answer_0x8015(); break;
    case 0x0017: Answer_0x8017(); break;
    case 0x0019: Answer_0x8019(); break;
    case 0x00A5: Answer_0x80A5(); break;
    case 0x00A6: Answer_0x80A6(); break;
    case CmdRepeat: RepeatLastAnswer(); break;
    default:
        // An unknown command is answered with its own code plus AnswerBit, so the printer can tell
        // which frame was refused.
        SetStatusAnswer(command | AnswerBit, st_unknown);
        SendAnswer();
        break;
    }
    Q_EMIT CommandAnswered(command, fSentState);
    NoteStatusChange();
}

// Writes only the header, Length 1, the state and the end byte. The rest of fOut keeps whatever an
// earlier answer left there.
void TDF_Arhiver::SetStatusAnswer(quint16 answerCode, quint8 state)
{
    fOut[0] = FrameStart;
    PutU16(fOut.data() + FrameCommandOffset, answerCode);
    PutU16(fOut.data() + FrameLengthOffset, 1);
    fOut[FramePayloadOffset] = state;
    fOut[FramePayloadOffset + 1] = FrameEnd;
}

// The data is copied after the state byte and enciphered in place. Adler-32 then covers crcOffset
// - 1 bytes from the command field, so it is taken over the enciphered bytes. The return value
// counts every byte through the end byte.
int TDF_Arhiver::BuildDataAnswer(quint16 answerCode, quint8 state, const quint8 *data, int dataSize)
{
    constexpr int dataOffset = FramePayloadOffset + 1;
    fOut[0] = FrameStart;
    PutU16(fOut.data() + FrameCommandOffset, answerCode);
    PutU16(fOut.data() + FrameLengthOffset, quint16(dataSize + 1));
    fOut[FramePayloadOffset] = state;
    std::memcpy(fOut.data() + dataOffset, data, size_t(dataSize));
    fCipher->Execute(blf_encode, fOut.data() + dataOffset, dataSize);
    const int crcOffset = dataOffset + dataSize;
    PutU32(fOut.data() + crcOffset, Adler32(fOut.data() + FrameCommandOffset, crcOffset - 1));
    fOut[crcOffset + FrameCrcSize] = FrameEnd;
    return crcOffset + FrameCrcSize + 1;
}

int TDF_Arhiver::RebuildKeyAndDigestAnswer(quint16 answerCode, const TthrParams &task, const TEncodedKey &key,
                                           std::span<const quint8> digest)
{
    // The acquire load makes the key and digest that the task wrote before publishing ResultDone
    // visible here.
    const int result = task.Result.load(std::memory_order_acquire);
    if (result == ResultDone) {
        quint8 data[KeyAndDigestData] = {};
        std::copy(key.begin(), key.end(), data);
        std::copy(digest.begin(), digest.end(), data + EncodedKeySize);
        return BuildDataAnswer(answerCode, st_ok, data, KeyAndDigestData);
    }
    SetStatusAnswer(answerCode, result == ResultRunning ? st_wait : st_error);
    return StatusAnswerSize;
}

void TDF_Arhiver::SendAnswer(int size)
{
    // The whole buffer is stored, so RepeatLastAnswer can read the answer code from it later.
    fLastCmd = fOut;
    WriteAnswer(fOut.data(), size);
}

// The receive buffer and both port directions are cleared before writing, so bytes left from the
// handled frame cannot start the next frame.
void TDF_Arhiver::WriteAnswer(const quint8 *bytes, int size)
{
    ResetReceiveBuffer();
    FPort.PurgeInput();
    FPort.PurgeOutput();
    FPort.Write(bytes, size);
    fSentState = bytes[FramePayloadOffset];
}

// 0x8001 and 0x8012 are resent byte for byte. Task answers are rebuilt into fOut from the task
// record's current state. WriteAnswer does not touch fLastCmd, so repeated polls keep rebuilding
// and can see a task finish. Any other answer sends nothing and only drops the frame.
void TDF_Arhiver::RepeatLastAnswer()
{
    int size = 0;
    const quint8 *bytes = fOut.data();
    switch (GetU16(fLastCmd.data() + FrameCommandOffset)) {
    case 0x8001:
        bytes = fLastCmd.data();
        size = TimeAnswerSize;
        break;
    case 0x8012:
        bytes = fLastCmd.data();
        size = StatusAnswerSize;
        break;
    case 0x8002: size = Rebuild_0x8002(); break;
    case 0x8005: size = Rebuild_0x8005(); break;
    case 0x8007: size = Rebuild_0x8007(); break;
    case 0x8009: size = Rebuild_0x8009(); break;
    case 0x8015: size = Rebuild_0x8015(); break;
    default: break;
    }
    if (size > 0)
        WriteAnswer(bytes, size);
    else
        ResetReceiveBuffer();
}

bool TDF_Arhiver::ChecksumMatches(int length, int crcOffset) const
{
    return Adler32(Ana() + FrameCommandOffset, length) == GetU32(Ana() + crcOffset);
}

// Deciphers in place in fAna, starting at the state/payload offset.
void TDF_Arhiver::DecipherPayload(int length)
{
    fCipher->Execute(blf_decode, Ana() + FramePayloadOffset, length);
}

// Only remembers the index; the port speed changes on 0x00A6. An index past the end of LinkSpeeds
// answers st_invalid and leaves fBaudRate unchanged.
void TDF_Arhiver::Answer_0x80A5()
{
    const quint8 index = Ana()[FramePayloadOffset];
    quint8 state = st_invalid;
    if (index < LinkSpeeds.size()) {
        fBaudRate = index;
        state = st_ok;
    }
    SetStatusAnswer(0x80A5, state);
    // The index echoes after the state, although Length says 1.
    fOut[FramePayloadOffset + 1] = index;
    fOut[FramePayloadOffset + 2] = FrameEnd;
    SendAnswer(SpeedAnswerSize);
}

// SendAnswer is not used here because the write has to come after the speed change and the pause.
// fLastCmd is stored by hand instead.
void TDF_Arhiver::Answer_0x80A6()
{
    SetStatusAnswer(0x80A6, st_ok);
    fLastCmd = fOut;
    SetBaudRate(fBaudRate);
    fEnv.Pause(SpeedSettleMs);
    WriteAnswer(fOut.data(), StatusAnswerSize);
}

void TDF_Arhiver::NoteStatusChange()
{
    // The tray only needs to hear when something its icon shows has changed, not on every frame.
    const bool open = fPortOpen.load();
    const bool connected = fIsConnected.load();
    const bool report = fIsReport.load();
    if (open == fShownOpen && connected == fShownConnected && report == fShownReport)
        return;
    fShownOpen = open;
    fShownConnected = connected;
    fShownReport = report;
    Q_EMIT OnDeviceChange();
}

bool TDF_Arhiver::TaskRunning(const TthrParams &record) const
{
    return record.Result.load(std::memory_order_acquire) == ResultRunning;
}

// Task numbers run from 1 to fTasks.size(); slot is task - 1.
void TDF_Arhiver::StartTask(int task, TthrParams &record)
{
    auto &slot = fTasks[size_t(task - 1)];
    slot.reset();   // waits for the previous task on this record
    slot = std::make_unique<TThreadFunc>(task, &record, fParams, fFrameKey, fEnv.FreeSpace);
    slot->start();
}

void TDF_Arhiver::WaitTask(int task)
{
    // An empty slot means no task was started, so there is nothing to wait for.
    if (auto &slot = fTasks[size_t(task - 1)])
        slot->wait();
}

void TDF_Arhiver::WaitForTasks()
{
    for (auto &slot : fTasks)
        if (slot)
            slot->wait();
}
