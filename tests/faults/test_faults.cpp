/*
 * Runs a real sarvikd through TFaultRig and acts as its printer with TPatientPrinter while
 * injecting faults: kills at random frames, bursts of random bytes, removal of the serial device,
 * a full file system, and kills at chosen points of a transfer. Afterwards LostCopies reads the
 * archive from disk. Every copy the printer saw kept must be whole with a matching digest file,
 * and no valid digest may cover a partial text. StartRig must run before any use of fRig or
 * fPrinter.
 */
#include <algorithm>
#include <map>
#include <numeric>
#include <vector>
#include <random>
#include <set>

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QStorageInfo>
#include <QTemporaryDir>

#include "FaultRig.h"
#include "PatientPrinter.h"
#include "shared/TBlowfish_cipher_class.h"
#include "tervio-sim/PrinterFrames.h"

using namespace Qt::Literals::StringLiterals;
using namespace TervioLink;

namespace {

// How long each port read in Exchange waits.
constexpr int AnswerTimeoutMs = 1000;
// Used when PELVARO_FUZZ_KILLS is unset or not a positive number.
constexpr int DefaultKills = 10;
constexpr int Attempts = 8;
constexpr int PortPollMs = 5000;        // the archiver looks at the port list every second
constexpr qsizetype DaySize = 24000;    // a dozen text frames a day
// A fixed seed makes the kill plan and noise bursts the same on every run.
constexpr quint32 KillSeed = 20121105;
constexpr int Bursts = 10;

QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    // A missing or unreadable file reads as empty, so it never equals a non-empty copy.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

int KillCount()
{
    bool ok = false;
    const int kills = qEnvironmentVariableIntValue("PELVARO_FAULT_KILLS", &ok);
    return ok && kills > 0 ? kills : DefaultKills;
}

class FaultTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
#ifdef Q_OS_WIN
        GTEST_SKIP() << "the rig takes the device away as Linux does: a pseudo-terminal behind a symbolic "
                        "link, which Windows lacks; the faults run in the Linux checks";
#endif
    }
    void StartRig(const QString &archive)
    {
        // The rig's root is the test's temporary folder, while the archive may lie elsewhere, such
        // as on a mounted tmpfs.
        fRig = std::make_unique<TFaultRig>(fTemp.path(), archive);
        ASSERT_TRUE(fRig->Failure().isEmpty()) << qPrintable(fRig->Failure());
        ASSERT_TRUE(fRig->StartDaemon()) << qPrintable(fRig->Failure());
        fPrinter = std::make_unique<TPatientPrinter>(*fRig, AnswerTimeoutMs);
    }
    // The folder expected for FaultPrinter and FaultMedium 7.
    QString Medium() const { return fRig->Archive() + u"ABC_12345678.007/"_s; }
    QString CopyPath(const TDayCopy &copy) const
    {
        // Example: report 3 gives Medium() + "yyyy/MM/dd/0003.txt" for its date.
        return Medium() + copy.Date.toString(u"yyyy/MM/dd/"_s) + u"%1.txt"_s.arg(copy.Report, 4, 10, QChar(u'0'));
    }
    // True when the digest file next to path holds the key and the SHA-1 of path's text.
    bool DigestMatches(const QString &path, const QByteArray &key) const
    {
        // The digest sits next to the text with the extension .skt in place of .txt. It must hold
        // the key, then enciphered data of Sha1Size + 4 bytes. An empty key skips the key check;
        // the scan below uses that.
        const QByteArray digest = ReadAll(path.chopped(3) + u"skt"_s);
        if (digest.size() != EncodedKeySize + Sha1Size + 4 || (!key.isEmpty() && digest.left(EncodedKeySize) != key))
            return false;
        const QByteArray sealed = fRig->Codec().Decipher(digest.mid(EncodedKeySize));
        // The deciphered part must be the SHA-1 of the text on disk followed by four zero bytes.
        return sealed == QCryptographicHash::hash(ReadAll(path), QCryptographicHash::Sha1) + QByteArray(4, '\0');
    }
    // Every kept copy is whole with a matching digest; no digest anywhere vouches for a text that
    // is not the whole copy. Returns the kept copies that are not whole.
    int LostCopies(const std::map<int, TDayCopy> &all, const std::set<int> &kept) const
    {
        int lost = 0;
        for (const int report : kept) {
            const TDayCopy &copy = all.at(report);
            // Whole means the text on disk equals the copy byte for byte and its digest matches.
            const bool whole = ReadAll(CopyPath(copy)) == copy.Text && DigestMatches(CopyPath(copy), copy.EncodedKey);
            EXPECT_TRUE(whole) << "report " << report;
            lost += whole ? 0 : 1;
        }
        for (QDirIterator it(Medium(), {u"*.skt"_s}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
            const QString skt = it.next();
            const QString text = skt.chopped(3) + u"txt"_s;
            // Digests that do not verify vouch for nothing and are skipped.
            if (!DigestMatches(text, {}))
                continue;
            // The report number comes from the file's base name: "0003" gives 3.
            const int report = QFileInfo(text).baseName().toInt();
            EXPECT_TRUE(all.count(report) && ReadAll(text) == all.at(report).Text)
                << "a valid digest over an incomplete copy: " << qPrintable(text);
        }
        return lost;
    }

    // Mounts a tmpfs of the given size at mount, unmounted again after the test; empty, or why it
    // could not be mounted.
    QString MountSmallFileSystem(const QString &mount, const QString &size)
    {
        QDir().mkpath(mount);
        QProcess mounter;
        // Output is merged so the error text can be shown on failure.
        mounter.setProcessChannelMode(QProcess::MergedChannels);
        mounter.start(u"mount"_s, {u"-t"_s, u"tmpfs"_s, u"-o"_s, u"size="_s + size, u"tmpfs"_s, mount});
        if (!mounter.waitForFinished() || mounter.exitStatus() != QProcess::NormalExit || mounter.exitCode() != 0) {
            const QString why = QString::fromLocal8Bit(mounter.readAll().trimmed());
            return why.isEmpty() ? u"mount: status %1"_s.arg(mounter.exitCode()) : why;
        }
        // Set only on success, so TearDown unmounts only what this test mounted.
        fMount = mount;
        return {};
    }
    void TearDown() override
    {
        if (fMount.isEmpty())
            return;
        // The printer refers to the rig, so it goes first; both are released before the unmount.
        fPrinter.reset();
        fRig.reset();
        QProcess::execute(u"umount"_s, {fMount});
    }

    QTemporaryDir fTemp;
    QString fMount;
    std::unique_ptr<TFaultRig> fRig;
    std::unique_ptr<TPatientPrinter> fPrinter;
};

} // namespace

