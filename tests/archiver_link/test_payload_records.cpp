/*
 * Checks the archiver's payload record readers against frames built the way the printer side
 * builds them. Each table row builds a frame with the shared codec and wraps a record class over
 * its raw bytes. It reads every field back as "name=value" text and compares the list with the
 * values that went in. Rows that have their own checksum also check two things: the frame ends one
 * byte after the checksum, and the checksum is an Adler-32 over the bytes from FrameCommandOffset
 * up to CrcAt. Two more tests tie the open-medium record's sizes to its frame and pin down how
 * TextUpToZero bounds text.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "archiver/link/LinkTypes.h"
#include "archiver/link/PayloadRecords.h"
#include "shared/Checksum.h"
#include "tervio-sim/PrinterFrames.h"

using namespace Qt::Literals::StringLiterals;
using namespace TervioLink;

// The archiver's payload readers against what the printer's side writes: every field comes back
// with its own value (no two alike, so a shifted offset shows), and a record's checksum sits where
// the printer puts it.
namespace {

const QString Printer = u"ABC 12345678"_s;
// Its Latin-1 text is what every EncodedKey field must read back as; see PrinterKeyText.
const QByteArray PrinterKey = "printer-key-0123456789AB";
const QByteArray Label = "etykieta_007.txt";
constexpr int Disk = 7;
constexpr int Report = 12;
// The four bytes all differ, so a ReportLength read in the wrong byte order yields a different
// number rather than the same one.
constexpr quint32 Length = 0x01020304;
const TDF_Date Day{2012, 3, 5};
const TDF_Date FirstDay{2011, 11, 28};
// Marks a row whose checksum check is skipped; a real CrcAt is a frame offset and so is not
// negative.
constexpr int NoOwnChecksum = -1;

// One codec is built on first use and shared by every row; the view is given the key's exact
// 16-byte length, so no terminating zero is part of the key.
const TFrameCodec &Codec()
{
    static const TFrameCodec codec{QByteArrayView("Pelvaro-Test-Key", 16)};
    return codec;
}

// The command frame as the printer sends it, payload in the clear.
QByteArray Frame(quint16 command, const QByteArray &payload)
{
    return Codec().Command(command, payload, false, true);
}

const quint8 *Bytes(const QByteArray &frame)
{
    // Records take a byte pointer, so this is a view into the array's storage, valid only while
    // that QByteArray lives unchanged.
    return reinterpret_cast<const quint8 *>(frame.constData());
}

QByteArray Date(const TDF_Date &d)
{
    // Builds the date bytes from the same TDF_Date that the expected values use, so a date read
    // back compares against its own source.
    return DateField(d.Year, d.Month, d.Day);
}

// Field values as "name=value", so a failing row names the field.
QString Field(const char *name, const QString &value)
{
    return QString::fromLatin1(name) + u'=' + value;
}
QString Field(const char *name, qint64 value)
{
    return Field(name, QString::number(value));
}
QString Field(const char *name, const TDF_Date &d)
{
    return Field(name, u"%1-%2-%3"_s.arg(d.Year).arg(d.Month).arg(d.Day));
}
QString Field(const char *name, const TEncodedKey &key)
{
    // The key's full byte size becomes Latin-1 text, so it compares with PrinterKeyText byte for
    // byte.
    return Field(name, QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(key.data()), qsizetype(key.size()))));
}

// One table row: frame builds a fresh frame on each run, and read wraps the record over that frame
// and returns its fields in the same order as expected.
struct TRecordRow
{
    // Also becomes the instance name through the naming lambda below, so it must be a valid gtest
    // name of letters, digits or underscores.
    const char *name;
    std::function<QByteArray()> frame;
    std::function<QStringList(const quint8 *)> read;   // the fields the record reads from the frame
    QStringList expected;
    int crcAt;                                         // NoOwnChecksum for a record without one
};

class PayloadRecords : public ::testing::TestWithParam<TRecordRow> {};

TEST_P(PayloadRecords, ReadEveryFieldWhereThePrinterWritesIt)
{
    // A record reads the frame in place: the frame outlives it.
    const QByteArray frame = GetParam().frame();
    EXPECT_EQ(GetParam().read(Bytes(frame)), GetParam().expected);
    // Rows marked NoOwnChecksum stop after the field comparison.
    if (const int crcAt = GetParam().crcAt; crcAt != NoOwnChecksum) {
        // The checksum at crcAt covers Command, Length and the payload.
        ASSERT_EQ(frame.size(), crcAt + FrameCrcSize + 1);
        // GetU32 reads the stored value at crcAt, which must equal Adler32 over the crcAt -
        // FrameCommandOffset bytes that start at FrameCommandOffset.
        EXPECT_EQ(GetU32(Bytes(frame) + crcAt), Adler32(Bytes(frame) + FrameCommandOffset, crcAt - FrameCommandOffset));
    }
}

// Expected text for every EncodedKey field, made with the same Latin-1 conversion that
// Field(TEncodedKey) applies.
const QString PrinterKeyText = QString::fromLatin1(PrinterKey);

INSTANTIATE_TEST_SUITE_P(
    Table, PayloadRecords,
    ::testing::Values(
        TRecordRow{"OpenMediumKeepingItsFiles",
                   [] { return Frame(CmdOpenMedium, OpenMediumPayload(Printer, Disk, true)); },
                   [](const quint8 *f) {
                       // The record is built over the frame bytes, and each accessor below reads
                       // its own offset from them.
                       const TDF_cmd_0x0002 r(f);
                       return QStringList{Field("CashRegister", r.CashRegister()), Field("DiskNumber", r.DiskNumber()),
                                          Field("KeepExisting", r.KeepExisting())};
                   },
                   {Field("CashRegister", Printer), Field("DiskNumber", Disk), Field("KeepExisting", 1)},
                   TDF_cmd_0x0002::CrcAt},
        TRecordRow{"OpenMediumAfresh", [] { return Frame(CmdOpenMedium, OpenMediumPayload(Printer, Disk, false)); },
                   [](const quint8 *f) { return QStringList{Field("KeepExisting", TDF_cmd_0x0002(f).KeepExisting())}; },
                   {Field("KeepExisting", 0)}, TDF_cmd_0x0002::CrcAt},
        TRecordRow{"OpenReportCopy",
                   [] { return Frame(CmdOpenReport, OpenReportPayload(Printer, Disk, Report, Date(Day), Length, 2)); },
                   [](const quint8 *f) {
                       // Mode 2 and the distinct Report, Day and Length values make any two
                       // swapped fields of this record show up.
                       const TDF_cmd_0x0003 r(f);
                       return QStringList{Field("CashRegister", r.CashRegister()), Field("DiskNumber", r.DiskNumber()),
                                          Field("FiscalReport", r.FiscalReport()), Field("ReportDate", r.ReportDate()),
                                          Field("ReportLength", r.ReportLength()), Field("Mode", r.Mode())};
                   },
                   {Field("CashRegister", Printer), Field("DiskNumber", Disk), Field("FiscalReport", Report),
                    Field("ReportDate", Day), Field("ReportLength", Length), Field("Mode", 2)},
                   TDF_cmd_0x0003::CrcAt},
        TRecordRow{"CloseReportCopy",
                   [] {
                       // The close-report builder takes the key as its first argument, whereas
                       // CloseLabel below prepends the key by hand.
                       return Frame(CmdCloseReport,
                                    CloseReportPayload(PrinterKey, Printer, Disk, Report, Date(Day), Length));
                   },
                   [](const quint8 *f) {
                       const TDF_cmd_0x0005 r(f);
                       return QStringList{Field("EncodedKey", r.EncodedKey()), Field("CashRegister", r.CashRegister()),
                                          Field("DiskNumber", r.DiskNumber()), Field("FiscalReport", r.FiscalReport()),
                                          Field("ReportDate", r.ReportDate()), Field("ReportLength", r.ReportLength())};
                   },
                   {Field("EncodedKey", PrinterKeyText), Field("CashRegister", Printer), Field("DiskNumber", Disk),
                    Field("FiscalReport", Report), Field("ReportDate", Day), Field("ReportLength", Length)},
                   TDF_cmd_0x0005::CrcAt},
        TRecordRow{"AskStoredDigest",
                   [] { return Frame(CmdStoredDigest, StoredDigestPayload(Printer, Disk, Report, Date(Day))); },
                   [](const quint8 *f) {
                       const TDF_cmd_0x0007 r(f);
                       return QStringList{Field("CashRegister", r.CashRegister()), Field("DiskNumber", r.DiskNumber()),
                                          Field("FiscalReport", r.FiscalReport()), Field("ReportDate", r.ReportDate())};
                   },
                   {Field("CashRegister", Printer), Field("DiskNumber", Disk), Field("FiscalReport", Report),
                    Field("ReportDate", Day)},
                   TDF_cmd_0x0007::CrcAt},
        TRecordRow{"OpenLabel", [] { return Frame(CmdOpenLabel, LabelPayload(Printer, Disk, Label)); },
                   [](const quint8 *f) {
                       // Label records carry no CrcAt of their own, so only their fields are
                       // checked.
                       const TDF_cmd_0x0013 r(f);
                       return QStringList{Field("CashRegister", r.CashRegister()), Field("DiskNumber", r.DiskNumber()),
                                          Field("FileName", r.FileName())};
                   },
                   {Field("CashRegister", Printer), Field("DiskNumber", Disk),
                    Field("FileName", QString::fromLatin1(Label))},
                   NoOwnChecksum},
        TRecordRow{"CloseLabel", [] { return Frame(CmdCloseLabel, PrinterKey + LabelPayload(Printer, Disk, Label)); },
                   [](const quint8 *f) {
                       // The payload is PrinterKey followed by the open-label payload, so the
                       // record must find the label fields right after the key bytes.
                       const TDF_cmd_0x0015 r(f);
                       return QStringList{Field("EncodedKey", r.EncodedKey()), Field("CashRegister", r.CashRegister()),
                                          Field("DiskNumber", r.DiskNumber()), Field("FileName", r.FileName())};
                   },
                   {Field("EncodedKey", PrinterKeyText), Field("CashRegister", Printer), Field("DiskNumber", Disk),
                    Field("FileName", QString::fromLatin1(Label))},
                   NoOwnChecksum},
        TRecordRow{"ComputeDiskKey",
                   [] {
                       // Start and end get different values (1 and FirstDay against Report and
                       // Day), so a reader that swaps the two ends fails.
                       return Frame(CmdComputeDiskKey,
                                    KeyRangePayload(Printer, Disk, 1, Date(FirstDay), Report, Date(Day)));
                   },
                   [](const quint8 *f) {
                       const TDF_cmd_0x0017 r(f);
                       return QStringList{Field("CashRegister", r.CashRegister()), Field("DiskNumber", r.DiskNumber()),
                                          Field("FiscalReportStart", r.FiscalReportStart()),
                                          Field("ReportDateStart", r.ReportDateStart()),
                                          Field("FiscalReportEnd", r.FiscalReportEnd()),
                                          Field("ReportDateEnd", r.ReportDateEnd())};
                   },
                   {Field("CashRegister", Printer), Field("DiskNumber", Disk), Field("FiscalReportStart", 1),
                    Field("ReportDateStart", FirstDay), Field("FiscalReportEnd", Report), Field("ReportDateEnd", Day)},
                   TDF_cmd_0x0017::CrcAt},
        TRecordRow{"StoreKeyFile", [] { return Frame(CmdStoreKeyFile, StoreKeyPayload(PrinterKey, Printer, Disk)); },
                   [](const quint8 *f) {
                       // Key first, then printer and medium; the record's checksum is checked at
                       // TDF_cmd_0x0019::CrcAt like the other checked rows.
                       const TDF_cmd_0x0019 r(f);
                       return QStringList{Field("EncodedKey", r.EncodedKey()), Field("CashRegister", r.CashRegister()),
                                          Field("DiskNumber", r.DiskNumber())};
                   },
                   {Field("EncodedKey", PrinterKeyText), Field("CashRegister", Printer), Field("DiskNumber", Disk)},
                   TDF_cmd_0x0019::CrcAt}),
    [](const auto &info) { return std::string(info.param.name); });

// The frame minus FrameOverheadChecked must equal Enciphered. Checked must equal the span from
// FrameCommandOffset to CrcAt, which is the span the table's checksum covers.
TEST(PayloadRecordSizes, OpenMediumEnciphersItsPayloadAndChecksTheRest)
{
    const QByteArray medium = Frame(CmdOpenMedium, OpenMediumPayload(Printer, Disk, true));
    EXPECT_EQ(medium.size() - FrameOverheadChecked, TDF_cmd_0x0002::Enciphered);
    EXPECT_EQ(TDF_cmd_0x0002::Checked, TDF_cmd_0x0002::CrcAt - FrameCommandOffset);
}

} // namespace

TEST(TextUpToZeroTest, StopsAtTheFirstZeroOrTheWidth)
{
    // Seven bytes plus the literal's own terminator: "ABC", a zero at index 3, then "DEF".
    const auto *bytes = reinterpret_cast<const quint8 *>("ABC\0DEF");
    // Width 7 reaches the zero, so the text ends at index 3.
    EXPECT_EQ(TextUpToZero(bytes, 7), QByteArrayView("ABC"));
    // Width 2 ends before the zero, giving the first two bytes.
    EXPECT_EQ(TextUpToZero(bytes, 2), QByteArrayView("AB"));
    // Starting on the zero itself gives empty text, even though non-zero bytes follow.
    EXPECT_TRUE(TextUpToZero(bytes + 3, 4).isEmpty());
}
