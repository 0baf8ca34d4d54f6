/*
 * Checks Adler32 against fixed sums, against zlib's adler32_z on random and all-0xFF buffers of
 * lengths around 16 and 5552 and up to one MiB, and on edge inputs. The edge inputs are a range
 * inside a larger buffer, a null pointer and a negative length.
 */
#include <gtest/gtest.h>

#include <random>

#include <QByteArray>

#include <zlib.h>

#include "shared/Checksum.h"

namespace {

constexpr qsizetype MiB = 1024 * 1024;

quint32 Zlib(const QByteArray &bytes)
{
    // adler32_z with a null buffer returns zlib's initial value, which then seeds the sum over the
    // bytes, giving the reference result.
    return quint32(adler32_z(adler32_z(0, nullptr, 0), reinterpret_cast<const Bytef *>(bytes.constData()),
                             size_t(bytes.size())));
}

struct KnownCase { const char *text; quint32 sum; };
void PrintTo(const KnownCase &c, std::ostream *os) { *os << '"' << c.text << '"'; }
class Adler32Known : public ::testing::TestWithParam<KnownCase> {};

TEST_P(Adler32Known, MatchesRfc1950) // values as computed by zlib's adler32
{
    const QByteArray bytes(GetParam().text);
    EXPECT_EQ(Adler32(bytes.constData(), bytes.size()), GetParam().sum);
}

INSTANTIATE_TEST_SUITE_P(Known, Adler32Known,
                         ::testing::Values(KnownCase{"", 0x00000001}, KnownCase{"abc", 0x024D0127},
                                           KnownCase{"Wikipedia", 0x11E60398}));

class Adler32Lengths : public ::testing::TestWithParam<qsizetype> {};

TEST_P(Adler32Lengths, MatchesZlibOnRandomAndAllOnesBytes)
{
    const qsizetype length = GetParam();
    // Seeded by the length, so each case is repeatable but fills its buffer differently from the
    // others.
    std::mt19937 gen{unsigned(length)};
    QByteArray random(length, Qt::Uninitialized);
    for (auto &c : random)
        c = char(gen());
    // 0xFF bytes drive both sums highest between reductions.
    const QByteArray ones(length, '\xFF');

    EXPECT_EQ(Adler32(random.constData(), length), Zlib(random));
    EXPECT_EQ(Adler32(ones.constData(), length), Zlib(ones));
}

INSTANTIATE_TEST_SUITE_P(Lengths, Adler32Lengths,
                         ::testing::Values(0, 1, 15, 16, 17, 5551, 5552, 5553, 3 * 5552 + 7, MiB));

TEST(Adler32, ReadsOnlyTheGivenRange)
{
    QByteArray area(64, '\x01');
    // Byte 10 differs from its neighbours and sits just before the range, so reading one byte
    // early would change the sum.
    area[10] = '\x7F';
    const QByteArray inner = area.mid(11, 40);
    EXPECT_EQ(Adler32(area.constData() + 11, 40), Zlib(inner));
    // A null pointer with length zero and a negative length both give 1, the same sum as the empty
    // known case.
    EXPECT_EQ(Adler32(nullptr, 0), 1u);
    EXPECT_EQ(Adler32(area.constData(), -5), 1u);
}

} // namespace
