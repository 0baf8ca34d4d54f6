#pragma once

#include <QByteArrayView>
#include <QString>

class QFile;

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
