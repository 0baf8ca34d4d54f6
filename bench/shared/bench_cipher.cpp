/*
 * Times TBlowfish_cipher's Execute, encoding and decoding, against OpenSSL's Blowfish in ECB mode
 * with the same key, each one working in place on a 1 MiB buffer on every iteration.
 */
#include <benchmark/benchmark.h>

#include <QByteArray>

#include <openssl/blowfish.h>

#include "shared/TBlowfish_cipher_class.h"

namespace {

constexpr qsizetype BufferBytes = 1024 * 1024;
// The buffer's 1 MiB is a whole number of 8-byte blocks, so the ECB loop leaves no tail.
constexpr qsizetype Block = 8;
const char Key[] = "Q7m!x2Lr9#Tb4zWe";

void BM_Execute(benchmark::State &state)
{
    const TBlowfish_cipher cipher(Key);
    QByteArray buffer(BufferBytes, 'a');
    for (auto _ : state) {
        cipher.Execute(blf_encode, buffer.data(), buffer.size());
        // These keep the compiler from dropping the in-place work, since the buffer then counts as
        // read and written.
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * BufferBytes);
}
BENCHMARK(BM_Execute);

void BM_ExecuteDecode(benchmark::State &state)
{
    const TBlowfish_cipher cipher(Key);
    QByteArray buffer(BufferBytes, 'a');
    for (auto _ : state) {
        // Decoding bytes that were never encoded still measures speed; their contents do not
        // matter here.
        cipher.Execute(blf_decode, buffer.data(), buffer.size());
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * BufferBytes);
}
BENCHMARK(BM_ExecuteDecode);

void BM_OpenSslEcb(benchmark::State &state)
{
    BF_KEY key;
    // sizeof Key - 1 leaves out the string's terminating NUL, so OpenSSL gets the same key
    // characters as TBlowfish_cipher.
    BF_set_key(&key, int(sizeof Key - 1), reinterpret_cast<const uchar *>(Key));
    QByteArray buffer(BufferBytes, 'a');
    for (auto _ : state) {
        auto *p = reinterpret_cast<uchar *>(buffer.data());
        for (qsizetype i = 0; i < BufferBytes; i += Block)
            BF_ecb_encrypt(p + i, p + i, &key, BF_ENCRYPT);
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * BufferBytes);
}
BENCHMARK(BM_OpenSslEcb);

} // namespace
