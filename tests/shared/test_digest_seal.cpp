/*
 * Tests the SHA-1 helpers and the sealed digest files built on them. It checks byte and file
 * digests against known answers and which files Sha1OfStoredFile refuses. It checks the layout
 * WriteDigestFile produces and how ReadDigestFile and CheckDigestFile sort matching, altered,
 * foreign-keyed, short and unreadable files. It also checks how ComputeDiskKey chains copy digests
 * in report-number order over what ReportCopiesByNumber finds. DigestFileTest holds a temporary
 * folder and one cipher keyed with FrameKey, shared by writer and reader. DiskKeyComputation lays
 * report copies out in year/month/day folders for March 2012.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <optional>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "shared/AppError.h"
#include "shared/DigestSeal.h"
#include "shared/TBlowfish_cipher_class.h"
#include "shared/TextReader.h"
#include "TestSupport.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// The frame key that writer and reader share; the foreign-key case uses a second key to show that
// a file sealed under another key does not open.
const QByteArray FrameKey = "Kl2c#9qZ!pX0aBcD";

QByteArray Hex(const TSha1 &digest)
{
    // Sha1Size bytes as lower-case hex, the form the expected strings are written in.
    return QByteArray(reinterpret_cast<const char *>(digest.data()), Sha1Size).toHex();
}

TSha1 Digest(const QByteArray &bytes)
{
    return Sha1OfBytes(bytes);
}

TEncodedKey KeyOf(char fill)
{
    // Every byte of the key is set to fill, so KeyOf('k') is all 'k' and the first EncodedKeySize
    // bytes of a file are easy to compare.
    TEncodedKey key;
    key.fill(quint8(fill));
    return key;
}

class DigestFileTest : public ::testing::Test
{
protected:
    QString Path(const QString &name) const { return fTemp.filePath(name); }

    QTemporaryDir fTemp;
    const TBlowfish_cipher fCipher{QByteArrayView(FrameKey)};
};

} // namespace

// Known answers of FIPS 180-1, appendix A and B; the million bytes span many read chunks.
TEST_F(DigestFileTest, FileDigestsAreThoseOfFips180)
{
    struct TCase
    {
        QByteArray Bytes;
        const char *Sha1;
    };
    const TCase cases[] = {
        {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {QByteArray(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
        {QByteArray(), "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
    };
    // Every case overwrites the same copy.txt, so the three digest routes see only that case's
    // bytes.
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Sha1);
        const QString path = Path(u"copy.txt"_s);
        TestSupport::WriteFile(path, c.Bytes);
        EXPECT_EQ(Hex(Sha1OfBytes(c.Bytes)), c.Sha1);
        EXPECT_EQ(Hex(*Sha1OfFile(path)), c.Sha1);
        // The million-byte case can only give a result if MaxReportFileBytes is at least 1000000,
        // since the size limit below accepts files up to and including its value.
        EXPECT_EQ(Hex(*Sha1OfStoredFile(path, MaxReportFileBytes)), c.Sha1);
    }
}

TEST_F(DigestFileTest, UnreadableCopiesThrowOrGiveNothing)
{
    const QString missing = Path(u"missing.txt"_s);
    try {
        // Sha1OfFile reports a missing file by throwing a TAppError whose Polish text names the
        // path with native separators. Sha1OfStoredFile instead returns an empty optional.
        Sha1OfFile(missing);
        FAIL() << "no error for a missing file";
    } catch (const TAppError &e) {
        EXPECT_EQ(ErrorText(e), u"Nie można odczytać pliku "_s + QDir::toNativeSeparators(missing));
    }
    EXPECT_FALSE(Sha1OfStoredFile(missing, MaxReportFileBytes));

    // The stored-file rule: nothing but a regular file within the size the reader takes.
    TestSupport::WriteFile(Path(u"big.txt"_s), QByteArray(100, 'x'));
    // For a 100-byte file, a limit of 99 refuses and a limit of 100 accepts, so the limit is
    // inclusive.
    EXPECT_FALSE(Sha1OfStoredFile(Path(u"big.txt"_s), 99));
    EXPECT_TRUE(Sha1OfStoredFile(Path(u"big.txt"_s), 100));
#ifndef Q_OS_WIN   // Windows has no FIFOs in the file system
    ASSERT_TRUE(TestSupport::MakeHostileShape(TestSupport::THostileShape::Pipe, Path(u"pipe.txt"_s), 0));
    EXPECT_FALSE(Sha1OfStoredFile(Path(u"pipe.txt"_s), MaxReportFileBytes));
#endif
    ASSERT_TRUE(QDir().mkpath(Path(u"folder.txt"_s)));
    EXPECT_FALSE(Sha1OfStoredFile(Path(u"folder.txt"_s), MaxReportFileBytes));
}

TEST_F(DigestFileTest, StopFlagEndsHashingWithoutAResult)
{
    TestSupport::WriteFile(Path(u"copy.txt"_s), "day text");
    // The flag is set before hashing starts, so Sha1OfFile returns no value even for a readable
    // file.
    const std::atomic_bool stop{true};
    EXPECT_FALSE(Sha1OfFile(Path(u"copy.txt"_s), &stop));
}

// Bytes 0-23 the printer's key unchanged, bytes 24-47 the digest and four zero bytes enciphered
// in three blocks: deciphered here block by block, apart from the module's own reader.
TEST_F(DigestFileTest, WritesTheFortyEightByteLayout)
{
    const TSha1 digest = Digest("day text");
    const QString path = Path(u"0012.skt"_s);
    WriteDigestFile(path, KeyOf('k'), digest, fCipher);

    const QByteArray bytes = TestSupport::ReadFile(path);
    // DigestFileSize is 48: EncodedKeySize bytes of key followed by SealedDigestSize bytes of
    // seal.
    ASSERT_EQ(bytes.size(), DigestFileSize);
    EXPECT_EQ(bytes.left(EncodedKeySize), QByteArray(EncodedKeySize, 'k'));
    QByteArray sealed = bytes.mid(EncodedKeySize);
    // Each eight-byte block is deciphered on its own; 20 digest bytes then 4 zero bytes must come
    // out.
    for (qsizetype block = 0; block < sealed.size(); block += 8)
        fCipher.Execute(blf_decode, sealed.data() + block, 8);
    EXPECT_EQ(sealed.left(Sha1Size).toHex(), Hex(digest));
    EXPECT_EQ(sealed.mid(Sha1Size), QByteArray(4, '\0'));

    const TSealedDigest again = SealDigest(digest, fCipher);
    // SealDigest on its own must give the same 24 bytes as the file, so the seal depends only on
    // digest and cipher.
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(again.data()), SealedDigestSize), bytes.mid(EncodedKeySize));
}

TEST_F(DigestFileTest, ReaderOpensWhatTheWriterSealed)
{
    const TSha1 digest = Digest("label text");
    WriteDigestFile(Path(u"etykieta_001.skt"_s), KeyOf('L'), digest, fCipher);

    // Reading back gives the key unchanged and a digest that Matches the original but not an
    // altered text.
    const TDigestFile stored = ReadDigestFile(Path(u"etykieta_001.skt"_s), fCipher);
    EXPECT_EQ(stored.EncodedKey, KeyOf('L'));
    EXPECT_TRUE(stored.Matches(digest));
    EXPECT_FALSE(stored.Matches(Digest("label text, altered")));

    // One byte short of DigestFileSize is refused with a Polish message naming the file; a missing
    // file throws too.
    TestSupport::WriteFile(Path(u"short.skt"_s), QByteArray(DigestFileSize - 1, 'k'));
    try {
        ReadDigestFile(Path(u"short.skt"_s), fCipher);
        FAIL() << "no error for a short digest file";
    } catch (const TAppError &e) {
        EXPECT_EQ(ErrorText(e),
                  u"Plik skrótu "_s + QDir::toNativeSeparators(Path(u"short.skt"_s)) + u" jest niepełny"_s);
    }
    EXPECT_THROW(ReadDigestFile(Path(u"missing.skt"_s), fCipher), TAppError);
}

TEST_F(DigestFileTest, SealCheckTellsAChangeFromAForeignKey)
{
    const TSha1 digest = Digest("day text");
    const TBlowfish_cipher foreign{QByteArrayView("AnotherFrameKey2")};
    WriteDigestFile(Path(u"own.skt"_s), KeyOf('k'), digest, fCipher);
    WriteDigestFile(Path(u"foreign.skt"_s), KeyOf('k'), digest, foreign);
    // The first 30 bytes hold the key and only part of the seal, which makes a short file.
    TestSupport::WriteFile(Path(u"short.skt"_s), TestSupport::ReadFile(Path(u"own.skt"_s)).left(30));
    ASSERT_TRUE(QDir().mkpath(Path(u"folder.skt"_s)));
    // Windows has no FIFOs: the pipe's case then finds nothing there and counts as missing.
    const bool piped = TestSupport::MakeHostileShape(TestSupport::THostileShape::Pipe, Path(u"pipe.skt"_s), 0);
#ifndef Q_OS_WIN
    ASSERT_TRUE(piped);
#endif

    struct TCase
    {
        const char16_t *File;
        TSha1 Against;
        TSealCheck Expected;
    };
    // Foreign-keyed, short, folder and pipe files all count as Unopened. Only an absent path is
    // Missing, and only a readable seal holding another digest is Differs.
    const TCase cases[] = {
        {u"own.skt", digest, TSealCheck::Matches},
        {u"own.skt", Digest("day text, altered"), TSealCheck::Differs},
        {u"foreign.skt", digest, TSealCheck::Unopened},
        {u"short.skt", digest, TSealCheck::Unopened},
        {u"folder.skt", digest, TSealCheck::Unopened},
        {u"pipe.skt", digest, piped ? TSealCheck::Unopened : TSealCheck::Missing},
        {u"missing.skt", digest, TSealCheck::Missing},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.File).toStdString());
        EXPECT_EQ(CheckDigestFile(Path(QString::fromUtf16(c.File)), c.Against, fCipher), c.Expected);
    }
    // Check on a read TDigestFile gives the same answer as CheckDigestFile.
    EXPECT_EQ(ReadDigestFile(Path(u"own.skt"_s), fCipher).Check(Digest("other")), TSealCheck::Differs);
}

namespace {

// A medium folder with report copies in date folders, as FindReportFiles lists them.
class DiskKeyComputation : public ::testing::Test
{
protected:
    QString Copy(int number, const QString &date, const QByteArray &text)
    {
        // The number is zero-padded to four digits under the date path; 7 in 2012/03/05 becomes
        // 2012/03/05/0007.txt.
        const QString path = fTemp.filePath(date + u"/%1.txt"_s.arg(number, 4, 10, QLatin1Char('0')));
        TestSupport::WriteFile(path, text);
        return path;
    }
    std::map<int, QString> Copies() const
    {
        // Looks for copies dated from 1 to 31 March 2012.
        return ReportCopiesByNumber(fTemp.path(), QDate(2012, 3, 1), QDate(2012, 3, 31));
    }
    // Ignores the report number and passes no stop flag, so only ComputeDiskKey's own flag can
    // stop a run.
    static std::optional<TSha1> HashOf(int, const QString &path) { return Sha1OfFile(path); }

    QTemporaryDir fTemp;
};

} // namespace

TEST_F(DiskKeyComputation, KeyIsTheDigestOfTheCopyDigestsInNumberOrder)
{
    Copy(7, u"2012/03/05"_s, "day seven");
    Copy(8, u"2012/03/06"_s, "day eight");
    const TDiskKeyResult one = ComputeDiskKey(Copies(), 7, 7, HashOf);
    EXPECT_EQ(one.End, TDiskKeyEnd::Done);
    const TSha1 seven = Digest("day seven");
    // The key for one copy is the SHA-1 of its 20-byte digest, not that digest itself.
    EXPECT_EQ(Hex(one.Key), Hex(Sha1OfBytes(QByteArrayView(reinterpret_cast<const char *>(seven.data()), Sha1Size))));

    const TSha1 eight = Digest("day eight");
    const QByteArray both = QByteArray(reinterpret_cast<const char *>(seven.data()), Sha1Size)
                            + QByteArray(reinterpret_cast<const char *>(eight.data()), Sha1Size);
    // For 7 to 8 the two digests are joined in number order, 7 then 8, and hashed once.
    EXPECT_EQ(Hex(ComputeDiskKey(Copies(), 7, 8, HashOf).Key), Hex(Sha1OfBytes(both)));

    // When first is above last, no copy is hashed; the result is Done, with the digest of no
    // bytes.
    const TDiskKeyResult empty = ComputeDiskKey(Copies(), 5, 4, HashOf);
    EXPECT_EQ(empty.End, TDiskKeyEnd::Done);
    EXPECT_EQ(Hex(empty.Key), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
}

// The copies FindReportFiles keeps: those of the date range, of one name the latest.
TEST_F(DiskKeyComputation, CopiesAreTakenFromTheDateRangeOnePerNumber)
{
    Copy(1, u"2012/02/29"_s, "before the range");
    Copy(2, u"2012/03/05"_s, "older copy of 2");
    const QString latest = Copy(2, u"2012/03/06"_s, "latest copy of 2");
    Copy(3, u"2012/04/01"_s, "after the range");
    const std::map<int, QString> copies = Copies();
    // Copy 1 is dated before the range and copy 3 after it, so only number 2 stays, from its later
    // folder, 2012/03/06.
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(QDir::cleanPath(copies.at(2)).toStdString(), QDir::cleanPath(latest).toStdString());
}

TEST_F(DiskKeyComputation, EndsAtAMissingCopyOrWhereTheDigestStops)
{
    Copy(1, u"2012/03/05"_s, "one");
    Copy(3, u"2012/03/07"_s, "three");
    const TDiskKeyResult missing = ComputeDiskKey(Copies(), 1, 3, HashOf);
    EXPECT_EQ(missing.End, TDiskKeyEnd::Missing);
    // Number 2 has no copy, so the walk ends there as Missing and reports 2.
    EXPECT_EQ(missing.Report, 2);

    int asked = 0;
    const TDiskKeyResult refused = ComputeDiskKey(Copies(), 1, 3, [&asked](int report, const QString &) {
        ++asked;
        // The hasher refuses report 1, so the walk stops at 1 and never asks for 3.
        return report == 1 ? std::nullopt : std::optional<TSha1>(TSha1{});
    });
    EXPECT_EQ(refused.End, TDiskKeyEnd::Stopped);
    EXPECT_EQ(refused.Report, 1);
    EXPECT_EQ(asked, 1);

    const std::atomic_bool stop{true};
    // With the stop flag set before the call, the walk ends as Stopped at the first report, 1.
    const TDiskKeyResult stopped = ComputeDiskKey(Copies(), 1, 3, HashOf, &stop);
    EXPECT_EQ(stopped.End, TDiskKeyEnd::Stopped);
    EXPECT_EQ(stopped.Report, 1);
}
