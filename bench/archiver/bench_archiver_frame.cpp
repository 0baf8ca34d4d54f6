// One full 0x0004 frame through the engine: assembly, checksum, decipher, append to the open
// report copy and the answer, on a port that only counts what is written.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QSettings>
#include <QTemporaryDir>

#include "archiver/link/TDF_Arhiver_class.h"
#include "shared/Checksum.h"
#include "shared/TBlowfish_cipher_class.h"
#include "shared/TDF_Params_class.h"

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr char Key[] = "Pelvaro-Benchkey";
constexpr int ReopenEvery = 20000;   // keeps the copy on disk below ~40 MB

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

struct TIdleTimer final : IFrameTimer
{
    void Start(int) override {}
    void Stop() override {}
};

QByteArray Field(const char *text, int width)
{
    QByteArray f(text);
    f.append(QByteArray(width - f.size(), '\0'));
    return f;
}

QByteArray U16(int v) { return QByteArray(1, char(v & 0xFF)) + char((v >> 8) & 0xFF); }
QByteArray U32(quint32 v) { return U16(int(v & 0xFFFF)) + U16(int(v >> 16)); }

QByteArray SealedFrame(const TBlowfish_cipher &cipher, quint16 command, QByteArray payload)
{
    cipher.Execute(blf_encode, payload.data(), payload.size());
    QByteArray frame = QByteArray(1, '\x02') + U16(command) + U16(int(payload.size())) + payload;
    frame += U32(Adler32(frame.constData() + 1, frame.size() - 1));
    return frame + '\x03';
}

void BM_FullTextFrame(benchmark::State &state)
{
    QTemporaryDir temp;
    const QString settingsPath = temp.filePath(u"settings.conf"_s);
    {
        QSettings s(settingsPath, QSettings::IniFormat);
        s.setValue(u"Directories/Archives"_s, QString(temp.path() + u"/archiwum/"_s));
        s.setValue(u"Options/Frame key"_s, QString::fromLatin1(Key));
    }
    TParamsEnvironment env;
    env.Open = [settingsPath] { return std::make_unique<QSettings>(settingsPath, QSettings::IniFormat); };
    TDF_Params params(true, env);
    TCountingPort port;
    TIdleTimer timer;
    TDF_Arhiver arch(params, port, timer);
    const TBlowfish_cipher cipher(QByteArrayView(Key, 16));

    const QByteArray medium = SealedFrame(cipher, 0x0002, Field("ABC 12345678", 13) + U16(1) + '\x01');
    const QByteArray open = SealedFrame(cipher, 0x0003, Field("ABC 12345678", 13) + U16(1) + U16(1)
                                                            + U16(2012) + '\x03' + '\x05' + U32(0)
                                                            + QByteArray(7, '\0'));
    QByteArray text(2064, 'x');
    for (int i = 0; i < text.size(); i += 42)
        text[i] = '\n';
    const QByteArray frame = SealedFrame(cipher, 0x0004, text);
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
