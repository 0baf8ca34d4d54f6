/*
 * Hashes files and byte runs with SHA-1 and keeps digests in 48-byte digest files: the encoded key
 * as given, then the digest padded and enciphered with Blowfish by SealDigest, which
 * ReadDigestFile deciphers again for Matches to compare. WriteDigestFile builds those bytes and
 * hands them to WriteFileDurably, which writes a hidden temporary file through WriteToSystem,
 * flushes it with SyncFile, renames it over the target and then calls SyncDirectory.
 */
#include "archiver/link/DigestFile.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

#include "shared/AppError.h"
#include "shared/TBlowfish_cipher_class.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// Memory stays at one 64 KiB buffer whatever the file size, and the stop flag is seen once per
// chunk.
constexpr qint64 HashChunk = 64 * 1024;

TSha1 ToSha1(const QByteArray &result)
{
    TSha1 digest{};
    // Takes the first Sha1Size bytes of the hash result, which for SHA-1 is the whole 20-byte
    // digest.
    std::copy_n(result.constData(), Sha1Size, digest.begin());
    return digest;
}

} // namespace

std::optional<TSha1> Sha1OfFile(const QString &path, const std::atomic_bool *stop)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw TAppError(u"Nie można odczytać pliku %1"_s.arg(QDir::toNativeSeparators(path)));
    QCryptographicHash hash(QCryptographicHash::Sha1);
    QByteArray chunk(HashChunk, Qt::Uninitialized);
    for (;;) {
        // Checked before every read, so a stop set mid-file ends the loop within one chunk and
        // yields no digest.
        if (stop && stop->load(std::memory_order_relaxed))
            return std::nullopt;
        const qint64 got = file.read(chunk.data(), HashChunk);
        if (got < 0)
            throw TAppError(u"Błąd odczytu pliku %1"_s.arg(QDir::toNativeSeparators(path)));
        if (got == 0)
            break;
        hash.addData(QByteArrayView(chunk.constData(), got));
    }
    return ToSha1(hash.result());
}

TSha1 Sha1OfBytes(QByteArrayView bytes)
{
    return ToSha1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1));
}

std::array<quint8, EncodedKeySize> SealDigest(const TSha1 &digest, const TBlowfish_cipher &cipher)
{
    // Zero-filled, so the bytes past the 20-byte digest are zero before all 24 are enciphered as
    // three 8-byte blocks.
    std::array<quint8, EncodedKeySize> sealed{};
    std::copy(digest.begin(), digest.end(), sealed.begin());
    cipher.Execute(blf_encode, sealed.data(), EncodedKeySize);
    return sealed;
}

void WriteDigestFile(const QString &path, const TEncodedKey &encodedKey, const TSha1 &digest,
                     const TBlowfish_cipher &cipher)
{
    QByteArray bytes(reinterpret_cast<const char *>(encodedKey.data()), EncodedKeySize);
    const auto sealed = SealDigest(digest, cipher);
    bytes.append(reinterpret_cast<const char *>(sealed.data()), EncodedKeySize);
    WriteFileDurably(path, bytes);
}

bool TDigestFile::Matches(const TSha1 &digest) const
{
    // Only the digest's length is compared; the four trailing bytes of Opened are not checked.
    return std::equal(digest.begin(), digest.end(), Opened.begin());
}

TDigestFile ReadDigestFile(const QString &path, const TBlowfish_cipher &cipher)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw TAppError(u"Nie można odczytać pliku %1"_s.arg(QDir::toNativeSeparators(path)));
    // Reads at most 48 bytes; a longer file is accepted and the rest ignored.
    const QByteArray bytes = file.read(DigestFileSize);
    if (bytes.size() < DigestFileSize)
        throw TAppError(u"Plik skrótu %1 jest niepełny"_s.arg(QDir::toNativeSeparators(path)));
    TDigestFile result;
    std::copy_n(bytes.constData(), EncodedKeySize, result.EncodedKey.begin());
    std::copy_n(bytes.constData() + EncodedKeySize, EncodedKeySize, result.Opened.begin());
    // Only the second half is deciphered; EncodedKey stays as stored.
    cipher.Execute(blf_decode, result.Opened.data(), EncodedKeySize);
    return result;
}

void SyncFile(QFile &file)
{
    // flush empties Qt's buffer into the system first; the commit or fsync call then pushes the
    // data to storage.
    if (!file.flush())
        throw TAppError(u"Błąd zapisu pliku %1"_s.arg(QDir::toNativeSeparators(file.fileName())));
#ifdef Q_OS_WIN
    const int rc = _commit(file.handle());
#else
    const int rc = ::fsync(file.handle());
#endif
    if (rc != 0)
        throw TAppError(u"Nie można utrwalić pliku %1"_s.arg(QDir::toNativeSeparators(file.fileName())));
}

void SyncDirectory(const QString &folder)
{
#ifndef Q_OS_WIN
    const QByteArray native = QFile::encodeName(folder);
    // Best effort: a folder that cannot be opened, or a failing fsync, is passed over silently.
    const int fd = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
#else
    Q_UNUSED(folder);
#endif
}

bool WriteToSystem(QFile &file, QByteArrayView bytes)
{
#ifdef Q_OS_WIN
    return file.write(bytes.data(), bytes.size()) == bytes.size();
#else
    const int fd = file.handle();
    if (fd < 0)
        return false;
    const char *at = bytes.data();
    qint64 left = bytes.size();
    // Short writes resume where they stopped: with 100 bytes and a write of 60, the next call
    // writes the last 40 from at + 60.
    while (left > 0) {
        const ssize_t written = ::write(fd, at, size_t(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        // A write of zero bytes counts as failure, so the loop cannot spin forever.
        if (written == 0)
            return false;
        at += written;
        left -= written;
    }
    return true;
#endif
}

void WriteFileDurably(const QString &path, QByteArrayView bytes)
{
    const QFileInfo target(path);
    // A name the archive's scans pass over (they skip names beginning with a dot).
    const QString temporary = target.absolutePath() + u"/."_s + target.fileName() + u".tmp"_s;
    QFile file(temporary);
    // Removes the temporary file on every throw; dismissed only once the rename has succeeded.
    auto dropTemporary = qScopeGuard([&] {
        if (file.isOpen())
            file.close();
        QFile::remove(temporary);
    });
    // Truncate drops a temporary file left by an earlier failed run; Unbuffered keeps Qt's buffer
    // out of the raw writes.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        throw TAppError(u"Nie można utworzyć pliku %1"_s.arg(QDir::toNativeSeparators(temporary)));
    if (!WriteToSystem(file, bytes))
        throw TAppError(u"Błąd zapisu pliku %1"_s.arg(QDir::toNativeSeparators(temporary)));
    SyncFile(file);
    file.close();
    std::error_code error;
    // Replaces an existing file in one step, where QFile::rename would refuse.
    std::filesystem::rename(std::filesystem::path(temporary.toStdU16String()),
                            std::filesystem::path(path.toStdU16String()), error);
    if (error)
        throw TAppError(u"Nie można zapisać pliku %1"_s.arg(QDir::toNativeSeparators(path)));
    dropTemporary.dismiss();
    // Run after the rename, so the new folder entry reaches storage too.
    SyncDirectory(target.absolutePath());
}
