/*
 * Times this program's Adler32 against zlib's adler32_z over the same 1 MiB of pseudo-random
 * bytes, with each benchmark reporting its throughput in bytes per second.
 */
#include <benchmark/benchmark.h>

#include <random>

#include <QByteArray>

#include <zlib.h>

#include "shared/Checksum.h"

namespace {

constexpr qsizetype BufferBytes = 1024 * 1024;

QByteArray RandomBuffer()
{
    // Fixed seed 7 gives both benchmarks the same bytes on every run.
    std::mt19937 gen(7);
    QByteArray out(BufferBytes, Qt::Uninitialized);
    for (auto &c : out)
        c = char(gen());
    return out;
}

void BM_Adler32(benchmark::State &state)
{
    const QByteArray buffer = RandomBuffer();
    for (auto _ : state)
        benchmark::DoNotOptimize(Adler32(buffer.constData(), buffer.size()));
    state.SetBytesProcessed(state.iterations() * BufferBytes);
}
BENCHMARK(BM_Adler32);

void BM_ZlibAdler32(benchmark::State &state)
{
    const QByteArray buffer = RandomBuffer();
    // Starting value 1 is Adler-32's initial value, so zlib also computes a fresh checksum over
    // the whole buffer.
    for (auto _ : state)
        benchmark::DoNotOptimize(
            adler32_z(1, reinterpret_cast<const Bytef *>(buffer.constData()), size_t(buffer.size())));
    state.SetBytesProcessed(state.iterations() * BufferBytes);
}
BENCHMARK(BM_ZlibAdler32);

} // namespace
