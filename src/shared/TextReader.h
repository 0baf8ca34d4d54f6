#pragma once

#include <QByteArrayView>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QStringView>

enum class TTextEncoding { Cp1250, Utf8, Utf16LE, Utf16BE };

// The encoding a byte-order mark at the start selects; Windows-1250 without one.
TTextEncoding DetectTextEncoding(QByteArrayView bytes);

// The text of stored bytes: the byte-order mark selects UTF-8 or UTF-16 (and is dropped),
// otherwise Windows-1250.
QString DecodeStoredText(QByteArrayView bytes);

// Lines ending at CR LF, CR or LF; a line end at the very end starts no further line.
QStringList SplitTextLines(QStringView text);

// DecodeStoredText + SplitTextLines.
QStringList ReadTextLines(QByteArrayView bytes);

// Largest files the readers take. Far above any real copy, so that a link to a device or a
// runaway file is refused by name instead of filling the memory.
inline constexpr qint64 MaxReportFileBytes = qint64(256) * 1024 * 1024;
inline constexpr qint64 MaxLabelFileBytes = qint64(1024) * 1024;
inline constexpr qint64 MaxDigestFileBytes = qint64(1024) * 1024;

// Opens file (its name set) for reading when it is a regular file, or a link to one, of at most
// maxBytes. Throws TAppError naming the file otherwise: a pipe, a device or a folder is never
// opened, since reading one would block or never end.
void OpenStoredFile(QFile &file, qint64 maxBytes);

// The lines of a stored text file (OpenStoredFile's rule); throws TAppError naming the file
// when it cannot be read.
QStringList ReadTextFile(const QString &path, qint64 maxBytes);

// Why a file could not be opened or read, in Polish.
QString FileErrorReason(const QFile &file);
