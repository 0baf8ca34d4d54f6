#pragma once

#include <cstddef>
#include <cstdint>

#include <QByteArray>
#include <QString>

// Every target exports this; libFuzzer or the replay main calls it once per input.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

// Reads a fuzz input front to back; past its end every read gives zeros.
class TFuzzInput
{
public:
    TFuzzInput(const uint8_t *data, size_t size) : fData(data), fSize(size) {}

    bool Empty() const { return fPos >= fSize; }
    size_t Left() const { return fSize - fPos; }
    quint8 U8();
    quint16 U16();
    QByteArray Bytes(size_t count);
    QByteArray Rest() { return Bytes(Left()); }

private:
    const uint8_t *fData;
    size_t fSize;
    size_t fPos = 0;
};

namespace FuzzSupport {

// A QCoreApplication for the whole run (QSettings, QTemporaryDir and signals want one).
void EnsureApplication();
// Adds to the counters of this run (inputs, and the target's own unit: frames or files); they are
// written now and then to the file named by PELVARO_FUZZ_STATS, which scripts/fuzz adds up.
void Count(const char *unit, quint64 units);
// Aborts with the message, so libFuzzer keeps the input as a crash.
[[noreturn]] void Fail(const QString &message);

} // namespace FuzzSupport
