/*
 * Runs one archive task on its own thread, chosen by command number, and reports through the
 * task's parameter record: outputs go into its fields and the Result code is stored last. Each
 * task checks that the paths it writes or removes stay inside the archive folder, and flushes
 * files and the folders holding new entries so they survive a power loss. Tasks that change the
 * current medium or report file update the shared settings under their lock and save them.
 */
#include "archiver/link/TThreadFunc.h"

#include <algorithm>
#include <optional>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "shared/AppError.h"
#include "shared/ArchiveGuard.h"
#include "shared/ArchiveLayout.h"
#include "shared/DigestSeal.h"
#include "shared/DurableFile.h"
#include "shared/TDF_Params_class.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// Disk sizes are given in decimal megabytes: 700 means 700,000,000 bytes.
constexpr qint64 BytesPerMegabyte = 1000000;
// A report path ends with YYYY/MM/DD/NNNN.txt: 19 characters, the date in its first ten.
constexpr int DatedReportTail = 19;
constexpr quint32 UnknownLength = 0xFFFFFFFFu;
// YYYY/MM/DD above a dated report copy, the medium folder above them.
constexpr int DateFolderDepth = 3;

TDF_Date DateFromReportPath(const QString &path)
{
    // Only the last 19 characters count: year at 0-3, month at 5-6, day at 8-9; a piece that is
    // not a number gives 0 for its field.
    const QString tail = QDir::fromNativeSeparators(path).right(DatedReportTail);
    auto part = [&](int from, int length) {
        bool ok = false;
        const int value = tail.mid(from, length).toInt(&ok);
        return ok ? value : 0;
    };
    return {quint16(part(0, 4)), quint8(part(5, 2)), quint8(part(8, 2))};
}

// Flushes a file already written and closed by someone else.
void SyncExistingFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        throw TAppError(u"Nie można otworzyć pliku %1"_s.arg(QDir::toNativeSeparators(path)));
    SyncFile(file);
}

// The folders of a new file up to depth levels above it, so its entry survives a power loss too.
void SyncFolderChain(const QString &file, int depth)
{
    QDir folder = QFileInfo(file).absoluteDir();
    // depth + 1 folders: for a dated report with depth 3 these are the day, month and year folders
    // and the medium folder; the loop stops early at the root.
    for (int i = 0; i <= depth; ++i) {
        SyncDirectory(folder.absolutePath());
        if (!folder.cdUp())
            break;
    }
}

} // namespace

QString CurrentMedium(const TDF_Params &params)
{
    QString medium = params.CurrentDiskDirectory();
    if (medium.isEmpty())
        throw TAppError(u"Nie wybrano nośnika"_s);
    return medium;
}

TThreadFunc::TThreadFunc(int aCommand, TthrParams *aCmdParams, TDF_Params &aParams,
                         QByteArrayView frameKey, TFreeSpaceFn freeSpace)
    : fCommand(aCommand), fCmdParams(aCmdParams), fParams(aParams), fblowfish(frameKey),
      fFreeSpace(std::move(freeSpace))
{
    // Stored here, before the thread starts, so a poll of a reused record does not read its
    // previous result as final.
    fCmdParams->Result.store(ResultRunning, std::memory_order_release);
    setObjectName(u"task-%1"_s.arg(aCommand));
}

TThreadFunc::~TThreadFunc()
{
    // Destroying a QThread that still runs is fatal in Qt; waiting here makes deletion block until
    // run has returned.
    wait();
}

void TThreadFunc::run()
{
    int result = ResultFailed;
    try {
        // Any exception, typed or not, ends as ResultFailed; typed ones are logged under the
        // thread's task-N name.
        result = Execute();
    } catch (const std::exception &e) {
        qWarning("%s: %s", qPrintable(objectName()), qPrintable(ErrorText(e)));
        result = ResultFailed;
    } catch (...) {
        result = ResultFailed;
    }
    // Written last: the printer's poll trusts every other field once it sees the final value.
    fCmdParams->Result.store(result, std::memory_order_release);
}

int TThreadFunc::Execute()
{
    // The record is cast to the type the command implies, so the caller must pass a matching
    // record; an unknown command returns ResultBadTask without touching it.
    switch (fCommand) {
    case RemoveDirectoryTask:
        return RemoveDirectory(*static_cast<TthrRemoveDirectoryParams *>(fCmdParams));
    case DiskLabelTask:
        return WriteDiskLabel(*static_cast<TthrDiskLabelParams *>(fCmdParams));
    case ReportSHA1Task:
        return ReportSHA1(*static_cast<TthrReportSHA1Params *>(fCmdParams));
    case FileSHA1Task:
        return FileSHA1(*static_cast<TthrFileSHA1Params *>(fCmdParams));
    case DiskKeyTask:
        return DiskKey(*static_cast<TthrDiskKeyParams *>(fCmdParams));
    default:
        return ResultBadTask;
    }
}

