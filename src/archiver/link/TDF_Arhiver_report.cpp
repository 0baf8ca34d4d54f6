/*
 * Handles the report-copy commands: 0x0003 opens a copy file, 0x0004 appends its text, 0x0005
 * checks its length and starts a background digest, 0x0006 keeps or discards the copy, and 0x0007
 * starts a digest of a stored report. The copy is written through fRepStream, its progress is kept
 * in fCopyState, and its path is saved in the settings as the current report file, which 0x0004 to
 * 0x0006 need set. Background work goes through fRKParams and fFKParams, whose Result the Rebuild
 * functions turn into later answers; handlers wait for a running task before touching what it
 * uses.
 */
#include "archiver/link/TDF_Arhiver_class.h"

#include <QDir>
#include <QFileInfo>

#include "archiver/link/PayloadRecords.h"
#include "archiver/link/TThreadFunc.h"
#include "shared/AppError.h"
#include "shared/ArchiveGuard.h"
#include "shared/ArchiveLayout.h"
#include "shared/DigestSeal.h"
#include "shared/DurableFile.h"
#include "shared/TDF_Params_class.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// Modes of 0x0003.
constexpr int PartSendMode = 2;
// Modes 0 to 2 are taken; in mode 2 the report comes in parts and its file goes straight into the
// medium folder, with no date folder.
constexpr int ModeCount = 3;

// The answer to 0x0005 always goes out as 59 bytes, the status answer padded with zeros.
constexpr int DigestAnswerSize = 59;

// Answer data for 0x8007: the encoded key, the SHA-1 key and the cash-register field, then 12
// bytes: disk number at +0, report at +2, date at +4 and length at +8.
constexpr int FileDigestAnswerData = 72;

} // namespace

void TDF_Arhiver::Answer_0x8003()
{
    SetStatusAnswer(0x8003, st_invalid);
    try {
        // The digest task may still be reading the last copy, so it finishes first. The current
        // copy is cleared and saved before any check, so a 0x0003 that fails leaves no copy for
        // 0x0004 to 0x0006 to act on.
        WaitTask(ReportSHA1Task);
        fCopyState = TCopyState::None;
        fParams.SetCurrentReportFile(QString());
        fParams.SetPartReportSendMode(false);
        fParams.WriteParams();
        const int length = AnaLength();
        if (!ChecksumMatches(length + FrameCrcSize, TDF_cmd_0x0003::CrcAt)) {
            SetState(st_bad_checksum);
            SendAnswer();
            return;
        }
        DecipherPayload(length);
        const TDF_cmd_0x0003 cmd(Ana());
        const QString number = cmd.CashRegister();
        const int diskNumber = cmd.DiskNumber();
        const int report = cmd.FiscalReport();
        const TDF_Date date = cmd.ReportDate();
        const quint32 reportLength = cmd.ReportLength();
        const int mode = cmd.Mode();

        // A well-formed number selects its medium first when that medium's folder exists, so the
        // disk number below is compared with the medium just chosen.
        if (CheckCashRegister(number))
            SelectMedium(number, diskNumber);
        // A report with no medium needs only a well-formed number; any other must name the current
        // cash register, the separator character aside.
        const bool printerOk = report == NoMediumReportNumber
            ? CheckCashRegister(number)
            : CheckCashRegister(number, fParams.CurrentCashRegister());
        // The unknown report number is exempt from the upper bound and the no-medium report from
        // the disk check; the open date may leave year, month or day unknown. Any of these failing
        // answers st_invalid.
        if (!printerOk || (report != UnknownReportNumber && report > MaxReportNumber)
            || (report != NoMediumReportNumber && diskNumber != fParams.CurrentDiskNumber())
            || !CheckReportDate(date.Year, date.Month, date.Day, TDateVariant::Open)
            || mode >= ModeCount) {
            SendAnswer();
            return;
        }

        QString base;
        // A no-medium report goes under the archive folder itself, made here if missing; any other
        // goes under the current medium folder, which must already exist.
        if (report == NoMediumReportNumber) {
            base = fParams.ArchiveDirectory();
            QDir().mkpath(base);
        } else {
            base = fParams.CurrentDiskDirectory();
        }
        if (base.isEmpty() || !QFileInfo(base).isDir()) {
            SetState(st_error);
            SendAnswer();
            return;
        }
        // The announced length must fit in the free space: 5000 bytes free against a 6000-byte
        // report gives st_no_space and no file.
        if (fEnv.FreeSpace(base) < qint64(reportLength)) {
            SetState(st_no_space);
            SendAnswer();
            return;
        }

        QString path;
        QString dateFolder;
        // Only a known report number outside part mode gets a date folder; the unknown report has
        // its own path in the medium folder.
        if (report == NoMediumReportNumber) {
            path = NoMediumReportPath(fParams.ArchiveDirectory(), number.toUpper());
        } else if (report == UnknownReportNumber) {
            path = UnknownReportPath(base);
        } else if (mode == PartSendMode) {
            path = ReportFilePath(fParams.CurrentDiskDirectory(), report);
        } else {
            dateFolder = DateFolderPath(base, date.Year, date.Month, date.Day);
            path = ReportFilePath(dateFolder, report);
        }
        // Checked before a folder on the way is made: nothing is made or written through a link.
        RequireInsideArchive(fParams.ArchiveDirectory(), path, TMediumLink::Followed);
        if (!dateFolder.isEmpty() && !QDir().mkpath(dateFolder))
            throw TAppError(FolderNotCreatedText(dateFolder));
        // A stream left open by an earlier copy is closed before the new file takes its place.
        if (fRepStream.isOpen())
            fRepStream.close();
        OpenReportCopy(path);
        // Saved so that after a restart the copy is still the current one.
        fParams.SetCurrentReportFile(path);
        fParams.SetPartReportSendMode(mode == PartSendMode);
        fParams.WriteParams();
        fCopyState = TCopyState::Open;
        SetState(st_ok);
    } catch (const std::exception &e) {
        qWarning("0x0003: %s", qPrintable(ErrorText(e)));
        SetState(st_error);
    }
    SendAnswer();
}

