/*
 * Runs the Blowfish key schedule and the ECB rounds in place on the caller's buffer. SetKey fills
 * P and S from the fixed initial tables mixed with the key, in the word order fIntEndian holds at
 * that moment. Execute picks one of four template instantiations, fixing word order and direction
 * at compile time. A short tail is enciphered as a blank-padded block.
 */
#include "shared/TBlowfish_cipher_class.h"

#include <cstring>

#include <QtEndian>

#include "shared/Blowfish_tables.h"

namespace {

constexpr qsizetype BlockSize = 8;
constexpr qsizetype WordSize = 4;
constexpr qsizetype PWords = BlowfishRounds + 2;
constexpr char Blank = ' ';

// The memcpy into S and the P loop rely on these tables matching the key arrays in size exactly.
static_assert(sizeof(TBlowfish_key::P) == sizeof(BlowfishInitP));
static_assert(sizeof(TBlowfish_key::S) == sizeof(BlowfishInitS));

// Word order of a block or key: the firmware's (little-endian words) or the published one.
template <TIntEndian Order>
quint32 LoadWord(const uchar *p)
{
    // big_endian reads little-endian words, the printer's order; little_endian reads big-endian
    // words, as the published cipher does.
    if constexpr (Order == big_endian)
        return qFromLittleEndian<quint32>(p);
    else
        return qFromBigEndian<quint32>(p);
}

template <TIntEndian Order>
void StoreWord(quint32 value, uchar *p)
{
    if constexpr (Order == big_endian)
        qToLittleEndian(value, p);
    else
        qToBigEndian(value, p);
}

quint32 LoadKeyWord(TIntEndian order, const uchar *p)
{
    return order == big_endian ? LoadWord<big_endian>(p) : LoadWord<little_endian>(p);
}

inline quint32 F(const TBlowfish_key &k, quint32 x)
{
    return ((k.S[0][x >> 24] + k.S[1][(x >> 16) & 0xFF]) ^ k.S[2][(x >> 8) & 0xFF])
           + k.S[3][x & 0xFF];
}

// The sixteen rounds with the swaps folded away; p is P for enciphering and P reversed for
// deciphering. On return l and r hold the output block's left and right words.
template <bool Decode>
inline void Rounds(const TBlowfish_key &k, quint32 &l, quint32 &r)
{
    const auto p = [&k](int i) { return Decode ? k.P[PWords - 1 - i] : k.P[i]; };
    quint32 a = l ^ p(0);
    quint32 b = r;
#pragma GCC unroll 8
    // Each pass does two rounds with the halves' roles alternating, so no swap is needed. P words
    // 1 to BlowfishRounds are used in order, and the last P word goes into the left output.
    for (int i = 1; i < BlowfishRounds; i += 2) {
        b ^= F(k, a) ^ p(i);
        a ^= F(k, b) ^ p(i + 1);
    }
    l = b ^ p(PWords - 1);
    r = a;
}

template <bool Decode, TIntEndian Order>
void RunBlocks(const TBlowfish_key &k, uchar *data, qsizetype length)
{
    uchar *const wholeEnd = data + (length - length % BlockSize);
    for (uchar *block = data; block != wholeEnd; block += BlockSize) {
        quint32 l = LoadWord<Order>(block);
        quint32 r = LoadWord<Order>(block + WordSize);
        Rounds<Decode>(k, l, r);
        StoreWord<Order>(l, block);
        StoreWord<Order>(r, block + WordSize);
    }
    // Example: 13 bytes give one whole block and a 5-byte tail. The tail is enciphered with 3
    // blanks after it, and those 3 output bytes are dropped.
    const qsizetype tail = length % BlockSize;
    if (tail == 0)
        return;
    // The printer pads a short last block with blanks and keeps only the bytes it sent.
    uchar last[BlockSize];
    std::memset(last, Blank, BlockSize);
    std::memcpy(last, wholeEnd, size_t(tail));
    quint32 l = LoadWord<Order>(last);
    quint32 r = LoadWord<Order>(last + WordSize);
    Rounds<Decode>(k, l, r);
    StoreWord<Order>(l, last);
    StoreWord<Order>(r, last + WordSize);
    std::memcpy(wholeEnd, last, size_t(tail));
}

} // namespace

TBlowfish_cipher::TBlowfish_cipher(QByteArrayView key)
{
    // The order is set before SetKey because the key's words are loaded in it.
    fIntEndian = big_endian;
    SetKey(key);
}

void TBlowfish_cipher::SetKey(QByteArrayView key)
{
    // An empty key would leave nothing to cycle over; it counts as one block of blanks.
    QByteArray padded = key.toByteArray();
    // A 10-byte key gets 6 blanks, reaching 16 bytes; an empty key gets 8 blanks.
    if (padded.isEmpty() || padded.size() % BlockSize != 0)
        padded.append(BlockSize - padded.size() % BlockSize, Blank);
    const auto *bytes = reinterpret_cast<const uchar *>(padded.constData());

    std::memcpy(fKey.S, BlowfishInitS, sizeof fKey.S);
    qsizetype pos = 0;
    // The key's words are XORed into the P words in turn, wrapping back to the first word after
    // the last.
    for (qsizetype i = 0; i < PWords; ++i) {
        fKey.P[i] = BlowfishInitP[i] ^ LoadKeyWord(fIntEndian, bytes + pos);
        pos += WordSize;
        if (pos + WordSize > padded.size())
            pos = 0;
    }

    // A zero block is enciphered repeatedly, each result feeding the next and replacing two
    // entries: first all of P, then every S box. Later encipherings therefore already use the
    // entries written so far.
    quint32 l = 0;
    quint32 r = 0;
    for (qsizetype i = 0; i < PWords; i += 2) {
        Rounds<false>(fKey, l, r);
        fKey.P[i] = l;
        fKey.P[i + 1] = r;
    }
    for (auto &box : fKey.S) {
        for (qsizetype i = 0; i < BlowfishBoxSize; i += 2) {
            Rounds<false>(fKey, l, r);
            box[i] = l;
            box[i + 1] = r;
        }
    }
}

void TBlowfish_cipher::Execute(TBlowfish_action action, void *buffer, qsizetype length) const
{
    // A null buffer or a non-positive length leaves everything unchanged.
    if (buffer == nullptr || length <= 0)
        return;
    auto *data = static_cast<uchar *>(buffer);
    const bool decode = action == blf_decode;
    if (fIntEndian == big_endian) {
        decode ? RunBlocks<true, big_endian>(fKey, data, length)
               : RunBlocks<false, big_endian>(fKey, data, length);
    } else {
        decode ? RunBlocks<true, little_endian>(fKey, data, length)
               : RunBlocks<false, little_endian>(fKey, data, length);
    }
}
