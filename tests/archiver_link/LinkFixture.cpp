/*
 * Implements the test doubles and helpers for the link tests. The doubles are a transport that
 * records writes, a timer that records starts, and a payload builder. TLinkFixture ties the
 * settings file, clock, free space, port and timer to a TDF_Arhiver. SetUp writes the settings,
 * and MakeArchiver reads them into TDF_Params and builds the archiver, so a WriteSetting only
 * takes effect at the next MakeArchiver. Feed passes bytes to the archiver and returns its latest
 * write; the frame helpers build requests through fCodec, and OpenData checks an answer's frame
 * and deciphers it.
 */
#include "LinkFixture.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSettings>

#include "archiver/link/LinkTypes.h"
#include "shared/Checksum.h"

using namespace Qt::Literals::StringLiterals;

bool TFakeTransport::Open(const QString &aName)
{
    // The name is kept even when refuseOpen makes the open fail.
    name = aName;
    open = !refuseOpen;
    return open;
}

void TFakeTransport::Write(const quint8 *data, int size)
{
    // Each write is kept as a separate entry, along with the speed set when it was made.
    writes.append(QByteArray(reinterpret_cast<const char *>(data), size));
    speedOfWrite.append(speed);
}

void TFakeTimer::Start(int milliseconds)
{
    running = true;
    interval = milliseconds;
    // starts counts every Start, so tests can tell that the timer was restarted.
    ++starts;
}

TPayload &TPayload::Text(QByteArrayView text, int width)
{
    // Unlike a printer's field, a text of width characters fills it without a terminating zero.
    bytes.append(text.first(qMin(text.size(), qsizetype(width))));
    // For example, "AB" at width 4 becomes "AB" plus two zero bytes, while "ABCDE" at width 4
    // becomes "ABCD".
    bytes.append(QByteArray(width - qMin(text.size(), qsizetype(width)), '\0'));
    return *this;
}

TPayload &TPayload::U8(int v)
{
    bytes.append(char(v));
    return *this;
}

TPayload &TPayload::U16(int v)
{
    // The value is narrowed to 16 bits, and TervioLink::AppendU16 decides the byte order.
    TervioLink::AppendU16(bytes, quint16(v));
    return *this;
}

TPayload &TPayload::U32(quint32 v)
{
    TervioLink::AppendU32(bytes, v);
    return *this;
}

TPayload &TPayload::Date(int year, int month, int day)
{
    bytes.append(TervioLink::DateField(year, month, day));
    return *this;
}

TPayload &TPayload::Raw(QByteArrayView raw)
{
    bytes.append(raw);
    return *this;
}

TPayload &TPayload::Zeros(int count)
{
    bytes.append(QByteArray(count, '\0'));
    return *this;
}

void TLinkFixture::SetUp()
{
    ASSERT_TRUE(fTemp.isValid());
    fSettingsPath = fTemp.filePath(u"settings.conf"_s);
    // The trailing separator lets Medium append a folder name directly.
    fArchive = fTemp.filePath(u"archiwum"_s) + QDir::separator();
    ASSERT_TRUE(QDir().mkpath(fArchive));
    WriteSetting(u"Directories/Archives"_s, fArchive);
    // No port by default: listing the system's ports is slow and most tests never need one.
    WriteSetting(u"Options/COM port"_s, QString());
    WriteSetting(u"Options/Frame key"_s, QString::fromLatin1(TestFrameKey));
}

QString PresentPort()
{
#ifdef Q_OS_WIN
    QStringList ports;
    TDF_Arhiver::ListComPorts(ports, QString());
    // value(0) gives an empty string when no port is listed.
    return ports.value(0);
#else
    // Elsewhere, any existing device path serves.
    return QStringLiteral("/dev/null");
#endif
}

void TLinkFixture::TearDown()
{
    // Resetting here removes the archiver before the fixture's other members are destroyed.
    fArch.reset();
}

void TLinkFixture::WriteSetting(const QString &key, const QVariant &value)
{
    // QSettings writes the value when it is destroyed at the end of this function.
    QSettings settings(fSettingsPath, QSettings::IniFormat);
    settings.setValue(key, value);
}

std::unique_ptr<TDF_Params> TLinkFixture::ReadSettings() const
{
    TParamsEnvironment env;
    const QString path = fSettingsPath;
    // The opener captures the path by value and makes a new QSettings each time it is called.
    env.Open = [path] { return std::make_unique<QSettings>(path, QSettings::IniFormat); };
    env.Clock = &fClock;
    return std::make_unique<TDF_Params>(true, env);
}

void TLinkFixture::MakeArchiver()
{
    // The old archiver is removed before the new parameters it was given are replaced.
    fArch.reset();
    fParams = ReadSettings();
    TArchiverEnv env;
    env.Clock = &fClock;
    // The lambda reads fFreeSpace on each call, so a test can change the free space after the
    // archiver is built.
    env.FreeSpace = [this](const QString &) { return fFreeSpace; };
    env.WriteText = fWriteText;
    fArch = std::make_unique<TDF_Arhiver>(*fParams, fPort, fTimer, env);
}

