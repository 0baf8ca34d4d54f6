/*
 * Handles the disk key exchange. 0x0017 checks a query and starts the disk key task over a range
 * of reports. 0x0009 always answers st_wait, and the printer's 0x7FFF polls then rebuild the
 * outcome from fDKParams. 0x0019 accepts an encoded key only after that task is done for the same
 * printer and disk. It writes the digest file on the current medium, removes leftover part-send
 * files and echoes the key with the digest. 0x000A keeps or discards the key file recorded in
 * fDiskSkt.
 */
#include "archiver/link/TDF_Arhiver_class.h"

#include <QFile>
#include <QFileInfo>

#include "archiver/link/PayloadRecords.h"
#include "archiver/link/TThreadFunc.h"
#include "shared/AppError.h"
#include "shared/ArchiveGuard.h"
#include "shared/ArchiveLayout.h"
#include "shared/ArchiveScan.h"
#include "shared/DigestSeal.h"
#include "shared/TDF_Params_class.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// Data size of the 0x8009 and 0x8019 data answers; any bytes beyond the fields written stay zero.
constexpr int KeyAnswerData = 48;
// States of the disk key poll besides st_ok and st_error.
constexpr quint8 key_none = 0x01;
constexpr quint8 key_report = 0x02;
constexpr quint8 key_busy = 0x03;

} // namespace

// The answer starts as st_invalid, so any failed range or date check needs no branch of its own.
// The checksum span is the payload length plus FrameCrcSize.
void TDF_Arhiver::Answer_0x8017()
{
    SetStatusAnswer(0x8017, st_invalid);
    try {
        const int length = AnaLength();
        if (!ChecksumMatches(length + FrameCrcSize, TDF_cmd_0x0017::CrcAt)) {
            SetState(st_bad_checksum);
        } else {
            DecipherPayload(length);
            const TDF_cmd_0x0017 cmd(Ana());
            const QString number = cmd.CashRegister();
            const int diskNumber = cmd.DiskNumber();
            const int first = cmd.FiscalReportStart();
            const int last = cmd.FiscalReportEnd();
            const TDF_Date from = cmd.ReportDateStart();
            const TDF_Date to = cmd.ReportDateEnd();
            if (CheckCashRegister(number) && diskNumber >= MinDiskNumber && diskNumber <= MaxDiskNumber
                && first <= MaxReportNumber && last <= MaxReportNumber
                && CheckReportDate(from.Year, from.Month, from.Day, TDateVariant::Query)
                && CheckReportDate(to.Year, to.Month, to.Day, TDateVariant::Query)) {
                // A zero report number answers st_ok without starting a task, and fDKParams keeps
                // the previous outcome.
                if (first == 0 || last == 0) {
                    SetState(st_ok);
                } else {
                    // An earlier key task stops at its next report and is waited for, so it never
                    // writes into the record of this one.
                    fDKParams.Terminate.store(true);
                    WaitTask(DiskKeyTask);
                    fDKParams.Terminate.store(false);
                    SelectMedium(number, diskNumber);
                    // Read after SelectMedium, so the task scans the directory as that call left
                    // it.
                    fDKParams.DiskDir = fParams.CurrentDiskDirectory();
                    fDKParams.CashRegister = number;
                    fDKParams.DiskNumber = quint16(diskNumber);
                    fDKParams.FiscalReportStart = quint16(first);
                    fDKParams.ReportDateStart = from;
                    fDKParams.FiscalReportEnd = quint16(last);
                    fDKParams.ReportDateEnd = to;
                    // The error fields and digest are cleared so a rebuilt answer cannot show
                    // values from the previous run.
                    fDKParams.ErrorFiscalReport = 0;
                    fDKParams.ErrorReportDate = {};
                    fDKParams.ErrorReportLength = 0;
                    fDKParams.sha1Key.fill(0);
                    SetState(st_ok);
                    StartTask(DiskKeyTask, fDKParams);
                }
            }
        }
    } catch (const std::exception &e) {
        qWarning("0x0017: %s", qPrintable(ErrorText(e)));
        SetState(st_error);
    }
    SendAnswer();
}

void TDF_Arhiver::Answer_0x8009()
{
    // The result never comes in this answer. Because fLastCmd now holds 0x8009, each following
    // 0x7FFF goes through Rebuild_0x8009.
    SetStatusAnswer(0x8009, st_wait);
    SendAnswer();
}