void TDF_Arhiver::OpenReportCopy(const QString &path)
{
    // A kept copy never loses its digest while its text stays: the file is opened as it is, the
    // digest of the earlier text goes next, and only then is the text emptied. When the open
    // fails, copy and digest stay as they were.
    fRepStream.setFileName(path);
    // Unbuffered: the text of a frame is with the system before its st_ok leaves. ReadWrite,
    // since WriteOnly alone would empty the file at once.
    if (!fRepStream.open(QIODevice::ReadWrite | QIODevice::Unbuffered))
        throw TAppError(u"Nie można otworzyć pliku %1 do zapisu"_s.arg(QDir::toNativeSeparators(path)));
    // When the old digest was removed, its folder is synced so the removal is on disk before the
    // text is emptied.
    const QString oldDigest = DigestFilePath(path);
    const QString archive = fParams.ArchiveDirectory();
    if (RemoveArchiveFile(archive, oldDigest, TMediumLink::Followed))
        SyncDirectory(QFileInfo(oldDigest).absolutePath());
    // A digest still there, or a link left in its place, stops the open with the old text
    // untouched.
    if (QFileInfo::exists(oldDigest) || QFileInfo(oldDigest).isSymLink()) {
        fRepStream.close();
        throw TAppError(FileNotRemovedText(oldDigest));
    }
    if (!fRepStream.resize(0)) {
        fRepStream.close();
        throw TAppError(u"Nie można opróżnić pliku %1"_s.arg(QDir::toNativeSeparators(path)));
    }
}

void TDF_Arhiver::Answer_0x8004()
{
    SetStatusAnswer(0x8004, st_invalid);
    const int length = AnaLength();
    // Without a current copy every frame answers st_invalid.
    if (fParams.CurrentReportFile().isEmpty()) {
        // answered st_invalid
    } else if (length == 0) {
        // Nothing to write: fine for a copy open or closed in this run; a copy restored from the
        // settings or broken by a write error has no text to vouch for.
        const bool sound = (fCopyState == TCopyState::Open && fRepStream.isOpen())
            || fCopyState == TCopyState::Closed;
        SetState(sound ? st_ok : st_error);
    } else if (!ChecksumMatches(length + FrameCrcSize, FramePayloadOffset + length)) {
        SetState(st_bad_checksum);
    } else {
        DecipherPayload(length);
        // The text ends at its first zero byte; a frame whose text is empty writes nothing and
        // answers st_invalid.
        const QByteArrayView text = TextUpToZero(Ana() + FramePayloadOffset, length);
        if (!text.isEmpty()) {
            // A copy restored from the settings has no open stream, so its text frames answer
            // st_error without being marked broken.
            if (fRepStream.isOpen() && fEnv.WriteText(fRepStream, text)) {
                SetState(st_ok);
            } else {
                // A copy that lost text is broken: closed here, every later frame of it and its
                // 0x0005 answer st_error until it is discarded or a new copy is opened.
                if (fRepStream.isOpen()) {
                    qWarning("0x0004: %s", qPrintable(u"Błąd zapisu kopii raportu %1"_s.arg(
                                                          QDir::toNativeSeparators(fRepStream.fileName()))));
                    fRepStream.close();
                    fCopyState = TCopyState::Broken;
                }
                SetState(st_error);
            }
        }
    }
    SendAnswer();
}