TEST_F(FaultTest, ArchiverKilledAtRandomPointsLosesNoKeptCopy)
{
    StartRig(fTemp.filePath(u"archive/"_s));
    const int kills = KillCount();
    // Example: with 10 kills the test runs 10 + 2 + 2 = 14 days, 10 of which get a kill.
    const int days = kills + kills / 4 + 2;
    // One kill on each of `kills` days chosen at random, at a random frame of that day's
    // transfer; half of them while the archiver handles the frame, half once it has answered.
    constexpr int FramesPerDay = int(DaySize / MaxTextPayload) + 4;
    std::mt19937 random(KillSeed);
    std::vector<int> order(static_cast<size_t>(days));
    std::iota(order.begin(), order.end(), 0);
    // The first kills entries of the shuffled days become the distinct days that get a kill.
    std::shuffle(order.begin(), order.end(), random);
    std::uniform_int_distribution<int> frameOf(0, FramesPerDay - 1);
    std::bernoulli_distribution afterAnswer(0.5);
    struct TKill { int Frame; bool AfterAnswer; };
    std::map<int, TKill> plan;
    for (int i = 0; i < kills; ++i)
        plan[order[size_t(i)]] = TKill{frameOf(random), afterAnswer(random)};

    int killed = 0;
    int today = -1;
    qint64 firstFrameOfDay = 0;
    bool killedToday = false;
    // Fires at most once per planned day, in the planned phase, at the first frame whose distance
    // from the day's first frame reaches the planned offset. Repeats and retries count as frames
    // too.
    const auto killAt = [&](qint64 frame, bool answered) {
        const auto it = plan.find(today);
        if (it == plan.end() || killedToday || it->second.AfterAnswer != answered ||
            frame - firstFrameOfDay < it->second.Frame)
            return;
        killedToday = true;
        fRig->KillDaemon();
        ++killed;
        // The daemon is restarted at once, so the printer's repeat or retry finds it running.
        ASSERT_TRUE(fRig->StartDaemon()) << qPrintable(fRig->Failure());
    };
    fPrinter->AfterWrite = [&](qint64 frame) {
        // firstFrameOfDay is reset to -1 each day and set by that day's first write.
        if (today >= 0 && firstFrameOfDay < 0)
            firstFrameOfDay = frame;
        killAt(frame, false);
    };
    fPrinter->AfterAnswer = [&](qint64 frame, const QByteArray &) { killAt(frame, true); };

    std::map<int, TDayCopy> all;
    std::set<int> kept;
    for (int day = 0; day < days; ++day) {
        today = day;
        firstFrameOfDay = -1;
        killedToday = false;
        // Sizes grow 97 bytes a day so that day texts differ in length; report numbers start at 1.
        const TDayCopy copy = MakeDayCopy(day + 1, QDate(2012, 3, 1).addDays(day), DaySize + day * 97);
        all[copy.Report] = copy;
        if (fPrinter->StoreWithRetries(copy, Attempts))
            kept.insert(copy.Report);
        // Stops when an ASSERT inside a hook (a failed restart) has failed.
        ASSERT_FALSE(HasFatalFailure());
    }
    const int lost = LostCopies(all, kept);
    std::printf("kills done: %d, copies checked: %d, copies lost: %d\n", killed, int(kept.size()), lost);
    EXPECT_EQ(killed, kills);
    EXPECT_EQ(int(kept.size()), int(all.size())) << "the printer gave up on a copy";
    EXPECT_EQ(lost, 0);
    EXPECT_EQ(fPrinter->Mismatches(), 0);
}

