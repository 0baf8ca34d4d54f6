#pragma once

#include <array>
#include <atomic>
#include <functional>
#include <map>
#include <optional>

#include <QByteArrayView>
#include <QDate>
#include <QString>

class QFile;
class TBlowfish_cipher;

// A digest file (.skt) is 48 bytes: the 24-byte EncodedKey the printer sent for the file, stored
// unchanged, then the file's 20-byte SHA-1 digest and four zero bytes enciphered with the frame
// cipher. A medium's key file has the same form, with the disk key as its digest.
constexpr int EncodedKeySize = 24;
constexpr int Sha1Size = 20;
constexpr int SealedDigestSize = 24;
constexpr int DigestFileSize = EncodedKeySize + SealedDigestSize;

using TEncodedKey = std::array<quint8, EncodedKeySize>;
using TSha1 = std::array<quint8, Sha1Size>;
using TSealedDigest = std::array<quint8, SealedDigestSize>;

// SHA-1 of a file's bytes, streamed; throws TAppError when the file cannot be read. With stop
// given, returns nothing once it is set.
std::optional<TSha1> Sha1OfFile(const QString &path, const std::atomic_bool *stop = nullptr);
// The same over a file already open for reading, from its current position.
std::optional<TSha1> Sha1OfOpenFile(QFile &file, const std::atomic_bool *stop = nullptr);
// SHA-1 of a stored copy under OpenStoredFile's rule (a regular file of at most maxBytes);
// nothing, never an exception, when it cannot be opened or read.
std::optional<TSha1> Sha1OfStoredFile(const QString &path, qint64 maxBytes);
TSha1 Sha1OfBytes(QByteArrayView bytes);

// The 24 bytes kept in the second half of a digest file: the digest and four zero bytes,
// enciphered.
TSealedDigest SealDigest(const TSha1 &digest, const TBlowfish_cipher &cipher);

// Writes a 48-byte digest file (EncodedKey, then the sealed digest) whole or not at all, and
// flushes it to disk; throws TAppError.
void WriteDigestFile(const QString &path, const TEncodedKey &encodedKey, const TSha1 &digest,
                     const TBlowfish_cipher &cipher);

enum class TSealCheck {
    Matches,    // the deciphered digest is the one computed
    Differs,    // it opens with the frame key (its four zero bytes are there) but holds another digest
    Unopened,   // it does not open with the frame key, or is not a whole digest file
    Missing,    // there is no such file
};

struct TDigestFile
{
    TEncodedKey EncodedKey{};
    TSealedDigest Opened{};   // the second half, deciphered
    bool Matches(const TSha1 &digest) const;
    // Matches, Differs or Unopened: a wrong frame key leaves the four zero bytes after the digest
    // anything but zero, which tells it from a change of the protected file.
    TSealCheck Check(const TSha1 &digest) const;
};
// Reads a digest file and deciphers its second half; throws TAppError when it is unreadable or
// shorter than 48 bytes.
TDigestFile ReadDigestFile(const QString &path, const TBlowfish_cipher &cipher);
// Checks the digest file at path against digest without throwing: one that cannot be opened
// under OpenStoredFile's rule, or is shorter than 48 bytes, is Unopened.
TSealCheck CheckDigestFile(const QString &path, const TSha1 &digest, const TBlowfish_cipher &cipher);

// The report copies of a medium folder in the date folders from..to, by report number: for each
// number the first copy FindReportFiles lists (a name not starting with a number counts as 0).
std::map<int, QString> ReportCopiesByNumber(const QString &mediumFolder, const QDate &from, const QDate &to);

enum class TDiskKeyEnd { Done, Missing, Stopped };

struct TDiskKeyResult
{
    TDiskKeyEnd End = TDiskKeyEnd::Done;
    int Report = 0;   // the report it ended at, when not Done
    TSha1 Key{};      // when Done
};

// Gives the digest of the copy of one report, or nothing to stop the disk key there.
using TCopyDigestFn = std::function<std::optional<TSha1>(int report, const QString &path)>;

// The disk key that seals a medium: SHA-1 over the 20-byte digests of the copies of reports
// first to last, in number order; the digest of no bytes when last is below first. Missing names
// the first number without a copy; Stopped the one where stop was set or digestOf gave nothing.
// Exceptions of digestOf pass through.
TDiskKeyResult ComputeDiskKey(const std::map<int, QString> &copies, int first, int last,
                              const TCopyDigestFn &digestOf, const std::atomic_bool *stop = nullptr);