int TThreadFunc::RemoveDirectory(TthrRemoveDirectoryParams &p)
{
    const QString folder = QDir::cleanPath(p.Directory);
    const QString archive = fParams.ArchiveDirectory();
    if (!RemoveArchiveTree(archive, folder))
        return ResultFailed;
    const qint64 free = fFreeSpace(QFileInfo(folder).absolutePath());
    // Widened before multiplying: 4,700 megabytes give 4,700,000,000 bytes, beyond a 32-bit int.
    // Free space is measured on the parent, since the folder itself was just removed.
    if (free < qint64(p.DiskSize) * BytesPerMegabyte)
        return ResultNoSpace;
    if (!QDir().mkpath(folder))
        return ResultFailed;
    RequireInsideArchive(archive, folder);
    // The parent is synced so the new folder's entry is durable before the settings name it.
    SyncDirectory(QFileInfo(folder).absolutePath());
    // The lock covers the three setters and the save, so the file gets them together.
    auto lock = fParams.Lock();
    fParams.SetCurrentDiskDirectory(p.Directory);
    fParams.SetCurrentCashRegister(p.CashRegister);
    fParams.SetCurrentDiskNumber(p.DiskNumber);
    fParams.WriteParams();
    return ResultDone;
}

int TThreadFunc::WriteDiskLabel(TthrDiskLabelParams &p)
{
    const TSha1 digest = Sha1OfBytes(p.Text);
    // Zeroing first leaves the bytes after the 20-byte digest at zero.
    p.sha1Key.fill(0);
    std::copy(digest.begin(), digest.end(), p.sha1Key.begin());
    const QString medium = CurrentMedium(fParams);
    const QString archive = fParams.ArchiveDirectory();
    // Both paths are checked before either file is written, so a refusal leaves neither written.
    RequireInsideArchive(archive, LabelFilePath(medium, p.FileName), TMediumLink::Followed);
    RequireInsideArchive(archive, LabelDigestPath(medium, p.FileName), TMediumLink::Followed);
    WriteFileDurably(LabelFilePath(medium, p.FileName), p.Text);
    WriteDigestFile(LabelDigestPath(medium, p.FileName), p.EncodedKey, digest, fblowfish);
    return ResultDone;
}

int TThreadFunc::ReportSHA1(TthrReportSHA1Params &p)
{
    QString file = fParams.CurrentReportFile();
    const QString archive = fParams.ArchiveDirectory();
    RequireInsideArchive(archive, file, TMediumLink::Followed);
    // In part-send mode a fiscal report is moved from the current report file into its dated
    // folder before it is hashed; otherwise the current file is hashed where it lies.
    if (p.FiscalReport > 0 && fParams.PartReportSendMode()) {
        const QString dateFolder = DateFolderPath(fParams.CurrentDiskDirectory(), p.ReportDate.Year,
                                                  p.ReportDate.Month, p.ReportDate.Day);
        // No folder on the way may be a link; a target that is one is removed as the link.
        RequireInsideArchive(archive, dateFolder, TMediumLink::Followed);
        if (!QDir().mkpath(dateFolder))
            return ResultFailed;
        const QString target = ReportFilePath(dateFolder, p.FiscalReport);
        // QFile::exists follows links and misses a dangling one, so isSymLink is asked too; the
        // old copy must go because QFile::rename does not overwrite.
        if ((QFile::exists(target) || QFileInfo(target).isSymLink())
            && !RemoveArchiveFile(archive, target, TMediumLink::Followed))
            return ResultFailed;
        // Nor may the digest of the replaced copy lie beside the new text.
        const QString targetDigest = DigestFilePath(target);
        if ((QFile::exists(targetDigest) || QFileInfo(targetDigest).isSymLink())
            && !RemoveArchiveFile(archive, targetDigest, TMediumLink::Followed))
            return ResultFailed;
        if (!QFile::rename(file, target))
            return ResultFailed;
        SyncDirectory(dateFolder);
        SyncDirectory(QFileInfo(file).absolutePath());
        file = target;
        // The settings then name the moved copy, so later steps find the report at its new place.
        auto lock = fParams.Lock();
        fParams.SetCurrentReportFile(file);
        fParams.WriteParams();
    }
    SyncExistingFile(file);
    SyncFolderChain(file, DateFolderDepth);
    const TSha1 digest = *Sha1OfFile(file);
    p.sha1Key = digest;
    RequireInsideArchive(archive, DigestFilePath(file), TMediumLink::Followed);
    WriteDigestFile(DigestFilePath(file), p.EncodedKey, digest, fblowfish);
    return ResultDone;
}

