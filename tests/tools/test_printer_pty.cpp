/*
 * Runs the simulator's pseudo-terminal printer port against a QSerialPort opened on its slave
 * path, as the archiver would. These tests run only on Unix; elsewhere a single placeholder test
 * skips. ReadFrom gathers bytes until the count arrives or five seconds pass.
 */
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QSerialPort>

#include "tervio-sim/PrinterPort.h"

#if defined(Q_OS_UNIX)

namespace {

QByteArray AllByteValues()
{
    // All 256 byte values in ascending order.
    QByteArray bytes;
    for (int b = 0; b < 256; ++b)
        bytes.append(char(b));
    return bytes;
}

QByteArray ReadFrom(QSerialPort &port, qsizetype count)
{
    QByteArray bytes;
    QDeadlineTimer deadline(5000);
    while (bytes.size() < count && !deadline.hasExpired()) {
        // Blocks only when nothing is buffered, and never past the deadline.
        if (port.bytesAvailable() == 0)
            port.waitForReadyRead(int(deadline.remainingTime()));
        bytes += port.readAll();
    }
    return bytes;
}

// Frames carry every byte value: the pseudo-terminal must pass CR, LF, XON, XOFF and DEL
// unchanged both ways and never echo the printer's bytes back to it.
TEST(PrinterPty, CarriesEveryByteValueBothWaysWithoutEcho)
{
    TPtyPrinterPort printer;
    printer.Write(QByteArrayLiteral("\x02\x01\x00\x00\x00\x03"));
    // The frame is written before anyone opens the slave side, and nothing may come back to the
    // printer.
    EXPECT_TRUE(printer.TakePending().isEmpty()) << "the frame came back as an echo";

    QSerialPort archiver;
    archiver.setPortName(printer.SlavePath());
    ASSERT_TRUE(archiver.open(QIODevice::ReadWrite)) << archiver.errorString().toStdString();
    // Discards whatever of the early frame waits at the slave, so the comparison sees only the 256
    // bytes.
    archiver.clear();

    const QByteArray bytes = AllByteValues();
    printer.Write(bytes);
    EXPECT_EQ(ReadFrom(archiver, bytes.size()), bytes);
    archiver.write(bytes);
    ASSERT_TRUE(archiver.waitForBytesWritten(5000));
    EXPECT_EQ(printer.Read(bytes.size(), 5000), bytes);
    // The archiver's bytes must not be echoed back either.
    EXPECT_TRUE(printer.TakePending().isEmpty());
}

TEST(PrinterPty, ReadGivesWhatCameWhenTheTimeRunsOut)
{
    TPtyPrinterPort printer;
    QSerialPort archiver;
    archiver.setPortName(printer.SlavePath());
    ASSERT_TRUE(archiver.open(QIODevice::ReadWrite));
    archiver.write("\x02\x05\x80");
    ASSERT_TRUE(archiver.waitForBytesWritten(5000));
    // Only three of the seven bytes asked for arrive, and after 200 ms Read returns them.
    EXPECT_EQ(printer.Read(7, 200), QByteArray("\x02\x05\x80"));
}

} // namespace

#else

TEST(PrinterPty, CarriesEveryByteValueBothWaysWithoutEcho)
{
    GTEST_SKIP() << "Windows has no pseudo-terminals: tervio-sim.exe takes a COM port there";
}

#endif
