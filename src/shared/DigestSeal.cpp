#include "shared/DigestSeal.h"

#include <algorithm>
#include <utility>

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include "shared/AppError.h"
#include "shared/ArchiveScan.h"
#include "shared/DurableFile.h"
#include "shared/TBlowfish_cipher_class.h"
#include "shared/TextReader.h"

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr qint64 HashChunk = 64 * 1024;
constexpr int ReportDigits = 4;

TSha1 ToSha1(const QByteArray &result)
{
    TSha1 digest{};
    std::copy_n(result.constData(), Sha1Size, digest.begin());
    return digest;
}

// The two halves of a digest file's first 48 bytes, the second deciphered.
TDigestFile OpenDigest(const QByteArray &bytes, const TBlowfish_cipher &cipher)
{
    TDigestFile result;
    std::copy_n(bytes.constData(), EncodedKeySize, result.EncodedKey.begin());
    std::copy_n(bytes.constData() + EncodedKeySize, SealedDigestSize, result.Opened.begin());
    cipher.Execute(blf_decode, result.Opened.data(), SealedDigestSize);
    return result;
}

} // namespace

std::optional<TSha1> Sha1OfOpenFile(QFile &file, const std::atomic_bool *stop)
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    QByteArray chunk(HashChunk, Qt::Uninitialized);
    for (;;) {
        if (stop && stop->load(std::memory_order_relaxed))
            return std::nullopt;
        const qint64 got = file.read(chunk.data(), HashChunk);
        if (got < 0)
            throw TAppError(u"Błąd odczytu pliku %1"_s.arg(QDir::toNativeSeparators(file.fileName())));
        if (got == 0)
            break;
        hash.addData(QByteArrayView(chunk.constData(), got));
    }
    return ToSha1(hash.result());
}

std::optional<TSha1> Sha1OfFile(const QString &path, const std::atomic_bool *stop)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw TAppError(u"Nie można odczytać pliku %1"_s.arg(QDir::toNativeSeparators(path)));
    return Sha1OfOpenFile(file, stop);
}

std::optional<TSha1> Sha1OfStoredFile(const QString &path, qint64 maxBytes)
{
    QFile file(path);
    try {
        OpenStoredFile(file, maxBytes);
        return Sha1OfOpenFile(file);
    } catch (const TAppError &) {
        return std::nullopt;
    }
}

TSha1 Sha1OfBytes(QByteArrayView bytes)
{
    return ToSha1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1));
}

TSealedDigest SealDigest(const TSha1 &digest, const TBlowfish_cipher &cipher)
{
    TSealedDigest sealed{};
    std::copy(digest.begin(), digest.end(), sealed.begin());
    cipher.Execute(blf_encode, sealed.data(), SealedDigestSize);
    return sealed;
}

void WriteDigestFile(const QString &path, const TEncodedKey &encodedKey, const TSha1 &digest,
                     const TBlowfish_cipher &cipher)
{
    QByteArray bytes(reinterpret_cast<const char *>(encodedKey.data()), EncodedKeySize);
    const TSealedDigest sealed = SealDigest(digest, cipher);
    bytes.append(reinterpret_cast<const char *>(sealed.data()), SealedDigestSize);
    WriteFileDurably(path, bytes);
}

bool TDigestFile::Matches(const TSha1 &digest) const
{
    return std::equal(digest.begin(), digest.end(), Opened.begin());
}

TSealCheck TDigestFile::Check(const TSha1 &digest) const
{
    if (Matches(digest))
        return TSealCheck::Matches;
    const bool zeroTail = std::all_of(Opened.begin() + Sha1Size, Opened.end(), [](quint8 b) { return b == 0; });
    return zeroTail ? TSealCheck::Differs : TSealCheck::Unopened;
}

TDigestFile ReadDigestFile(const QString &path, const TBlowfish_cipher &cipher)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw TAppError(u"Nie można odczytać pliku %1"_s.arg(QDir::toNativeSeparators(path)));
    const QByteArray bytes = file.read(DigestFileSize);
    if (bytes.size() < DigestFileSize)
        throw TAppError(u"Plik skrótu %1 jest niepełny"_s.arg(QDir::toNativeSeparators(path)));
    return OpenDigest(bytes, cipher);
}

TSealCheck CheckDigestFile(const QString &path, const TSha1 &digest, const TBlowfish_cipher &cipher)
{
    QFile file(path);
    if (!file.exists())
        return TSealCheck::Missing;
    try {
        OpenStoredFile(file, MaxDigestFileBytes);
    } catch (const TAppError &) {
        return TSealCheck::Unopened;
    }
    const QByteArray bytes = file.read(DigestFileSize);
    if (bytes.size() < DigestFileSize)
        return TSealCheck::Unopened;
    return OpenDigest(bytes, cipher).Check(digest);
}

std::map<int, QString> ReportCopiesByNumber(const QString &mediumFolder, const QDate &from, const QDate &to)
{
    QStringList files;
    FindReportFiles(mediumFolder, files, from, to);
    std::map<int, QString> copies;
    for (const QString &path : std::as_const(files))
        copies.try_emplace(QFileInfo(path).fileName().left(ReportDigits).toInt(), path);
    return copies;
}

TDiskKeyResult ComputeDiskKey(const std::map<int, QString> &copies, int first, int last,
                              const TCopyDigestFn &digestOf, const std::atomic_bool *stop)
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    for (int n = first; n <= last; ++n) {
        if (stop && stop->load(std::memory_order_relaxed))
            return {TDiskKeyEnd::Stopped, n, {}};
        const auto copy = copies.find(n);
        if (copy == copies.end())
            return {TDiskKeyEnd::Missing, n, {}};
        const std::optional<TSha1> digest = digestOf(n, copy->second);
        if (!digest)
            return {TDiskKeyEnd::Stopped, n, {}};
        hash.addData(QByteArrayView(reinterpret_cast<const char *>(digest->data()), Sha1Size));
    }
    return {TDiskKeyEnd::Done, 0, ToSha1(hash.result())};
}