TEST_F(FaultTest, FrameAfterABurstOfRandomBytesIsAnsweredWithinOneFrameTimeout)
{
    StartRig(fTemp.filePath(u"archive/"_s));
    // The medium is opened before the noise, so the final transfer starts from a known state.
    ASSERT_TRUE(fPrinter->OpenMedium());
    std::mt19937 random(KillSeed);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> length(1, 3000);
    const QByteArray timeRequest = fRig->Codec().Bare(CmdPcTime);
    const QByteArray timeAnswerStart = QByteArray::fromHex("0201800900AA");
    for (int burst = 0; burst < Bursts; ++burst) {
        // Random bursts of 1 to 3000 bytes of any value.
        QByteArray noise(length(random), Qt::Uninitialized);
        for (char &c : noise)
            c = char(byte(random));
        fRig->Printer().Write(noise);
        // The first try may land in the noise; one answer timeout later the frame timer has
        // cleared the buffer, so the second try must be answered.
        const QByteArray first = fPrinter->Exchange(timeRequest);
        if (first.startsWith(timeAnswerStart))
            continue;
        EXPECT_TRUE(fPrinter->Exchange(timeRequest).startsWith(timeAnswerStart)) << "burst " << burst;
    }
    // A single attempt: after the noise, a full transfer must succeed without retry.
    EXPECT_TRUE(fPrinter->StoreWithRetries(MakeDayCopy(1, QDate(2012, 3, 1), DaySize), 1));
}

