#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDirIterator>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

#include "ArchiverRig.h"
#include "shared/TBlowfish_cipher_class.h"
#include "shared/TDiskLabel_class.h"
#include "shared/TextReader.h"
#include "TestSupport.h"

using namespace Qt::Literals::StringLiterals;

// sarvikd and tervio-sim talk over two pseudo-terminals joined by socat, each program opening
// its end as a serial port; the archive sarvikd builds is then compared with the copy the
// virtual printer kept of everything it sent.
namespace {

const QByteArray FrameKey = "E2E-TEST-KEY-016";   // a test value, used nowhere else
const QString Printer = u"ABC 12345678"_s;
const QString MediumFolder = u"ABC_12345678.003/"_s;
const QStringList ReportPaths = {u"2024/02/27/0001"_s, u"2024/02/28/0002"_s, u"2024/02/29/0003"_s,
                                 u"2024/03/01/0004"_s};

QByteArray Sha1(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha1);
}

// The digest a 48-byte digest file seals: its second half deciphered; empty unless the four
// bytes after the digest are zero.
QByteArray Sealed(const QByteArray &file)
{
    if (file.size() != 48)
        return {};
    QByteArray half = file.mid(24);
    TBlowfish_cipher(FrameKey).Execute(blf_decode, half.data(), half.size());
    return half.endsWith(QByteArray(4, '\0')) ? half.left(20) : QByteArray();
}

QStringList FilesUnder(const QString &root)
{
    QStringList files;
    QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(root).relativeFilePath(it.next());
    files.sort();
    return files;
}

struct TRun
{
    QString Archive;      // ends with "/"
    QString Card;         // the printer's own copy of the medium
    QString Settings;
    QString SimOutput;
    QString DaemonLog;
    int SimExit = -1;
    int DaemonExit = -1;
    QString Failure;      // why the run could not take place
    QString LineFailure;  // why no serial line joined printer and archiver
};

class ArchivingSession : public ::testing::Test
{
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override
    {
        PELVARO_NEED_LINE(fRun->LineFailure);
        ASSERT_TRUE(fRun->Failure.isEmpty()) << fRun->Failure.toStdString();
    }

    QString Archived(const QString &relative) const { return fRun->Archive + MediumFolder + relative; }
    QString Kept(const QString &relative) const { return fRun->Card + u'/' + MediumFolder + relative; }

    static inline QTemporaryDir *fDir = nullptr;
    static inline TRun *fRun = nullptr;
};

void ArchivingSession::SetUpTestSuite()
{
    fDir = new QTemporaryDir;
    fRun = new TRun;
    TRun &run = *fRun;
    TArchiverRig rig(fDir->path(), FrameKey);
    run.Failure = rig.Failure();
    run.LineFailure = rig.LineFailure();
    run.Archive = rig.Archive();
    run.Settings = rig.Settings();
    run.Card = fDir->path() + u"/card"_s;
    if (!run.Failure.isEmpty())
        return;
    // Leftovers of an earlier interrupted transfer, and a file that is none.
    TestSupport::WriteFile(run.Archive + MediumFolder + u"0777.txt"_s, "part");
    TestSupport::WriteFile(run.Archive + MediumFolder + u"0777.skt"_s, QByteArray(48, 'x'));
    TestSupport::WriteFile(run.Archive + MediumFolder + u"uwagi.txt"_s, "notes");

    run.SimExit = rig.RunPrinter({u"--printer"_s, Printer, u"--medium"_s, u"3"_s, u"--days"_s, u"4"_s,
                                  u"--first-date"_s, u"2024-02-27"_s, u"--receipts"_s, u"12"_s,
                                  u"--part-send-every"_s, u"2"_s, u"--leftovers"_s, u"--card"_s, run.Card,
                                  u"--quiet"_s},
                                 run.SimOutput);
    run.DaemonExit = rig.Stop();
    run.DaemonLog = rig.DaemonLog();
}

void ArchivingSession::TearDownTestSuite()
{
    delete fRun;
    delete fDir;
}

TEST_F(ArchivingSession, PrinterAcceptsEveryAnswerAndArchiverStopsCleanly)
{
    EXPECT_EQ(fRun->SimExit, 0) << fRun->SimOutput.toStdString();
    EXPECT_TRUE(fRun->SimOutput.contains(u"Dni: 4"_s)) << fRun->SimOutput.toStdString();
    // The log names commands and states, never the key.
    EXPECT_TRUE(fRun->DaemonLog.contains(u"0x0004 -> 0xAA"_s));
    EXPECT_FALSE(fRun->DaemonLog.contains(QString::fromLatin1(FrameKey)));
#ifdef Q_OS_WIN
    GTEST_SKIP() << "answers checked; the clean stop is not: Windows has no SIGTERM for a console program";
#endif
    EXPECT_EQ(fRun->DaemonExit, 0) << fRun->DaemonLog.toStdString();
}

