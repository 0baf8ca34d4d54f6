#pragma once

#include <memory>

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include "archiver/link/LinkTransport.h"
#include "archiver/link/TDF_Arhiver_class.h"
#include "shared/Clock.h"
#include "shared/TDF_Params_class.h"
#include "tervio-sim/PrinterFrames.h"

inline constexpr char FuzzFrameKey[] = "Pelvaro-Fuzz-Key";
inline constexpr char FuzzPrinter[] = "ABC 12345678";

// A port that swallows the answers; only their count is kept.
struct TSinkTransport final : ILinkTransport
{
    bool Open(const QString &) override { return open = true; }
    void Close() override { open = false; }
    bool IsOpen() const override { return open; }
    void Write(const quint8 *, int) override { ++writes; }
    void PurgeInput() override {}
    void PurgeOutput() override {}
    void SetSpeed(qint32) override {}

    bool open = false;
    quint64 writes = 0;
};

struct TManualTimer final : IFrameTimer
{
    void Start(int) override { running = true; }
    void Stop() override { running = false; }
    bool running = false;
};

// One archiver per input on a fake port and timer, its settings in memory, its archive deep inside a temporary folder
// (so that a path climbing out with ".." still lands inside it) and the working folder an empty
// folder of its own. Check() fails the input when anything appeared outside the archive.
class TLinkHarness
{
public:
    TLinkHarness();

    // A fresh archive, settings and archiver for the next input.
    void Begin();
    // Waits for tasks, frees the archiver and checks the folders; returns the frames handled.
    quint64 End();

    TDF_Arhiver &Arch() { return *fArch; }
    void Feed(const QByteArray &bytes);
    // Lets the frame timer expire when it runs.
    void Tick();
    void SetFreeSpace(qint64 bytes) { fFreeSpace = bytes; }

    // A frame around the payload as given; withCrc adds the checksum (spoiled when badCrc).
    QByteArray Frame(quint16 command, const QByteArray &payload, bool withCrc, bool badCrc = false) const;
    // The payload enciphered (whole blocks; a shorter tail stays as it is), then framed.
    QByteArray Sealed(quint16 command, const QByteArray &clearPayload, bool badCrc = false) const;

private:
    void Check() const;

    QTemporaryDir fRoot;
    QString fArchive;
    QString fWorkDir;
    TSettingsValues fInitialSettings;
    TervioLink::TFrameCodec fCodec{QByteArrayView(FuzzFrameKey, 16)};
    TSinkTransport fPort;
    TManualTimer fTimer;
    TFixedClock fClock;
    qint64 fFreeSpace = 0;
    quint64 fFrames = 0;
    // PELVARO_FUZZ_RECORD names a file that receives every byte fed, as a seed of the stream target.
    QString fRecordPath;
    QByteArray fRecord;
    bool fTrace = false;    // PELVARO_FUZZ_TRACE: each command and the state answered, on stderr
    std::unique_ptr<TDF_Params> fParams;
    std::unique_ptr<TDF_Arhiver> fArch;
};