TEST_F(FaultTest, SerialDeviceRemovedMidTransferIsReopenedAndTheNextTransferSucceeds)
{
    StartRig(fTemp.filePath(u"archive/"_s));
    const TDayCopy copy = MakeDayCopy(1, QDate(2012, 3, 1), DaySize);
    int frames = 0;
    // The fifth answer comes in the middle of the text frames when none are lost. From then on
    // Exchange returns empty, so the transfer fails.
    fPrinter->AfterAnswer = [&](qint64, const QByteArray &) {
        if (++frames == 5)
            fRig->RemoveDevice();
    };
    EXPECT_TRUE(fPrinter->OpenMedium());
    EXPECT_FALSE(fPrinter->StoreCopy(copy));
    // Cleared so that frames sent after the device returns do not remove it again.
    fPrinter->AfterAnswer = {};
    // The daemon looks at the port list each second, so PortPollMs leaves room for it to log the
    // close and later the reopening.
    ASSERT_TRUE(fRig->WaitForLog(u"port zamknięty"_s, PortPollMs)) << qPrintable(fRig->Log());
    fRig->RestoreDevice();
    ASSERT_TRUE(fRig->WaitForLog(u"port otwarty"_s, PortPollMs)) << qPrintable(fRig->Log());
    // One attempt must do once the device is back.
    ASSERT_TRUE(fPrinter->StoreWithRetries(copy, 1));
    EXPECT_EQ(LostCopies({{1, copy}}, {1}), 0);
}

TEST_F(FaultTest, FullFileSystemAnswersNoSpaceKeepsWhatWasStoredAndGoesOnOnceFreed)
{
    const QString mount = fTemp.filePath(u"small"_s);
    if (const QString refused = MountSmallFileSystem(mount, u"3m"_s); !refused.isEmpty())
        GTEST_SKIP() << "a small file system cannot be mounted here (needs root and tmpfs): " << qPrintable(refused);
    QFile filler(mount + u"/filler"_s);
    ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
    // 1200 KiB of filler in a 3 MiB tmpfs. With 100000-byte copies, at most 40 of them run out of
    // space before the loop ends.
    ASSERT_EQ(filler.write(QByteArray(1200 * 1024, 'x')), 1200 * 1024);
    filler.close();
    StartRig(mount + u"/archive/"_s);

    std::map<int, TDayCopy> all;
    std::set<int> kept;
    int refusal = -1;
    // Stops at the first transfer that is refused and records its state.
    for (int report = 1; report <= 40 && refusal < 0; ++report) {
        const TDayCopy copy = MakeDayCopy(report, QDate(2012, 3, 1).addDays(report), 100000);
        all[report] = copy;
        if (fPrinter->StoreWithRetries(copy, 1))
            kept.insert(report);
        else
            refusal = fPrinter->LastRefusal();
    }
    EXPECT_TRUE(refusal == StateNoSpace || refusal == StateError) << "state " << refusal;
    EXPECT_FALSE(kept.empty());
    EXPECT_EQ(LostCopies(all, kept), 0);

    ASSERT_TRUE(QFile::remove(mount + u"/filler"_s));
    const TDayCopy after = MakeDayCopy(99, QDate(2012, 5, 1), 100000);
    all[99] = after;
    // Two attempts after the filler is removed, so the failed transfer can be redone from the
    // start.
    EXPECT_TRUE(fPrinter->StoreWithRetries(after, 2));
    kept.insert(99);
    EXPECT_EQ(LostCopies(all, kept), 0);
}

namespace {

quint8 StateOf(const QByteArray &answer)
{
    // Answers too short to hold a state byte give 0xEE.
    return answer.size() > 5 ? quint8(answer[5]) : quint8(0xEE);
}

} // namespace

