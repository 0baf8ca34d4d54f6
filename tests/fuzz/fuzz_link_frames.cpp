// Well-formed frames (right checksum, enciphered payload) around fuzzed fields. Each step takes an
// operation byte, a mode byte and patches laid over a valid payload of that command, so every
// handler's checks are reached from a state a real printer could bring about.
#include <array>

#include "archiver/link/LinkTypes.h"
#include "FuzzSupport.h"
#include "LinkHarness.h"
#include "tervio-sim/PrinterFrames.h"

namespace {

// Frame seals a patched template. Plain frames a payload without a checksum. Text seals padded or
// raw text. Unknown seals an arbitrary command. Tick expires the timer. Raw feeds unframed bytes.
// Space changes the free disk space.
enum class TOp { Frame, Plain, Text, Unknown, Tick, Raw, Space };

struct TStep
{
    TOp Op;
    quint16 Command;
};

// A step's first byte picks an entry modulo the 23 entries; since 256 = 23 * 11 + 3, the first
// three entries get 12 chances in 256 and the others 11.
constexpr std::array Steps{
    TStep{TOp::Plain, 0x0001}, TStep{TOp::Frame, 0x0002}, TStep{TOp::Frame, 0x0003},
    TStep{TOp::Text, 0x0004},  TStep{TOp::Frame, 0x0005}, TStep{TOp::Plain, 0x0006},
    TStep{TOp::Frame, 0x0007}, TStep{TOp::Frame, 0x0008}, TStep{TOp::Plain, 0x0009},
    TStep{TOp::Plain, 0x000A}, TStep{TOp::Plain, 0x0012}, TStep{TOp::Frame, 0x0013},
    TStep{TOp::Text, 0x0014},  TStep{TOp::Frame, 0x0015}, TStep{TOp::Frame, 0x0017},
    TStep{TOp::Frame, 0x0019}, TStep{TOp::Plain, 0x00A5}, TStep{TOp::Plain, 0x00A6},
    TStep{TOp::Plain, 0x7FFF}, TStep{TOp::Unknown, 0},    TStep{TOp::Tick, 0},
    TStep{TOp::Raw, 0},        TStep{TOp::Space, 0},
};

// The mode byte packs a patch count of 0 to 7 in its low three bits, and above those the flags for
// a bad checksum, skipping the wait, a split feed, a resized payload or raw text, and short free
// space.
constexpr quint8 PatchCountMask = 0x07;
constexpr quint8 BadCrcBit = 0x08;
constexpr quint8 NoWaitBit = 0x10;
constexpr quint8 SplitBit = 0x20;
constexpr quint8 LengthBit = 0x40;
constexpr quint8 ShortSpaceBit = 0x80;
constexpr qint64 NoSpace = 999'999;
constexpr qint64 PlentyOfSpace = qint64(1) << 40;

const QByteArray Key24("printer-key-0123456789AB");
const QString Printer = QString::fromLatin1(FuzzPrinter);
const QByteArray Day = TervioLink::DateField(2012, 3, 5);
constexpr int Disk = 7;
constexpr int Report = 12;
constexpr quint32 CopyLength = 64;
constexpr int UnusedPayload = 8;

// A payload of the command that a healthy printer would send for medium 7, report 12.
QByteArray Template(quint16 command)
{
    using namespace TervioLink;
    switch (command) {
    case 0x0002: return OpenMediumPayload(Printer, Disk, true);
    case 0x0003: return OpenReportPayload(Printer, Disk, Report, Day, CopyLength, 0);
    case 0x0005: return CloseReportPayload(Key24, Printer, Disk, Report, Day, CopyLength);
    case 0x0007: return StoredDigestPayload(Printer, Disk, Report, Day);
    case 0x0008: return QByteArray(UnusedPayload, '\0');
    case 0x0013: return LabelPayload(Printer, Disk, "etykieta_007.txt");
    case 0x0015: return Key24 + LabelPayload(Printer, Disk, "etykieta_007.txt");
    case 0x0017: return KeyRangePayload(Printer, Disk, 1, Day, Report, Day);
    case 0x0019: return StoreKeyPayload(Key24, Printer, Disk);
    default: return {};
    }
}

// Each patch uses two bytes: an offset taken modulo the payload size, and the value written there.
// For example, offset 200 on a 64-byte payload lands at 8. On an empty payload the bytes are still
// consumed, so later steps read the same input.
QByteArray Patched(QByteArray payload, TFuzzInput &input, int patches)
{
    for (int i = 0; i < patches; ++i) {
        const quint8 offset = input.U8();
        const quint8 value = input.U8();
        if (!payload.isEmpty())
            payload[offset % payload.size()] = char(value);
    }
    return payload;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static TLinkHarness harness;
    TFuzzInput input(data, size);
    harness.Begin();
    while (!input.Empty()) {
        const TStep step = Steps[input.U8() % Steps.size()];
        const quint8 mode = input.U8();
        // The checksum is spoiled only when no patches are asked for, so patched fields always
        // arrive in a frame whose checksum passes.
        const bool badCrc = (mode & BadCrcBit) && (mode & PatchCountMask) == 0;
        QByteArray frame;
        switch (step.Op) {
        case TOp::Frame: {
            QByteArray payload = Patched(Template(step.Command), input, mode & PatchCountMask);
            // The new length is a byte modulo size + 1 + CipherBlock, so it ranges from empty to a
            // block past the template's end, giving truncated, whole-block and partial-tail
            // payloads.
            if (mode & LengthBit)
                payload.resize(input.U8() % (payload.size() + 1 + CipherBlock));
            frame = harness.Sealed(step.Command, payload, badCrc);
            break;
        }
        case TOp::Plain:
            // These four commands carry one control byte; the other plain commands are sent with
            // an empty payload.
            if (step.Command == 0x0006 || step.Command == 0x000A || step.Command == 0x0012 ||
                step.Command == 0x00A5) {
                const quint8 control = input.U8();
                // Mostly the real control bytes, so keep and discard are both reached.
                const quint8 value = control < 0x80 ? ctl_keep : control < 0xC0 ? ctl_discard : control;
                frame = harness.Frame(step.Command, QByteArray(1, char(value)), false);
            } else {
                frame = harness.Frame(step.Command, {}, false);
            }
            break;
        case TOp::Text: {
            // Taking the value modulo FrameMaxPayload + 1 keeps the length within the frame limit,
            // with zero included.
            const int length = input.U16() % (FrameMaxPayload + 1);
            QByteArray text = input.Bytes(size_t(length));
            // Without LengthBit the text is padded through PaddedText; with it, the raw length is
            // kept.
            if (!(mode & LengthBit))
                text = TervioLink::PaddedText(text);
            // An empty text cannot be sealed into a block, so it is sent as an empty frame with no
            // checksum.
            frame = text.isEmpty() ? harness.Frame(step.Command, {}, false)
                                   : harness.Sealed(step.Command, text, badCrc);
            break;
        }
        case TOp::Unknown: {
            const quint16 command = input.U16();
            frame = harness.Sealed(command, Patched(QByteArray(8, '\0'), input, mode & PatchCountMask), badCrc);
            break;
        }
        // Tick and Space feed no frame, so they skip the wait, the feed and the timer tick below.
        case TOp::Tick:
            harness.Tick();
            continue;
        case TOp::Raw:
            // Up to 255 bytes are fed exactly as read, with no framing.
            frame = input.Bytes(input.U8());
            break;
        case TOp::Space:
            harness.SetFreeSpace((mode & ShortSpaceBit) ? NoSpace : PlentyOfSpace);
            continue;
        }
        // Waiting first lets the tasks of the previous frame end; NoWaitBit leaves them running,
        // so a frame can arrive while they work.
        if (!(mode & NoWaitBit))
            harness.Arch().WaitForTasks();
        if ((mode & SplitBit) && frame.size() > 1) {
            // The cut lies in 1 to size - 1, so both parts are non-empty. For example, a 20-byte
            // frame and a byte of 40 cut at 1 + 40 % 19 = 3.
            const qsizetype cut = 1 + input.U8() % (frame.size() - 1);
            harness.Feed(frame.left(cut));
            harness.Feed(frame.mid(cut));
        } else {
            harness.Feed(frame);
        }
        // A frame the engine did not take as complete would swallow the next one; the real timer
        // clears it after 200 ms, long before a printer sends again.
        harness.Tick();
    }
    // The number of frames handled goes to the fuzz support counter.
    FuzzSupport::Count("frames", harness.End());
    return 0;
}