int TDF_Arhiver::Rebuild_0x8009()
{
    const int result = fDKParams.Result.load(std::memory_order_acquire);
    // Example: for ResultMismatch the data holds a zero digest, the printer number padded to
    // CashRegisterField, the disk number, the failing report number, its date and its length.
    if (result == ResultDone || result == ResultMismatch || result == ResultMissing) {
        quint8 data[KeyAnswerData] = {};
        if (result == ResultDone)
            std::copy(fDKParams.sha1Key.begin(), fDKParams.sha1Key.end(), data);
        quint8 *p = data + Sha1Size;
        const QByteArray number = fDKParams.CashRegister.toLatin1().left(CashRegisterLength);
        // The number is cut to CashRegisterLength bytes; the rest of its field stays zero.
        std::copy(number.begin(), number.end(), p);
        p += CashRegisterField;
        PutU16(p, fDKParams.DiskNumber);
        if (result != ResultDone)
            PutU16(p + 2, fDKParams.ErrorFiscalReport);
        if (result == ResultMismatch) {
            PutDate(p + 4, fDKParams.ErrorReportDate);
            PutU32(p + 8, fDKParams.ErrorReportLength);
        }
        return BuildDataAnswer(0x8009, result == ResultDone ? st_ok : key_report, data, KeyAnswerData);
    }
    // ResultNone maps to key_none and ResultRunning to key_busy. Every other result answers
    // st_error.
    quint8 state = st_error;
    if (result == ResultNone)
        state = key_none;
    else if (result == ResultRunning)
        state = key_busy;
    SetStatusAnswer(0x8009, state);
    return StatusAnswerSize;
}

void TDF_Arhiver::Answer_0x8019()
{
    SetStatusAnswer(0x8019, st_ok);
    try {
        const int length = AnaLength();
        if (!ChecksumMatches(length + FrameCrcSize, TDF_cmd_0x0019::CrcAt)) {
            SetState(st_bad_checksum);
            SendAnswer();
            return;
        }
        DecipherPayload(length);
        const TDF_cmd_0x0019 cmd(Ana());
        const int diskNumber = cmd.DiskNumber();
        // The key is accepted only for the disk and printer that the finished task scanned, so a
        // digest cannot be sealed onto another disk's key file.
        if (fDKParams.Result.load(std::memory_order_acquire) != ResultDone
            || diskNumber != fDKParams.DiskNumber
            || !CheckCashRegister(cmd.CashRegister(), fDKParams.CashRegister)) {
            SetState(st_invalid);
            SendAnswer();
            return;
        }
        const QString medium = CurrentMedium(fParams);
        // Kept for 0x000A, which keeps or removes this file.
        fDiskSkt = KeyFilePath(medium, fDKParams.CashRegister.toUpper(), diskNumber);
        RequireInsideArchive(fParams.ArchiveDirectory(), fDiskSkt, TMediumLink::Followed);
        const TEncodedKey encodedKey = cmd.EncodedKey();
        WriteDigestFile(fDiskSkt, encodedKey, fDKParams.sha1Key, *fCipher);
        // A removal failure throws after the digest file is written, so the printer gets st_error
        // while the key file stays on the medium.
        RemovePartSendLeftovers(medium);

        quint8 data[KeyAnswerData] = {};
        std::copy(encodedKey.begin(), encodedKey.end(), data);
        std::copy(fDKParams.sha1Key.begin(), fDKParams.sha1Key.end(), data + EncodedKeySize);
        SendAnswer(BuildDataAnswer(0x8019, st_ok, data, KeyAnswerData));
        return;
    } catch (const std::exception &e) {
        qWarning("0x0019: %s", qPrintable(ErrorText(e)));
    }
    // fOut is cleared so no bytes of a half-built data answer remain after the status answer's end
    // byte.
    fOut.fill(0);
    SetStatusAnswer(0x8019, st_error);
    SendAnswer();
}

// Removes every file the pattern matches, together with its digest when one exists. The first
// removal that fails throws and stops the loop.
void TDF_Arhiver::RemovePartSendLeftovers(const QString &mediumFolder)
{
    const QString archive = fParams.ArchiveDirectory();
    RequireInsideArchive(archive, mediumFolder, TMediumLink::Followed);
    QStringList names;
    ListDirectory(mediumFolder, QString::fromUtf16(TextFileMask),
                  QString::fromUtf16(LeftoverReportPattern), true, names, TEntryKind::Files);
    for (const QString &name : std::as_const(names)) {
        if (!RemoveArchiveFile(archive, mediumFolder + name, TMediumLink::Followed))
            throw TAppError(FileNotRemovedText(name));
        const QString digest = LeftoverDigestPath(mediumFolder, name);
        if (QFile::exists(digest) && !RemoveArchiveFile(archive, digest, TMediumLink::Followed))
            throw TAppError(FileNotRemovedText(digest));
    }
}

void TDF_Arhiver::Answer_0x800A()
{
    SetStatusAnswer(0x800A, st_invalid);
    try {
        const quint8 control = Ana()[FramePayloadOffset];
        if (control == ctl_keep) {
            // Nothing to do but say yes, unless the key file written in this run is not whole.
            if (fDiskSkt.isEmpty() || QFileInfo(fDiskSkt).size() == DigestFileSize)
                SetState(st_ok);
        } else if (control == ctl_discard && !fDiskSkt.isEmpty() && QFile::exists(fDiskSkt)) {
            if (!RemoveArchiveFile(fParams.ArchiveDirectory(), fDiskSkt, TMediumLink::Followed))
                throw TAppError(u"Nie można usunąć pliku klucza"_s);
            SetState(st_ok);
        }
    } catch (const std::exception &e) {
        qWarning("0x000A: %s", qPrintable(ErrorText(e)));
        SetState(st_error);
    }
    SendAnswer();
}