TEST_F(ArchivingSession, ArchiveHoldsExactlyWhatThePrinterKept)
{
    QStringList expected;
    for (const QString &report : ReportPaths)
        expected << MediumFolder + report + u".skt"_s << MediumFolder + report + u".txt"_s;
    expected << MediumFolder + u"ABC_12345678_003.skt"_s << MediumFolder + u"etykieta_003.skt"_s
             << MediumFolder + u"etykieta_003.txt"_s << MediumFolder + u"uwagi.txt"_s;
    expected.sort();
    EXPECT_EQ(FilesUnder(fRun->Archive), expected);
    for (const QString &file : FilesUnder(fRun->Card)) {
        EXPECT_EQ(TestSupport::ReadFile(fRun->Archive + file), TestSupport::ReadFile(fRun->Card + u'/' + file))
            << file.toStdString();
    }
}

// Days 2 and 4 went in part-send mode: their copies were moved out of the medium folder into
// their date folders, the printer's bytes unchanged.
TEST_F(ArchivingSession, ReportCopiesAreTheBytesSentWithDigestFilesThatSealTheirSha1)
{
    for (const QString &report : ReportPaths) {
        const QByteArray text = TestSupport::ReadFile(Archived(report + u".txt"_s));
        ASSERT_FALSE(text.isEmpty()) << report.toStdString();
        EXPECT_EQ(text, TestSupport::ReadFile(Kept(report + u".txt"_s)));
        EXPECT_TRUE(ReadTextLines(text).last().startsWith(u' ')) << "a copy ends with its printout's end line";
        const QByteArray digestFile = TestSupport::ReadFile(Archived(report + u".skt"_s));
        EXPECT_EQ(Sealed(digestFile), Sha1(text)) << report.toStdString();
        EXPECT_EQ(digestFile.left(24), TestSupport::ReadFile(Kept(report + u".skt"_s)).left(24))
            << "the printer's encoded key, stored unchanged";
    }
    EXPECT_FALSE(QFileInfo::exists(Archived(u"0002.txt"_s)));
    EXPECT_FALSE(QFileInfo::exists(Archived(u"0004.txt"_s)));
}

TEST_F(ArchivingSession, ClosedLabelIsStoredWithItsDigest)
{
    const QByteArray text = TestSupport::ReadFile(Archived(u"etykieta_003.txt"_s));
    EXPECT_EQ(Sealed(TestSupport::ReadFile(Archived(u"etykieta_003.skt"_s))), Sha1(text));
    TDiskLabel label;
    label.LoadFromLines(ReadTextLines(text));
    EXPECT_EQ(label.Number, 3);
    EXPECT_EQ(label.CashRegister, Printer);
    EXPECT_TRUE(label.IsClosed());
    EXPECT_EQ(label.ReportFrom, 1);
    EXPECT_EQ(label.ReportTo, 4);
    EXPECT_EQ(label.ReportFromDate, QDate(2024, 2, 27));
    EXPECT_EQ(label.ReportToDate, QDate(2024, 3, 1));
}

TEST_F(ArchivingSession, KeyFileSealsTheDigestOfTheReportDigestsInNumberOrder)
{
    QByteArray digests;
    for (const QString &report : ReportPaths)
        digests += Sha1(TestSupport::ReadFile(Archived(report + u".txt"_s)));
    const QByteArray keyFile = TestSupport::ReadFile(Archived(u"ABC_12345678_003.skt"_s));
    EXPECT_EQ(Sealed(keyFile), Sha1(digests));
    EXPECT_EQ(keyFile, TestSupport::ReadFile(Kept(u"ABC_12345678_003.skt"_s)));
}

// Sealing the medium removes the copies that never closed (9999, a part-send copy, an older one
// with its digest file) from the medium folder itself, and nothing else.
TEST_F(ArchivingSession, SealingRemovesLeftoversOfInterruptedTransfers)
{
    for (const QString &name : {u"9999.txt"_s, u"0005.txt"_s, u"0777.txt"_s, u"0777.skt"_s})
        EXPECT_FALSE(QFileInfo::exists(Archived(name))) << name.toStdString();
    EXPECT_TRUE(QFileInfo::exists(Archived(u"uwagi.txt"_s)));
}

