#pragma once

#include <atomic>
#include <optional>

#include <QByteArray>
#include <QString>

#include "archiver/link/ThreadParams.h"

class QFile;
class TBlowfish_cipher;

// SHA-1 of a file's bytes, streamed; throws TAppError when the file cannot be read. With stop
// given, returns nothing once it is set.
std::optional<TSha1> Sha1OfFile(const QString &path, const std::atomic_bool *stop = nullptr);
TSha1 Sha1OfBytes(QByteArrayView bytes);

// The 24 bytes kept in the second half of a digest file: the digest and four zero bytes,
// enciphered.
std::array<quint8, EncodedKeySize> SealDigest(const TSha1 &digest, const TBlowfish_cipher &cipher);

// Writes a 48-byte digest file (EncodedKey, then the sealed digest) and flushes it to disk.
void WriteDigestFile(const QString &path, const TEncodedKey &encodedKey, const TSha1 &digest,
                     const TBlowfish_cipher &cipher);

struct TDigestFile
{
    TEncodedKey EncodedKey{};
    std::array<quint8, EncodedKeySize> Opened{};   // the second half, deciphered
    bool Matches(const TSha1 &digest) const;
};
// Reads a digest file and deciphers its second half; throws TAppError when it is unreadable or
// shorter than 48 bytes.
TDigestFile ReadDigestFile(const QString &path, const TBlowfish_cipher &cipher);

// Puts bytes at path whole or not at all: writes them under a hidden temporary name in the same
// folder, flushes them to stable storage, renames over path and makes the folder entry durable.
// Throws TAppError; path is then untouched and no temporary file stays behind.
void WriteFileDurably(const QString &path, QByteArrayView bytes);
// Hands bytes to the operating system at the file's position (no buffer of our own), going on
// after short writes and interrupted calls; false on a write error, with some bytes perhaps
// written. The file is opened unbuffered.
bool WriteToSystem(QFile &file, QByteArrayView bytes);
// Flushes an open file's data to stable storage; throws TAppError.
void SyncFile(QFile &file);
// Makes new or renamed entries of a folder durable (no-op where the system has no such call).
void SyncDirectory(const QString &folder);
