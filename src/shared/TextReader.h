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

// The lines of a stored text file; throws TAppError when the file cannot be read.
QStringList ReadTextFile(const QString &path);

// Why a file could not be opened or read, in Polish where the cause is a common one.
QString FileErrorReason(const QFile &file);
