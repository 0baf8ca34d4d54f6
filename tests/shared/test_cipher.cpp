/*
 * Tests TBlowfish_cipher in two word orders. Switched to little-endian by PublishedOrder, it must
 * give the published ECB vectors and agree with OpenSSL's BF_ecb_encrypt for keys of 0 to 80
 * bytes. Its default big-endian order must equal that cipher run on key and data whose four-byte
 * words are reversed. Further cases fix three rules: short keys are padded with blanks and not
 * zero bytes, a tail shorter than a block is handled in a set way, and Execute writes only within
 * the length it is given. Cipher runs Execute on a copy and returns it, leaving its argument
 * unchanged.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>

#include <QByteArray>

#ifndef Q_OS_WIN
#include <openssl/blowfish.h>
#endif

#include "shared/TBlowfish_cipher_class.h"

namespace {

constexpr qsizetype Block = 8;

// Reverses each whole four-byte word; a trailing part shorter than four stays. For example, bytes
// 01 02 03 04 05 become 04 03 02 01 05.
QByteArray Reversed4(QByteArray bytes)
{
    for (qsizetype i = 0; i + 4 <= bytes.size(); i += 4)
        std::reverse(bytes.begin() + i, bytes.begin() + i + 4);
    return bytes;
}

QByteArray RandomBytes(qsizetype n, unsigned seed)
{
    std::mt19937 gen(seed);
    std::uniform_int_distribution<int> byte(0, 255);
    QByteArray out(n, Qt::Uninitialized);
    for (auto &c : out)
        c = char(byte(gen));
    return out;
}

TBlowfish_cipher PublishedOrder(QByteArrayView key)
{
    // SetKey follows SetIntEndian, so the key is set again once the order is little-endian, the
    // same sequence WholeBlocksRoundTripInBothOrders uses.
    TBlowfish_cipher cipher(key);
    cipher.SetIntEndian(little_endian);
    cipher.SetKey(key);
    return cipher;
}

QByteArray Cipher(const TBlowfish_cipher &cipher, TBlowfish_action action, QByteArray data)
{
    // Execute is called on a const cipher and works in place on the by-value copy, so one cipher
    // can encode and then decode.
    cipher.Execute(action, data.data(), data.size());
    return data;
}

#ifndef Q_OS_WIN
// Whole blocks through OpenSSL, the key padded with blanks as the printer does.
QByteArray OpenSslEncode(QByteArray key, QByteArray data)
{
    // Pads with blanks up to a multiple of eight, and an empty key to eight blanks. A 10-byte key
    // becomes 16, an empty one becomes 8, and a 16-byte key stays 16.
    while (key.isEmpty() || key.size() % Block != 0)
        key.append(' ');
    BF_KEY bf;
    BF_set_key(&bf, int(key.size()), reinterpret_cast<const uchar *>(key.constData()));
    auto *p = reinterpret_cast<uchar *>(data.data());
    // Only whole blocks are enciphered and a partial tail is left plain; the comparing test passes
    // 64 whole blocks, so no tail arises.
    for (qsizetype i = 0; i + Block <= data.size(); i += Block)
        BF_ecb_encrypt(p + i, p + i, &bf, BF_ENCRYPT);
    return data;
}
#endif

struct VectorCase { const char *key, *plain, *cipher; };
void PrintTo(const VectorCase &c, std::ostream *os) { *os << c.key << '/' << c.plain; }

class BlowfishVectors : public ::testing::TestWithParam<VectorCase> {};

// Eric Young's published Blowfish ECB test vectors.
TEST_P(BlowfishVectors, LittleEndianModeGivesPublishedResult)
{
    const QByteArray key = QByteArray::fromHex(GetParam().key);
    const QByteArray plain = QByteArray::fromHex(GetParam().plain);
    const QByteArray expected = QByteArray::fromHex(GetParam().cipher);
    const TBlowfish_cipher cipher = PublishedOrder(key);

    EXPECT_EQ(Cipher(cipher, blf_encode, plain).toHex(), expected.toHex());
    // Decoding the expected cipher text must give back the plain text, so both directions are
    // checked against each vector.
    EXPECT_EQ(Cipher(cipher, blf_decode, expected).toHex(), plain.toHex());
}

INSTANTIATE_TEST_SUITE_P(
    Published, BlowfishVectors,
    ::testing::Values(VectorCase{"0000000000000000", "0000000000000000", "4EF997456198DD78"},
                      VectorCase{"FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "51866FD5B85ECB8A"},
                      VectorCase{"3000000000000000", "1000000000000001", "7D856F9A613063F2"},
                      VectorCase{"1111111111111111", "1111111111111111", "2466DD878B963C9D"},
                      VectorCase{"0123456789ABCDEF", "1111111111111111", "61F9C3802281B096"},
                      VectorCase{"1111111111111111", "0123456789ABCDEF", "7D0CC630AFDA1EC7"},
                      VectorCase{"FEDCBA9876543210", "0123456789ABCDEF", "0ACEAB0FC6A0A28D"},
                      VectorCase{"7CA110454A1A6E57", "01A1D6D039776742", "59C68245EB05282B"},
                      VectorCase{"0131D9619DC1376E", "5CD54CA83DEF57DA", "B1B8CC0B250F09A0"}));

TEST(BlowfishCipher, MatchesOpenSslForKeysOfEveryLength)
{
#ifdef Q_OS_WIN
    GTEST_SKIP() << "Debian builds no OpenSSL for Windows; the Linux run compares with it";
#else
    const QByteArray data = RandomBytes(64 * Block, 1);
    // Every key length from 0 to 80 gets its own seed; ASSERT stops at the first length that
    // differs and prints it.
    for (qsizetype keyLength = 0; keyLength <= 80; ++keyLength) {
        const QByteArray key = RandomBytes(keyLength, unsigned(100 + keyLength));
        const TBlowfish_cipher cipher = PublishedOrder(key);
        const QByteArray ours = Cipher(cipher, blf_encode, data);
        ASSERT_EQ(ours, OpenSslEncode(key, data)) << "key length " << keyLength;
        ASSERT_EQ(Cipher(cipher, blf_decode, ours), data) << "key length " << keyLength;
    }
#endif
}

TEST(BlowfishCipher, BigEndianIsPublishedCipherOnReversedWords)
{
    const QByteArray key = "Kl2c#9qZ!pX0aBcD";
    const QByteArray data = RandomBytes(32 * Block, 2);
    const TBlowfish_cipher firmware(key);
    ASSERT_EQ(firmware.IntEndian(), big_endian);
    const TBlowfish_cipher published = PublishedOrder(Reversed4(key));

    // The expected text comes from reversing the words of data and key, enciphering little-endian,
    // then reversing the output's words back.
    const QByteArray expected = Reversed4(Cipher(published, blf_encode, Reversed4(data)));
    EXPECT_EQ(Cipher(firmware, blf_encode, data), expected);
    EXPECT_EQ(Cipher(firmware, blf_decode, expected), data);
}

TEST(BlowfishCipher, ShortKeyIsPaddedWithBlanks)
{
    const QByteArray data = RandomBytes(4 * Block, 3);
    const TBlowfish_cipher tenChars("0123456789");
    const TBlowfish_cipher padded("0123456789      ");
    EXPECT_EQ(Cipher(tenChars, blf_encode, data), Cipher(padded, blf_encode, data));
    // The explicit length keeps the six NUL bytes. Zero padding must give a different result from
    // the 10-character key, which shows the padding is blanks in particular.
    const TBlowfish_cipher zeroPadded(QByteArray("0123456789\0\0\0\0\0\0", 16));
    EXPECT_NE(Cipher(tenChars, blf_encode, data), Cipher(zeroPadded, blf_encode, data));
}

TEST(BlowfishCipher, WholeBlocksRoundTripInBothOrders)
{
    for (const TIntEndian order : {big_endian, little_endian}) {
        // The empty key at construction is replaced by SetKey after the order is set.
        TBlowfish_cipher cipher("");
        cipher.SetIntEndian(order);
        cipher.SetKey("ABCDEFGHIJKLMNOP");
        const QByteArray data = RandomBytes(Block, 4);
        const QByteArray coded = Cipher(cipher, blf_encode, data);
        // The coded block must differ from the input, so a cipher that leaves data unchanged
        // cannot pass on the round trip alone.
        EXPECT_NE(coded, data);
        EXPECT_EQ(Cipher(cipher, blf_decode, coded), data);
    }
}

TEST(BlowfishCipher, ShortTailIsBlankPaddedAndCutBack)
{
    const TBlowfish_cipher cipher("ABCDEFGHIJKLMNOP");
    const QByteArray data = "12345678abc";

    const QByteArray coded = Cipher(cipher, blf_encode, data);
    ASSERT_EQ(coded.size(), 11);
    EXPECT_EQ(coded.left(Block), Cipher(cipher, blf_encode, data.left(Block)));
    // Of 11 bytes, the first block is enciphered on its own. The three-byte tail comes out as the
    // first three bytes of "abc" plus five blanks enciphered, and the other five bytes of that
    // block are dropped.
    EXPECT_EQ(coded.mid(Block), Cipher(cipher, blf_encode, QByteArray("abc     ")).left(3));

    const QByteArray back = Cipher(cipher, blf_decode, coded);
    EXPECT_EQ(back.left(Block), data.left(Block));
    // Decoding restores the whole first block but not the tail, because the five enciphered bytes
    // cut from its block are no longer there.
    EXPECT_NE(back.mid(Block), data.mid(Block));
}

TEST(BlowfishCipher, NeverTouchesBytesOutsideTheBuffer)
{
    constexpr qsizetype Guard = 16;
    const TBlowfish_cipher cipher("ABCDEFGHIJKLMNOP");
    for (qsizetype length = 0; length <= 3 * Block + 1; ++length) {
        for (const TBlowfish_action action : {blf_encode, blf_decode}) {
            // Sixteen 0x5A guard bytes on each side of every length from 0 to 25, covering empty,
            // partial and whole blocks in both directions.
            QByteArray area(Guard + length + Guard, '\x5A');
            cipher.Execute(action, area.data() + Guard, length);
            EXPECT_EQ(area.left(Guard), QByteArray(Guard, '\x5A')) << length;
            EXPECT_EQ(area.right(Guard), QByteArray(Guard, '\x5A')) << length;
        }
    }
    // A null buffer with zero length must return without touching memory; the test only needs the
    // call to come back.
    cipher.Execute(blf_encode, nullptr, 0);
}

} // namespace
