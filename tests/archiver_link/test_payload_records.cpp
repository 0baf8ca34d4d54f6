#include <gtest/gtest.h>

#include <algorithm>

#include <QByteArray>
#include <QString>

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
const QByteArray PrinterKey = "printer-key-0123456789AB";
const QByteArray Label = "etykieta_007.txt";
constexpr int Disk = 7;
constexpr int Report = 12;
constexpr quint32 Length = 0x01020304;
const TDF_Date Day{2012, 3, 5};
const TDF_Date FirstDay{2011, 11, 28};

class PayloadRecordsTest : public ::testing::Test
{
protected:
    // The command frame as the printer sends it, payload in the clear.
    QByteArray Frame(quint16 command, const QByteArray &payload) const
    {
        return fCodec.Command(command, payload, false, true);
    }
    static const quint8 *Bytes(const QByteArray &frame) { return reinterpret_cast<const quint8 *>(frame.constData()); }
    static QByteArray Date(const TDF_Date &d) { return DateField(d.Year, d.Month, d.Day); }
    static TEncodedKey Key()
    {
        TEncodedKey key{};
        std::copy(PrinterKey.begin(), PrinterKey.end(), key.begin());
        return key;
    }
    // The checksum at crcAt covers Command, Length and the payload.
    static void ExpectChecksumAt(const QByteArray &frame, int crcAt)
    {
        ASSERT_EQ(frame.size(), crcAt + FrameCrcSize + 1);
        EXPECT_EQ(GetU32(Bytes(frame) + crcAt), Adler32(Bytes(frame) + FrameCommandOffset, crcAt - FrameCommandOffset));
    }

    const TFrameCodec fCodec{QByteArrayView("Pelvaro-Test-Key", 16)};
};

} // namespace

TEST_F(PayloadRecordsTest, MediumAndReportCopyRecords)
{
    const QByteArray medium = Frame(CmdOpenMedium, OpenMediumPayload(Printer, Disk, true));
    const TDF_cmd_0x0002 open(Bytes(medium));
    EXPECT_EQ(open.CashRegister(), Printer);
    EXPECT_EQ(open.DiskNumber(), Disk);
    EXPECT_TRUE(open.KeepExisting());
    EXPECT_FALSE(TDF_cmd_0x0002(Bytes(Frame(CmdOpenMedium, OpenMediumPayload(Printer, Disk, false)))).KeepExisting());
    EXPECT_EQ(medium.size() - FrameOverheadChecked, TDF_cmd_0x0002::Enciphered);
    EXPECT_EQ(TDF_cmd_0x0002::Checked, TDF_cmd_0x0002::CrcAt - FrameCommandOffset);
    ExpectChecksumAt(medium, TDF_cmd_0x0002::CrcAt);

    const QByteArray opened = Frame(CmdOpenReport, OpenReportPayload(Printer, Disk, Report, Date(Day), Length, 2));
    const TDF_cmd_0x0003 copy(Bytes(opened));
    EXPECT_EQ(copy.CashRegister(), Printer);
    EXPECT_EQ(copy.DiskNumber(), Disk);
    EXPECT_EQ(copy.FiscalReport(), Report);
    EXPECT_EQ(copy.ReportDate(), Day);
    EXPECT_EQ(copy.ReportLength(), Length);
    EXPECT_EQ(copy.Mode(), 2);
    ExpectChecksumAt(opened, TDF_cmd_0x0003::CrcAt);

    const QByteArray closed =
        Frame(CmdCloseReport, CloseReportPayload(PrinterKey, Printer, Disk, Report, Date(Day), Length));
    const TDF_cmd_0x0005 close(Bytes(closed));
    EXPECT_EQ(close.EncodedKey(), Key());
    EXPECT_EQ(close.CashRegister(), Printer);
    EXPECT_EQ(close.DiskNumber(), Disk);
    EXPECT_EQ(close.FiscalReport(), Report);
    EXPECT_EQ(close.ReportDate(), Day);
    EXPECT_EQ(close.ReportLength(), Length);
    ExpectChecksumAt(closed, TDF_cmd_0x0005::CrcAt);

    const QByteArray asked = Frame(CmdStoredDigest, StoredDigestPayload(Printer, Disk, Report, Date(Day)));
    const TDF_cmd_0x0007 stored(Bytes(asked));
    EXPECT_EQ(stored.CashRegister(), Printer);
    EXPECT_EQ(stored.DiskNumber(), Disk);
    EXPECT_EQ(stored.FiscalReport(), Report);
    EXPECT_EQ(stored.ReportDate(), Day);
    ExpectChecksumAt(asked, TDF_cmd_0x0007::CrcAt);
}

TEST_F(PayloadRecordsTest, LabelAndDiskKeyRecords)
{
    // A record reads the frame in place: the frame outlives it.
    const QByteArray opened = Frame(CmdOpenLabel, LabelPayload(Printer, Disk, Label));
    const TDF_cmd_0x0013 open(Bytes(opened));
    EXPECT_EQ(open.CashRegister(), Printer);
    EXPECT_EQ(open.DiskNumber(), Disk);
    EXPECT_EQ(open.FileName(), QString::fromLatin1(Label));

    const QByteArray closed = Frame(CmdCloseLabel, PrinterKey + LabelPayload(Printer, Disk, Label));
    const TDF_cmd_0x0015 close(Bytes(closed));
    EXPECT_EQ(close.EncodedKey(), Key());
    EXPECT_EQ(close.CashRegister(), Printer);
    EXPECT_EQ(close.DiskNumber(), Disk);
    EXPECT_EQ(close.FileName(), QString::fromLatin1(Label));

    const QByteArray range =
        Frame(CmdComputeDiskKey, KeyRangePayload(Printer, Disk, 1, Date(FirstDay), Report, Date(Day)));
    const TDF_cmd_0x0017 compute(Bytes(range));
    EXPECT_EQ(compute.CashRegister(), Printer);
    EXPECT_EQ(compute.DiskNumber(), Disk);
    EXPECT_EQ(compute.FiscalReportStart(), 1);
    EXPECT_EQ(compute.ReportDateStart(), FirstDay);
    EXPECT_EQ(compute.FiscalReportEnd(), Report);
    EXPECT_EQ(compute.ReportDateEnd(), Day);
    ExpectChecksumAt(range, TDF_cmd_0x0017::CrcAt);

    const QByteArray keyFile = Frame(CmdStoreKeyFile, StoreKeyPayload(PrinterKey, Printer, Disk));
    const TDF_cmd_0x0019 store(Bytes(keyFile));
    EXPECT_EQ(store.EncodedKey(), Key());
    EXPECT_EQ(store.CashRegister(), Printer);
    EXPECT_EQ(store.DiskNumber(), Disk);
    ExpectChecksumAt(keyFile, TDF_cmd_0x0019::CrcAt);
}

TEST(TextUpToZeroTest, StopsAtTheFirstZeroOrTheWidth)
{
    const auto *bytes = reinterpret_cast<const quint8 *>("ABC\0DEF");
    EXPECT_EQ(TextUpToZero(bytes, 7), QByteArrayView("ABC"));
    EXPECT_EQ(TextUpToZero(bytes, 2), QByteArrayView("AB"));
    EXPECT_TRUE(TextUpToZero(bytes + 3, 4).isEmpty());
}
