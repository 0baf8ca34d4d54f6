#include "LinkHarness.h"

#include <cstdio>

#include <QDir>
#include <QFile>

#include "FuzzSupport.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// The archive lies this many folders below the root, so "../" five times still stays inside.
const QStringList ArchiveChain{u"w"_s, u"x"_s, u"y"_s, u"z"_s, u"v"_s};
constexpr qint64 PlentyOfSpace = qint64(1) << 40;
// The stream target's input starts with the seed of its cuts.
constexpr int StreamSeedBytes = 4;

// The frame with the lowest bit of its checksum flipped when spoil is set.
QByteArray Spoiled(QByteArray frame, bool spoil)
{
    if (spoil)
        frame[frame.size() - 1 - TervioLink::ChecksumSize] ^= 1;
    return frame;
}

} // namespace

TLinkHarness::TLinkHarness() : fClock(QDateTime(QDate(2012, 3, 5), QTime(14, 30, 15)))
{
    FuzzSupport::EnsureApplication();
    if (!fRoot.isValid())
        FuzzSupport::Fail(u"no temporary folder"_s);
    fArchive = fRoot.path() + u'/' + ArchiveChain.join(u'/') + u"/archive/"_s;
    fWorkDir = fRoot.filePath(u"cwd"_s);
    QDir().mkpath(fWorkDir);
    if (!QDir::setCurrent(fWorkDir))
        FuzzSupport::Fail(u"cannot enter "_s + fWorkDir);
    // The settings live in memory: the archiver stores them on nearly every 0x0002 and 0x0003,
    // and an INI file's lock and atomic save would take most of the time of an input.
    fInitialSettings = {{u"Directories/Archives"_s, fArchive},
                        {u"Options/COM port"_s, QString()},
                        {u"Options/Frame key"_s, QString::fromLatin1(FuzzFrameKey)},
                        {u"Options/Minimal free disk space"_s, 1}};
    fRecordPath = qEnvironmentVariable("PELVARO_FUZZ_RECORD");
    fTrace = qEnvironmentVariableIsSet("PELVARO_FUZZ_TRACE");
}

void TLinkHarness::Begin()
{
    QDir(fArchive).removeRecursively();
    QDir().mkpath(fArchive);
    fFreeSpace = PlentyOfSpace;
    fFrames = 0;
    fRecord = QByteArray(StreamSeedBytes, '\0');
    fTimer.running = false;

    TParamsEnvironment env;
    auto values = std::make_shared<TSettingsValues>(fInitialSettings);
    env.Open = [values]() -> TOpenSettings { return std::make_unique<TMemorySettingsStore>(values); };
    env.Clock = &fClock;
    fParams = std::make_unique<TDF_Params>(true, env);
    TArchiverEnv archEnv;
    archEnv.Clock = &fClock;
    archEnv.FreeSpace = [this](const QString &) { return fFreeSpace; };
    // The sink has no line to settle; waiting would only slow the search down.
    archEnv.Pause = [](unsigned long) {};
    fArch = std::make_unique<TDF_Arhiver>(*fParams, fPort, fTimer, archEnv);
    QObject::connect(fArch.get(), &TDF_Arhiver::CommandAnswered, [this](quint16 command, int state) {
        ++fFrames;
        if (fTrace)
            std::fprintf(stderr, "%04X -> %d\n", command, state);
    });
}

quint64 TLinkHarness::End()
{
    fArch.reset();
    fParams.reset();
    Check();
    if (!fRecordPath.isEmpty()) {
        QFile record(fRecordPath);
        if (!record.open(QIODevice::WriteOnly | QIODevice::Truncate) || record.write(fRecord) != fRecord.size())
            FuzzSupport::Fail(u"cannot write "_s + fRecordPath);
    }
    return fFrames;
}

void TLinkHarness::Feed(const QByteArray &bytes)
{
    if (!fRecordPath.isEmpty())
        fRecord += bytes;
    fArch->PortRxChar(bytes.constData(), bytes.size());
}

void TLinkHarness::Tick()
{
    if (!fTimer.running)
        return;
    fTimer.running = false;
    fArch->FrameTimeout();
}

QByteArray TLinkHarness::Frame(quint16 command, const QByteArray &payload, bool withCrc, bool badCrc) const
{
    return Spoiled(fCodec.Command(command, payload, false, withCrc), withCrc && badCrc);
}

QByteArray TLinkHarness::Sealed(quint16 command, const QByteArray &clearPayload, bool badCrc) const
{
    return Spoiled(fCodec.Command(command, clearPayload, true, true), badCrc);
}

void TLinkHarness::Check() const
{
    // Nothing but the working folder and the folder chain at the root.
    const QDir root(fRoot.path());
    for (const QString &name : root.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
        if (name != ArchiveChain.first() && name != u"cwd"_s)
            FuzzSupport::Fail(u"written outside the archive: "_s + root.filePath(name));
    }
    QString folder = fRoot.path();
    for (qsizetype i = 0; i < ArchiveChain.size(); ++i) {
        folder += u'/' + ArchiveChain[i];
        const QString expected = i + 1 < ArchiveChain.size() ? ArchiveChain[i + 1] : u"archive"_s;
        const QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        if (names != QStringList{expected})
            FuzzSupport::Fail(u"written outside the archive, in "_s + folder + u": "_s + names.join(u", "_s));
    }
    if (!QDir(fWorkDir).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
        FuzzSupport::Fail(u"written into the working folder "_s + fWorkDir);
}