void TDF_Arhiver::Answer_0x8005()
{
    SetStatusAnswer(0x8005, st_invalid);
    try {
        // A digest still running for an earlier copy finishes before fRKParams is filled again.
        WaitTask(ReportSHA1Task);
        if (!fParams.CurrentReportFile().isEmpty()) {
            const int length = AnaLength();
            if (!ChecksumMatches(length + FrameCrcSize, TDF_cmd_0x0005::CrcAt)) {
                SetState(st_bad_checksum);
            } else {
                DecipherPayload(length);
                // A closed stream, as for a restored or broken copy, ends in st_error.
                if (!fRepStream.isOpen())
                    throw TAppError(u"Kopia raportu nie jest otwarta"_s);
                // The bytes written must equal the announced length: 1200 announced against 1180
                // written leaves st_invalid with the copy still open for more text.
                const qint64 size = fRepStream.size();
                const TDF_cmd_0x0005 cmd(Ana());
                const QString number = cmd.CashRegister();
                const int diskNumber = cmd.DiskNumber();
                const int report = cmd.FiscalReport();
                const TDF_Date date = cmd.ReportDate();
                const quint32 reportLength = cmd.ReportLength();
                // A report on a medium must name the current cash register and the current disk
                // number; the closing date must be a full, real date.
                const bool printerOk = report == NoMediumReportNumber
                    ? CheckCashRegister(number)
                    : CheckCashRegister(number, fParams.CurrentCashRegister())
                        && diskNumber == fParams.CurrentDiskNumber();
                if (printerOk && report <= MaxReportNumber
                    && CheckReportDate(date.Year, date.Month, date.Day, TDateVariant::Close)
                    && qint64(reportLength) == size) {
                    // Kept for the digest task; 0x0005 answers rebuilt later carry its key and
                    // digest.
                    fRKParams.FiscalReport = quint16(report);
                    fRKParams.ReportDate = date;
                    fRKParams.EncodedKey = cmd.EncodedKey();
                    SetState(st_wait);
                }
            }
        }
    } catch (const std::exception &e) {
        qWarning("0x0005: %s", qPrintable(ErrorText(e)));
        SetState(st_error);
    }
    // The st_wait answer leaves before the flush and the task start; the digest itself arrives in
    // a rebuilt answer.
    SendAnswer(DigestAnswerSize);

    // Only an accepted close ends the copy. On a failed flush or a file error the copy is marked
    // broken and its result set to failed, so no digest task starts.
    if (State() == st_wait && fRepStream.isOpen()) {
        fCopyState = TCopyState::Closed;
        const bool flushed = fRepStream.flush();
        fRepStream.close();
        if (flushed && fRepStream.error() == QFileDevice::NoError) {
            StartTask(ReportSHA1Task, fRKParams);
        } else {
            fCopyState = TCopyState::Broken;
            fRKParams.Result.store(ResultFailed, std::memory_order_release);
        }
    }
}

int TDF_Arhiver::Rebuild_0x8005()
{
    return RebuildKeyAndDigestAnswer(0x8005, fRKParams, fRKParams.EncodedKey, fRKParams.sha1Key);
}

void TDF_Arhiver::Answer_0x8006()
{
    SetStatusAnswer(0x8006, st_invalid);
    try {
        WaitTask(ReportSHA1Task);
        const QString file = fParams.CurrentReportFile();
        // The control byte is taken from the first payload byte as it came, with no checksum or
        // deciphering step; a value other than keep or discard answers st_invalid.
        const quint8 control = Ana()[FramePayloadOffset];
        if (!file.isEmpty()) {
            const QString digest = DigestFilePath(file);
            if (control == ctl_keep) {
                // Kept only when both files are there and the digest is proven; otherwise the
                // answer is st_invalid and the copy stays current.
                if (ReportDigested(file, digest)) {
                    fCopyState = TCopyState::None;
                    fIsReport.store(true);
                    fParams.SetCurrentReportFile(QString());
                    fParams.WriteParams();
                    SetState(st_ok);
                }
            } else if (control == ctl_discard) {
                if (fRepStream.isOpen())
                    fRepStream.close();
                const bool hasFile = QFileInfo::exists(file);
                const bool hasDigest = QFileInfo::exists(digest);
                // With neither file present the answer is st_error and the copy stays current; a
                // removal that fails throws, also leaving the copy current.
                if (!hasFile && !hasDigest) {
                    SetState(st_error);
                } else {
                    const QString archive = fParams.ArchiveDirectory();
                    if ((hasFile && !RemoveArchiveFile(archive, file, TMediumLink::Followed))
                        || (hasDigest && !RemoveArchiveFile(archive, digest, TMediumLink::Followed)))
                        throw TAppError(u"Nie można usunąć kopii raportu %1"_s.arg(QDir::toNativeSeparators(file)));
                    fCopyState = TCopyState::None;
                    fParams.SetCurrentReportFile(QString());
                    fParams.WriteParams();
                    // fIsReport ends true after a keep and false after a discard.
                    fIsReport.store(false);
                    SetState(st_ok);
                }
            }
        }
    } catch (const std::exception &e) {
        qWarning("0x0006: %s", qPrintable(ErrorText(e)));
        SetState(st_error);
    }
    SendAnswer();
}