QByteArray TLinkFixture::Feed(const QByteArray &bytes)
{
    const qsizetype before = fPort.writes.size();
    fArch->PortRxChar(bytes.constData(), bytes.size());
    // When the archiver writes several times, only the last write is returned; when it writes
    // nothing, the result is empty.
    return fPort.writes.size() > before ? fPort.writes.last() : QByteArray();
}

QByteArray TLinkFixture::Frame(quint16 command, const QByteArray &payload, bool withCrc)
{
    // The frame is built without ciphering, with the CRC included only when withCrc is set.
    return fCodec.Command(command, payload, false, withCrc);
}

QByteArray TLinkFixture::Deciphered(QByteArray bytes) const
{
    return fCodec.Decipher(std::move(bytes));
}

QByteArray TLinkFixture::Sealed(quint16 command, const QByteArray &clearPayload) const
{
    // The payload is ciphered and the CRC is always included.
    return fCodec.Command(command, clearPayload, true, true);
}

QByteArray TLinkFixture::SendPlain(quint16 command, const QByteArray &payload)
{
    return Feed(Frame(command, payload, false));
}

QByteArray TLinkFixture::Status(quint16 answer, quint8 state)
{
    return fCodec.StatusAnswer(answer, state);
}

QByteArray TLinkFixture::OpenData(const QByteArray &answer, quint16 code, quint8 state) const
{
    // The frame checked here is laid out as: a start byte, a 16-bit code, a 16-bit length, length
    // bytes starting with the state, a 32-bit Adler32 over bytes 1 to 4 + length, and an end byte.
    // That totals 10 + length, so a length of 1 gives the minimum of 11 bytes.
    EXPECT_GE(answer.size(), 11);
    // A short answer is not read any further, so the reads below never go past its end.
    if (answer.size() < 11)
        return {};
    const auto *b = reinterpret_cast<const quint8 *>(answer.constData());
    const int length = GetU16(b + 3);
    EXPECT_EQ(answer.size(), 10 + length);
    EXPECT_EQ(b[0], FrameStart);
    EXPECT_EQ(GetU16(b + 1), code);
    EXPECT_EQ(b[5], state);
    EXPECT_EQ(b[answer.size() - 1], FrameEnd);
    EXPECT_EQ(GetU32(b + 5 + length), Adler32(b + 1, 4 + length));
    // The bytes after the state byte, length − 1 of them, are deciphered and returned.
    return Deciphered(answer.mid(6, length - 1));
}

void TLinkFixture::OpenMedium(int disk, const char *printer)
{
    // The open is expected to answer with plain OK status on 0x8002.
    const QByteArray answer = Send(0x0002, TervioLink::OpenMediumPayload(QString::fromLatin1(printer), disk, true));
    ASSERT_EQ(answer, Status(0x8002, st_ok));
}

QByteArray TLinkFixture::ReportOpen(int report, int year, int month, int day, quint32 length,
                                    int mode, int disk, const char *printer)
{
    return TervioLink::OpenReportPayload(QString::fromLatin1(printer), disk, report,
                                         TervioLink::DateField(year, month, day), length, mode);
}

QByteArray TLinkFixture::ReportClose(int report, int year, int month, int day, quint32 length,
                                     int disk, const char *printer)
{
    // The close payload is built with the fixture's fKey24.
    return TervioLink::CloseReportPayload(fKey24, QString::fromLatin1(printer), disk, report,
                                          TervioLink::DateField(year, month, day), length);
}

void TLinkFixture::StoreReport(int report, int year, int month, int day, const QByteArray &text, int mode)
{
    // The report is opened, its padded text sent, and then closed. The close answer is compared on
    // its first 7 bytes and must report a wait.
    ASSERT_EQ(Send(0x0003, ReportOpen(report, year, month, day, quint32(text.size()), mode)),
              Status(0x8003, st_ok));
    ASSERT_EQ(Send(0x0004, Padded(text)), Status(0x8004, st_ok));
    const QByteArray closed = Send(0x0005, ReportClose(report, year, month, day, quint32(text.size())));
    ASSERT_EQ(closed.left(7), Status(0x8005, st_wait));
    // The test waits for the archiver's pending tasks to finish before polling. It expects a
    // 59-byte answer and then sends 0x0006 with ctl_keep, unciphered.
    fArch->WaitForTasks();
    ASSERT_EQ(Poll().size(), 59);
    ASSERT_EQ(SendPlain(0x0006, QByteArray(1, char(ctl_keep))), Status(0x8006, st_ok));
}

QString TLinkFixture::Medium(int disk) const
{
    // The disk number is padded to three digits, so disk 2 gives ABC_12345678.002/.
    return fArchive + u"ABC_12345678.%1/"_s.arg(disk, 3, 10, QChar(u'0'));
}

QByteArray TLinkFixture::Sha1(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha1);
}

QByteArray TLinkFixture::Padded(const QByteArray &text)
{
    return TervioLink::PaddedText(text);
}
