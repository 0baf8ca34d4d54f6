/*
 * Shared pieces for the fuzz targets. TFuzzInput hands out input bytes and gives zeros past the
 * end. EnsureApplication makes one QCoreApplication per process. Count keeps this run's counters
 * and writes them to the stats file every 4096 inputs and at exit. Fail aborts with a message.
 */
#include "FuzzSupport.h"

#include <cstdio>
#include <cstdlib>

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>

namespace {

constexpr quint64 StatsEvery = 4096;

quint64 gInputs = 0;
quint64 gUnits = 0;
// Set by the first call to Count; later unit names are ignored.
const char *gUnit = nullptr;

void WriteStats()
{
    const QByteArray path = qgetenv("PELVARO_FUZZ_STATS");
    if (path.isEmpty())
        return;
    // QSaveFile replaces the whole file on commit, so a reader never sees half of it.
    QSaveFile file(QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(QByteArray("inputs ") + QByteArray::number(gInputs) + '\n' + gUnit + ' ' +
               QByteArray::number(gUnits) + '\n');
    file.commit();
}

} // namespace

quint8 TFuzzInput::U8()
{
    // Past the end it returns 0 without moving.
    return fPos < fSize ? fData[fPos++] : 0;
}

quint16 TFuzzInput::U16()
{
    const quint16 low = U8();
    // Little-endian: the first byte is the low one.
    return quint16(low | (U8() << 8));
}

QByteArray TFuzzInput::Bytes(size_t count)
{
    const size_t take = qMin(count, Left());
    QByteArray bytes(reinterpret_cast<const char *>(fData + fPos), qsizetype(take));
    fPos += take;
    return bytes;
}

namespace FuzzSupport {

void EnsureApplication()
{
    if (QCoreApplication::instance())
        return;
    // Static, because QCoreApplication keeps referring to argc and argv for its whole life.
    static int argc = 1;
    static char name[] = "pelvaro-fuzz";
    static char *argv[] = {name, nullptr};
    new QCoreApplication(argc, argv);
}

void Count(const char *unit, quint64 units)
{
    if (!gUnit) {
        gUnit = unit;
        // Registered only once, on the first call.
        std::atexit(WriteStats);
    }
    ++gInputs;
    gUnits += units;
    if (gInputs % StatsEvery == 0)
        WriteStats();
}

void Fail(const QString &message)
{
    std::fprintf(stderr, "fuzz check failed: %s\n", message.toLocal8Bit().constData());
    std::abort();
}

} // namespace FuzzSupport
