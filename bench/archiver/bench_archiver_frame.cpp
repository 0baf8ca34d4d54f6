// One full 0x0004 frame through the engine: assembly, checksum, decipher, append to the open
// report copy and the answer, on a port that only counts what is written.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QSettings>
#include <QTemporaryDir>

#include "archiver/link/TDF_Arhiver_class.h"
#include "shared/TDF_Params_class.h"
#include "tervio-sim/PrinterFrames.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// The codec takes the first 16 bytes of this string, which is its length without the terminator.
// The archiver reads the same text from the settings file, so both sides seal and check the frames
// with one key.
constexpr char Key[] = "Pelvaro-Benchkey";
// The count is in timed frames. Once it is reached, the report is opened again with the timer
// paused, so the reopen never enters the measurement.
constexpr int ReopenEvery = 20000;   // keeps the copy on disk below ~40 MB

// Stands in for the serial port. Every Open succeeds, the port always reports itself open, and
// Write only adds the byte count to written. The timed loop therefore contains no device I/O.
struct TCountingPort final : ILinkTransport
{
    bool Open(const QString &) override { return true; }
    void Close() override {}
    bool IsOpen() const override { return true; }
    void Write(const quint8 *, int size) override { written += size; }
    void PurgeInput() override {}
    void PurgeOutput() override {}
    void SetSpeed(qint32) override {}
    qint64 written = 0;
};

// Start and Stop ignore their arguments, so whatever the archiver schedules on this timer never
// runs during the benchmark.
struct TIdleTimer final : IFrameTimer
{
    void Start(int) override {}
    void Stop() override {}
};

void BM_FullTextFrame(benchmark::State &state)
{
    // The inner scope destroys the QSettings object, which writes the file to disk before
    // TDF_Params opens it through env.Open.
    QTemporaryDir temp;
    const QString settingsPath = temp.filePath(u"settings.conf"_s);
    {
        QSettings s(settingsPath, QSettings::IniFormat);
        s.setValue(u"Directories/Archives"_s, QString(temp.path() + u"/archiwum/"_s));
        s.setValue(u"Options/Frame key"_s, QString::fromLatin1(Key));
    }
    TParamsEnvironment env;
    // Each call opens a new QSettings on the same file, so every reader sees what was written
    // above.
    env.Open = [settingsPath] { return std::make_unique<QSettings>(settingsPath, QSettings::IniFormat); };
    TDF_Params params(true, env);
    TCountingPort port;
    TIdleTimer timer;
    TDF_Arhiver arch(params, port, timer);
    using namespace TervioLink;
    const TFrameCodec codec(QByteArrayView(Key, 16));
    const QString printer = u"ABC 12345678"_s;
    // The medium and the report are opened once, before the loop. Every timed frame then takes the
    // text path into an already open report copy.
    const QByteArray medium = codec.Command(CmdOpenMedium, OpenMediumPayload(printer, 1, true), true, true);
    const QByteArray open =
        codec.Command(CmdOpenReport, OpenReportPayload(printer, 1, 1, DateField(2012, 3, 5), 0, 0), true, true);
    // The payload is MaxTextPayload bytes of 'x', with a newline at offsets 0, 42, 84 and so on.
    QByteArray text(MaxTextPayload, 'x');
    for (int i = 0; i < text.size(); i += 42)
        text[i] = '\n';
    const QByteArray frame = codec.Command(CmdReportText, text, true, true);
    arch.PortRxChar(medium.constData(), medium.size());
    arch.PortRxChar(open.constData(), open.size());

    int sinceOpen = 0;
    for (auto _ : state) {
        arch.PortRxChar(frame.constData(), frame.size());
        if (++sinceOpen == ReopenEvery) {
            state.PauseTiming();
            arch.PortRxChar(open.constData(), open.size());
            sinceOpen = 0;
            state.ResumeTiming();
        }
    }
    // The byte count covers the whole sealed frame, header and checksum included, not only the
    // text inside it.
    state.SetBytesProcessed(state.iterations() * frame.size());
}

} // namespace

BENCHMARK(BM_FullTextFrame)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