TEST_F(ArchivingSession, SettingsNameTheCurrentMediumAndNoOpenCopy)
{
    QSettings settings(fRun->Settings, QSettings::IniFormat);
    settings.beginGroup(u"Current cash register"_s);
    EXPECT_EQ(settings.value(u"Cash register"_s).toString(), Printer);
    EXPECT_EQ(settings.value(u"Disk number"_s).toString(), u"3"_s);
    EXPECT_EQ(QDir::cleanPath(settings.value(u"Disk directory"_s).toString()),
              QDir::cleanPath(fRun->Archive + MediumFolder));
    EXPECT_TRUE(settings.value(u"Disk directory"_s).toString().endsWith(u'/'));
    EXPECT_EQ(settings.value(u"Report file"_s).toString(), QString());
    // Only the next 0x0003 clears the mode; the last day went in part-send mode.
    EXPECT_EQ(settings.value(u"Part report send mode"_s).toString(), u"1"_s);
    settings.endGroup();
    EXPECT_EQ(settings.value(u"Options/Frame key"_s).toString(), QString::fromLatin1(FrameKey))
        << "the archiver never writes the key";
}

} // namespace

// The edge cases of the link, sent by the printer's probe to an archiver fresh from its start.
TEST(LinkProbe, ArchiverAnswersEveryEdgeCaseAsThePrinterExpects)
{
    QTemporaryDir dir;
    TArchiverRig rig(dir.path(), FrameKey);
    PELVARO_NEED_LINE(rig.LineFailure());
    ASSERT_TRUE(rig.Failure().isEmpty()) << rig.Failure().toStdString();
    QString output;
    const int exit = rig.RunPrinter({u"--probe"_s, u"--printer"_s, Printer, u"--medium"_s, u"9"_s,
                                     u"--first-date"_s, u"2024-02-27"_s},
                                    output);
    EXPECT_EQ(exit, 0) << output.toStdString();
    EXPECT_TRUE(output.contains(u"0 rozbieżności"_s)) << output.toStdString();
#ifdef Q_OS_WIN
    GTEST_SKIP() << "answers checked; the clean stop is not: Windows has no SIGTERM for a console program";
#endif
    EXPECT_EQ(rig.Stop(), 0) << rig.DaemonLog().toStdString();
}

// Two printers on one host: one sarvikd per settings file and port, sharing the temporary folder
// where their locks live; both archive what their printer sends while the other runs.
TEST(SeveralPrinters, EachArchiverKeepsItsOwnPrintersMedium)
{
    QTemporaryDir dir;
    const QString shared = dir.filePath(u"tmp"_s);
    ASSERT_TRUE(QDir().mkpath(shared));
    ASSERT_TRUE(QDir().mkpath(dir.filePath(u"a"_s)));
    ASSERT_TRUE(QDir().mkpath(dir.filePath(u"b"_s)));
    TArchiverRig first(dir.filePath(u"a"_s), FrameKey, shared);
    PELVARO_NEED_LINE(first.LineFailure());
    ASSERT_TRUE(first.Failure().isEmpty()) << first.Failure().toStdString();
    TArchiverRig second(dir.filePath(u"b"_s), FrameKey, shared);
    PELVARO_NEED_LINE(second.LineFailure());
    ASSERT_TRUE(second.Failure().isEmpty()) << second.Failure().toStdString();

    const QStringList printers{u"ABC 12345678"_s, u"XYZ 87654321"_s};
    TArchiverRig *rigs[2] = {&first, &second};
    for (int i = 0; i < 2; ++i) {
        QString output;
        const int exit = rigs[i]->RunPrinter({u"--printer"_s, printers[i], u"--medium"_s, u"1"_s, u"--days"_s,
                                              u"1"_s, u"--first-date"_s, u"2024-02-27"_s, u"--receipts"_s,
                                              u"2"_s, u"--quiet"_s},
                                             output);
        EXPECT_EQ(exit, 0) << output.toStdString();
    }
    for (int i = 0; i < 2; ++i) {
        const QString own = rigs[i]->Archive() + QString(printers[i]).replace(u' ', u'_') + u".001/"_s;
        EXPECT_TRUE(QFileInfo::exists(own + u"2024/02/27/0001.txt"_s)) << FilesUnder(rigs[i]->Archive()).join(u' ').toStdString();
        EXPECT_TRUE(QFileInfo::exists(own + u"2024/02/27/0001.skt"_s));
        const QString others = rigs[i]->Archive() + QString(printers[1 - i]).replace(u' ', u'_') + u".001"_s;
        EXPECT_FALSE(QFileInfo::exists(others));
    }
#ifdef Q_OS_WIN
    GTEST_SKIP() << "answers checked; the clean stop is not: Windows has no SIGTERM for a console program";
#endif
    for (TArchiverRig *rig : rigs)
        EXPECT_EQ(rig->Stop(), 0) << rig->DaemonLog().toStdString();
}