TEST_F(FaultTest, TextOnAFileSystemThatFillsUpIsAcknowledgedOnlyOnceOnDisk)
{
    const QString mount = fTemp.filePath(u"small"_s);
    if (const QString refused = MountSmallFileSystem(mount, u"1m"_s); !refused.isEmpty())
        GTEST_SKIP() << "a small file system cannot be mounted here (needs root and tmpfs): " << qPrintable(refused);
    StartRig(mount + u"/archive/"_s);
    const TFrameCodec &codec = fRig->Codec();
    const TDayCopy copy = MakeDayCopy(1, QDate(2012, 3, 1), 60000);
    ASSERT_TRUE(fPrinter->OpenMedium());
    ASSERT_EQ(fPrinter->Ask(codec.Command(CmdOpenReport,
                                          OpenReportPayload(QString::fromLatin1(FaultPrinter), FaultMedium, 1,
                                                            DateField(copy.Date), 0, 0),
                                          true, true)),
              codec.StatusAnswer(CmdOpenReport, StateOk));
    // Leaves room for a few frames of text, so that the disk fills in the middle of the copy.
    QFile filler(mount + u"/filler"_s);
    ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
    // Room for three full text frames plus 1000 bytes, so a 60000-byte copy fills the disk
    // partway.
    const qint64 room = 3 * MaxTextPayload + 1000;
    // Fills in chunks of at most 64 KiB until the free space is no more than room.
    for (qint64 left = QStorageInfo(mount).bytesAvailable(); left > room; left = QStorageInfo(mount).bytesAvailable())
        ASSERT_GT(filler.write(QByteArray(int(qMin<qint64>(left - room, 64 * 1024)), 'x')), 0);
    filler.close();

    QByteArray acknowledged;
    int refused = 0;
    for (const QByteArray &frame : TextPayloads(copy.Text)) {
        const QByteArray answer = fPrinter->Exchange(codec.Command(CmdReportText, frame, true, true));
        // Text counts as acknowledged only while no frame has been refused. Every answer from the
        // first refusal on must be the error state.
        if (refused == 0 && answer == codec.StatusAnswer(CmdReportText, StateOk))
            acknowledged += frame;
        else
            EXPECT_EQ(answer, codec.StatusAnswer(CmdReportText, StateError)) << "frame after " << refused << " refusals";
        refused += answer == codec.StatusAnswer(CmdReportText, StateOk) ? 0 : 1;
        // After every frame, all acknowledged text must already be on disk.
        EXPECT_TRUE(ReadAll(CopyPath(copy)).startsWith(acknowledged));
    }
    EXPECT_GE(acknowledged.size(), MaxTextPayload);
    EXPECT_GT(refused, 1);
    // The close declares only the length that actually reached the disk.
    const QByteArray close = fPrinter->Ask(codec.Command(
        CmdCloseReport,
        CloseReportPayload(copy.EncodedKey, QString::fromLatin1(FaultPrinter), FaultMedium, 1, DateField(copy.Date),
                           quint32(ReadAll(CopyPath(copy)).size())),
        true, true));
    // The status part of the 59-byte answer; the printer's reader leaves the zeros behind.
    EXPECT_EQ(close, codec.StatusAnswer(CmdCloseReport, StateError));
    // Keep is refused as invalid after the failed close, and no digest file is left behind.
    // Discard is accepted and removes the text.
    EXPECT_EQ(fPrinter->Ask(codec.OneByte(CmdKeepReport, KeepByte)), codec.StatusAnswer(CmdKeepReport, StateInvalid));
    EXPECT_FALSE(QFileInfo::exists(CopyPath(copy).chopped(3) + u"skt"_s));
    EXPECT_EQ(fPrinter->Ask(codec.OneByte(CmdKeepReport, DiscardByte)), codec.StatusAnswer(CmdKeepReport, StateOk));
    EXPECT_FALSE(QFileInfo::exists(CopyPath(copy)));

    ASSERT_TRUE(QFile::remove(mount + u"/filler"_s));
    EXPECT_TRUE(fPrinter->StoreWithRetries(copy, 1));
    EXPECT_EQ(LostCopies({{1, copy}}, {1}), 0);
}

