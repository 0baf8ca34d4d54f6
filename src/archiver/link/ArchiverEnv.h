#pragma once

#include <functional>

#include <QByteArrayView>
#include <QString>

class IClock;
class QFile;

// Free bytes on the drive that holds path; a negative value when it cannot be read.
using TFreeSpaceFn = std::function<qint64(const QString &path)>;

// Free space of the volume of path, or of its nearest existing parent; -1 when unreadable.
qint64 SystemFreeSpace(const QString &path);

// Waits the given milliseconds on the calling thread.
using TPauseFn = std::function<void(unsigned long ms)>;

// Appends bytes to an open report copy, handing them to the operating system before it returns;
// false on a write error.
using TWriteTextFn = std::function<bool(QFile &file, QByteArrayView bytes)>;

// What the archiver takes from the outside world besides the port; tests replace each piece.
struct TArchiverEnv
{
    const IClock *Clock = nullptr;   // SystemClock() when null
    TFreeSpaceFn FreeSpace;          // SystemFreeSpace when empty
    TPauseFn Pause;                  // QThread::msleep when empty (the port settling after a speed change)
    TWriteTextFn WriteText;          // WriteToSystem when empty
};
