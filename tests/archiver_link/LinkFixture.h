#pragma once

#include <memory>

#include <gtest/gtest.h>

#include <QByteArray>
#include <QList>
#include <QTemporaryDir>

#include "archiver/link/LinkTransport.h"
#include "archiver/link/TDF_Arhiver_class.h"
#include "shared/Clock.h"
#include "shared/TDF_Params_class.h"
#include "tervio-sim/PrinterFrames.h"

// Records what the engine does to the port.
struct TFakeTransport final : ILinkTransport
{
    bool Open(const QString &name) override;
    void Close() override { open = false; }
    bool IsOpen() const override { return open; }
    void Write(const quint8 *data, int size) override;
    void PurgeInput() override { ++purgedInput; }
    void PurgeOutput() override { ++purgedOutput; }
    void SetSpeed(qint32 bitsPerSecond) override { speed = bitsPerSecond; }

    bool open = false;
    bool refuseOpen = false;
    QString name;
    qint32 speed = 0;
    QList<QByteArray> writes;
    QList<qint32> speedOfWrite;
    int purgedInput = 0;
    int purgedOutput = 0;
};

struct TFakeTimer final : IFrameTimer
{
    void Start(int milliseconds) override;
    void Stop() override { running = false; }

    bool running = false;
    int interval = 0;
    int starts = 0;
};

inline constexpr char TestFrameKey[] = "Pelvaro-Test-Key";

// A port the archiver finds present, for the tests on a fake transport: the character device
// /dev/null; on Windows the first COM port the system lists (empty when it lists none).
QString PresentPort();
inline constexpr auto TestPrinter = "ABC 12345678";

// Payload fields laid out one after another, for payloads a healthy printer would not send.
struct TPayload
{
    QByteArray bytes;
    TPayload &Text(QByteArrayView text, int width);   // zero-padded field
    TPayload &U8(int v);
    TPayload &U16(int v);
    TPayload &U32(quint32 v);
    TPayload &Date(int year, int month, int day);
    TPayload &Raw(QByteArrayView raw);
    TPayload &Zeros(int count);
};

// An archiver on a fake port and timer, with its settings and archive in a temporary folder.
class TLinkFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Settings written before the archiver starts; override values in a test before MakeArchiver.
    void WriteSetting(const QString &key, const QVariant &value);
    void MakeArchiver();
    std::unique_ptr<TDF_Params> ReadSettings() const;

    // Feeds the bytes and returns what was written in answer (empty when nothing).
    QByteArray Feed(const QByteArray &bytes);
    // A frame with the payload as given; withCrc adds the checksum field.
    static QByteArray Frame(quint16 command, const QByteArray &payload, bool withCrc);
    // A frame whose payload is enciphered first.
    QByteArray Sealed(quint16 command, const QByteArray &clearPayload) const;
    QByteArray Send(quint16 command, const QByteArray &clearPayload) { return Feed(Sealed(command, clearPayload)); }
    QByteArray SendPlain(quint16 command, const QByteArray &payload = {});
    QByteArray Poll() { return SendPlain(0x7FFF); }
    static QByteArray Status(quint16 answer, quint8 state);
    // Checks a data answer's frame and checksum and returns its data, deciphered.
    QByteArray OpenData(const QByteArray &answer, quint16 code, quint8 state) const;

    // Opens medium 7 of TestPrinter, which exists afterwards.
    void OpenMedium(int disk = 7, const char *printer = TestPrinter);
    static QByteArray ReportOpen(int report, int year, int month, int day, quint32 length, int mode,
                                 int disk = 7, const char *printer = TestPrinter);
    static QByteArray ReportClose(int report, int year, int month, int day, quint32 length,
                                  int disk = 7, const char *printer = TestPrinter);
    // Stores a report copy the whole way (open, text, close, digest, keep).
    void StoreReport(int report, int year, int month, int day, const QByteArray &text, int mode = 0);
    QString Medium(int disk = 7) const;
    static QByteArray Sha1(const QByteArray &bytes);
    // Text padded with zero bytes to whole cipher blocks, as the printer sends it.
    static QByteArray Padded(const QByteArray &text);
    QByteArray Deciphered(QByteArray bytes) const;

    QTemporaryDir fTemp;
    QString fSettingsPath;
    QString fArchive;
    TFixedClock fClock{QDateTime(QDate(2012, 3, 5), QTime(14, 30, 15))};
    qint64 fFreeSpace = qint64(1) << 40;
    TWriteTextFn fWriteText;   // how the archiver writes report text; the system's when empty
    TFakeTransport fPort;
    TFakeTimer fTimer;
    std::unique_ptr<TDF_Params> fParams;
    std::unique_ptr<TDF_Arhiver> fArch;
    // The printer's side of the link, keyed like the archiver.
    static inline const TervioLink::TFrameCodec fCodec{QByteArrayView(TestFrameKey, 16)};
    static inline const QByteArray fKey24 = QByteArray("printer-key-0123456789AB");
};