bool TDF_Arhiver::ReportDigested(const QString &file, const QString &digest) const
{
    const QFileInfo digestInfo(digest);
    // Both must be regular files, and the digest exactly DigestFileSize bytes, before the copy
    // state is consulted.
    if (!QFileInfo(file).isFile() || !digestInfo.isFile() || digestInfo.size() != DigestFileSize)
        return false;
    switch (fCopyState) {
    case TCopyState::Closed:
        // A copy closed in this run is vouched for by its finished digest task.
        return fRKParams.Result.load(std::memory_order_acquire) == ResultDone;
    case TCopyState::Restored:
        // Stored before a restart: what this run did not see finish must prove itself.
        try {
            return ReadDigestFile(digest, *fCipher).Matches(*Sha1OfFile(file));
        } catch (const std::exception &e) {
            qWarning("0x0006: %s", qPrintable(ErrorText(e)));
            return false;
        }
    case TCopyState::None:
    case TCopyState::Open:
    case TCopyState::Broken:
        break;
    }
    return false;
}

void TDF_Arhiver::Answer_0x8007()
{
    SetStatusAnswer(0x8007, st_invalid);
    try {
        const int length = AnaLength();
        if (!ChecksumMatches(length + FrameCrcSize, TDF_cmd_0x0007::CrcAt)) {
            SetState(st_bad_checksum);
        } else {
            DecipherPayload(length);
            const TDF_cmd_0x0007 cmd(Ana());
            const QString number = cmd.CashRegister();
            const int diskNumber = cmd.DiskNumber();
            const int report = cmd.FiscalReport();
            const TDF_Date date = cmd.ReportDate();
            // The query date may give year 0 or month 0; with month 0 the day is not checked.
            if (CheckCashRegister(number) && diskNumber >= MinDiskNumber && diskNumber <= MaxDiskNumber
                && report <= MaxReportNumber
                && CheckReportDate(date.Year, date.Month, date.Day, TDateVariant::Query)) {
                // fFKParams is overwritten next, so a query still running finishes first; key,
                // digest and length are zeroed so nothing of the earlier query shows in the new
                // answer.
                WaitTask(FileSHA1Task);
                fFKParams.CashRegister = number;
                fFKParams.DiskNumber = quint16(diskNumber);
                fFKParams.FiscalReport = quint16(report);
                fFKParams.ReportDate = date;
                fFKParams.ReportLength = 0;
                fFKParams.EncodedKey.fill(0);
                fFKParams.sha1Key.fill(0);
                SetState(st_wait);
                StartTask(FileSHA1Task, fFKParams);
            }
        }
    } catch (const std::exception &e) {
        qWarning("0x0007: %s", qPrintable(ErrorText(e)));
        SetState(st_error);
    }
    SendAnswer();
}

int TDF_Arhiver::Rebuild_0x8007()
{
    // ResultDone gives the data answer; failed or mismatched gives st_error, running gives
    // st_wait, and anything else st_invalid.
    const int result = fFKParams.Result.load(std::memory_order_acquire);
    if (result == ResultDone) {
        quint8 data[FileDigestAnswerData] = {};
        quint8 *p = data;
        p = std::copy(fFKParams.EncodedKey.begin(), fFKParams.EncodedKey.end(), p);
        p = std::copy(fFKParams.sha1Key.begin(), fFKParams.sha1Key.end(), p);
        // The number is cut to CashRegisterLength bytes; the rest of its field stays zero, since
        // the pointer then moves over the whole field.
        const QByteArray number = fFKParams.CashRegister.toLatin1().left(CashRegisterLength);
        std::copy(number.begin(), number.end(), p);
        p += CashRegisterField;
        PutU16(p, fFKParams.DiskNumber);
        PutU16(p + 2, fFKParams.FiscalReport);
        PutDate(p + 4, fFKParams.ReportDate);
        PutU32(p + 8, fFKParams.ReportLength);
        return BuildDataAnswer(0x8007, st_ok, data, FileDigestAnswerData);
    }
    quint8 state = st_invalid;
    if (result == ResultFailed || result == ResultMismatch)
        state = st_error;
    else if (result == ResultRunning)
        state = st_wait;
    SetStatusAnswer(0x8007, state);
    return StatusAnswerSize;
}