TEST_F(FaultTest, ArchiverKilledAfterAnAnswerHasTheAcknowledgedTextOnDisk)
{
    StartRig(fTemp.filePath(u"archive/"_s));
    const TFrameCodec &codec = fRig->Codec();
    const QString printer = QString::fromLatin1(FaultPrinter);
    struct TKillCase
    {
        const char *name;
        int frames;      // text frames answered before the kill; -1: all, and the digest too
        quint8 keep;     // the answer to 0x0006 keep from the restarted archiver
    };
    const TKillCase cases[] = {
        {"after the first frame", 1, StateInvalid},
        {"after five frames", 5, StateInvalid},
        {"after the digest", -1, StateOk},
    };
    int report = 0;
    for (const TKillCase &c : cases) {
        ++report;
        const TDayCopy copy = MakeDayCopy(report, QDate(2012, 3, 1).addDays(report), DaySize);
        const QList<QByteArray> frames = TextPayloads(copy.Text);
        ASSERT_TRUE(fPrinter->OpenMedium()) << c.name;
        ASSERT_EQ(fPrinter->Ask(codec.Command(CmdOpenReport,
                                              OpenReportPayload(printer, FaultMedium, copy.Report,
                                                                DateField(copy.Date), 0, 0),
                                              true, true)),
                  codec.StatusAnswer(CmdOpenReport, StateOk))
            << c.name;
        // -1 means every frame, then the close with its digest.
        const int sent = c.frames < 0 ? int(frames.size()) : c.frames;
        QByteArray acknowledged;
        for (int i = 0; i < sent; ++i) {
            ASSERT_EQ(fPrinter->Ask(codec.Command(CmdReportText, frames[i], true, true)),
                      codec.StatusAnswer(CmdReportText, StateOk))
                << c.name;
            acknowledged += frames[i];
        }
        if (c.frames < 0) {
            QByteArray answer = fPrinter->Ask(codec.Command(
                CmdCloseReport,
                CloseReportPayload(copy.EncodedKey, printer, FaultMedium, copy.Report, DateField(copy.Date),
                                   quint32(copy.Text.size())),
                true, true));
            // Keeps asking while the archiver reports the wait state.
            while (StateOf(answer) == StateWait)
                answer = fPrinter->Exchange(codec.Bare(CmdRepeat));
            ASSERT_EQ(answer.size(), CloseReportAnswerSize) << c.name;
        }
        fRig->KillDaemon();
        // Byte for byte what was acknowledged: nothing held back in the archiver's memory.
        EXPECT_EQ(ReadAll(CopyPath(copy)), acknowledged.left(c.frames < 0 ? copy.Text.size() : acknowledged.size()))
            << c.name;
        ASSERT_TRUE(fRig->StartDaemon()) << qPrintable(fRig->Failure());
        // The restarted archiver refuses keep as invalid for a transfer cut before its digest, and
        // accepts keep once the digest had been answered.
        EXPECT_EQ(fPrinter->Ask(codec.OneByte(CmdKeepReport, KeepByte)), codec.StatusAnswer(CmdKeepReport, c.keep))
            << c.name;
        if (c.keep == StateOk) {
            EXPECT_EQ(LostCopies({{copy.Report, copy}}, {copy.Report}), 0) << c.name;
        } else {
            // A refused copy can still be discarded, which removes its text.
            EXPECT_EQ(fPrinter->Ask(codec.OneByte(CmdKeepReport, DiscardByte)),
                      codec.StatusAnswer(CmdKeepReport, StateOk))
                << c.name;
            EXPECT_FALSE(QFileInfo::exists(CopyPath(copy))) << c.name;
        }
    }
}
