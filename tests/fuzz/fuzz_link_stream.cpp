// The archiver fed an arbitrary byte stream in arbitrary chunks, with frame timeouts between some
// of them. The first four bytes seed the chunking, so a mutation of the stream keeps its cuts.
#include "FuzzSupport.h"
#include "LinkHarness.h"

namespace {

constexpr quint32 TickOneIn = 16;
constexpr quint32 LargeChunkOneIn = 4;
constexpr quint32 SmallChunkMax = 16;
constexpr quint32 LargeChunkMax = 2200;

// A small linear congruential generator: the same cuts on every platform.
quint32 NextCut(quint32 &state)
{
    state = state * 1664525u + 1013904223u;
    return state >> 8;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static TLinkHarness harness;
    TFuzzInput input(data, size);
    quint32 state = quint32(input.U16()) | (quint32(input.U16()) << 16);
    const QByteArray stream = input.Rest();

    harness.Begin();
    qsizetype pos = 0;
    while (pos < stream.size()) {
        const quint32 cut = NextCut(state);
        if (cut % TickOneIn == 0)
            harness.Tick();
        const quint32 max = (cut / TickOneIn) % LargeChunkOneIn == 0 ? LargeChunkMax : SmallChunkMax;
        const qsizetype length = qMin<qsizetype>(1 + (cut >> 4) % max, stream.size() - pos);
        harness.Feed(stream.mid(pos, length));
        pos += length;
        // Tasks end before the next chunk, so an input replays the same way.
        harness.Arch().WaitForTasks();
    }
    harness.Tick();
    FuzzSupport::Count("frames", harness.End());
    return 0;
}