int TThreadFunc::FileSHA1(TthrFileSHA1Params &p)
{
    // The normalized register name is written back, so the caller sees the form that was used.
    p.CashRegister = CashRegisterFolderForm(p.CashRegister);
    const QString archive = fParams.ArchiveDirectory();
    // Names carry the number in capitals: a file system that minds case must find what one
    // that does not would.
    const QString medium = MediumFolderPath(archive, p.CashRegister.toUpper(), p.DiskNumber);
    QString textPath;
    QString digestPath;
    // Year 0 selects a medium label, with FiscalReport as its number; otherwise FiscalReport 0
    // names the register's report kept without a medium, and any other number a dated report copy.
    if (p.ReportDate.Year == 0) {
        const QString label = LabelFileName(p.FiscalReport);
        textPath = LabelFilePath(medium, label);
        digestPath = LabelDigestPath(medium, label);
    } else {
        textPath = p.FiscalReport != 0
            ? ReportFilePath(DateFolderPath(medium, p.ReportDate.Year, p.ReportDate.Month,
                                            p.ReportDate.Day),
                             p.FiscalReport)
            : NoMediumReportPath(archive, p.CashRegister.toUpper());
        digestPath = DigestFilePath(textPath);
    }
    const TSha1 digest = *Sha1OfFile(textPath);
    const TDigestFile stored = ReadDigestFile(digestPath, fblowfish);
    // The stored encoded key is returned even on a mismatch; only a match copies the opened
    // digest.
    p.EncodedKey = stored.EncodedKey;
    if (!stored.Matches(digest))
        return ResultMismatch;
    std::copy_n(stored.Opened.begin(), Sha1Size, p.sha1Key.begin());
    return ResultDone;
}

int TThreadFunc::DiskKey(TthrDiskKeyParams &p)
{
    const QDate from(p.ReportDateStart.Year, p.ReportDateStart.Month, p.ReportDateStart.Day);
    const QDate to(p.ReportDateEnd.Year, p.ReportDateEnd.Month, p.ReportDateEnd.Day);
    // An invalid bound throws, so the task ends as ResultFailed.
    if (!from.isValid() || !to.isValid())
        throw TAppError(u"Nieprawidłowy zakres dat klucza dysku"_s);
    // Set by the digest check that stops the key at a copy its digest file does not vouch for.
    int stoppedWith = ResultFailed;
    // Records which copy broke the chain: its report number, the date read from its path and its
    // length, or UnknownLength when the file is gone; it then hands back no digest.
    const auto mismatch = [&](int n, const QString &copy) -> std::optional<TSha1> {
        const QFileInfo info(copy);
        p.ErrorFiscalReport = quint16(n);
        p.ErrorReportDate = DateFromReportPath(copy);
        p.ErrorReportLength = info.exists() ? quint32(info.size()) : UnknownLength;
        stoppedWith = ResultMismatch;
        return std::nullopt;
    };
    const auto digestOf = [&](int n, const QString &copy) -> std::optional<TSha1> {
        // A copy without its digest (one reopened by 0x0003 and not sent again) vouches for
        // nothing, as one whose digest differs: the printer is told which report to send again.
        const QFileInfo digestFile(DigestFilePath(copy));
        if (!digestFile.exists() && !digestFile.isSymLink())
            return mismatch(n, copy);
        const TDigestFile stored = ReadDigestFile(digestFile.filePath(), fblowfish);
        // An empty digest from the hash is passed on without a check, leaving stoppedWith at
        // ResultFailed.
        const std::optional<TSha1> digest = Sha1OfFile(copy, &p.Terminate);
        if (digest && !stored.Matches(*digest))
            return mismatch(n, copy);
        return digest;
    };
    const TDiskKeyResult key = ComputeDiskKey(ReportCopiesByNumber(p.DiskDir, from, to), p.FiscalReportStart,
                                              p.FiscalReportEnd, digestOf, &p.Terminate);
    // Missing names the absent report number; Stopped returns ResultMismatch when a digest check
    // stopped the key, else ResultFailed.
    switch (key.End) {
    case TDiskKeyEnd::Missing:
        p.ErrorFiscalReport = quint16(key.Report);
        return ResultMissing;
    case TDiskKeyEnd::Stopped:
        return stoppedWith;
    case TDiskKeyEnd::Done:
        break;
    }
    p.sha1Key = key.Key;
    return ResultDone;
}
