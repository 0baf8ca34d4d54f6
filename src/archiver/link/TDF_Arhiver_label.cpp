/*
 * Collects a disk label in steps over the record fDLParams. 0x0013 names the label file and
 * empties the text, 0x0014 appends text chunks, and 0x0015 starts the label task with the encoded
 * key. Later 0x7FFF polls rebuild that task's outcome. 0x0012 then keeps or removes the label and
 * digest files. Every handler that writes fDLParams or reads its files first waits for the label
 * task; 0x0015 instead checks whether the task is running.
 */
#include "archiver/link/TDF_Arhiver_class.h"

#include <QFile>
#include <QFileInfo>

#include "archiver/link/PayloadRecords.h"
#include "archiver/link/TThreadFunc.h"
#include "shared/AppError.h"
#include "shared/ArchiveGuard.h"
#include "shared/ArchiveLayout.h"
#include "shared/DigestSeal.h"
#include "shared/TDF_Params_class.h"

using namespace Qt::Literals::StringLiterals;

namespace {


} // namespace

bool TDF_Arhiver::CheckLabel(const QString &name, const QString &number, int diskNumber) const
{
    // Only a name the label task can write: ETYKIETA_NNN.TXT in any case, NNN digits from 001.
    if (!IsLabelFileName(name))
        return false;
    // The character at the separator position becomes a space, so a number written with a
    // different separator still matches a well-formed printer number and the stored one.
    QString printer = number.toUpper();
    if (printer.size() > CashRegisterSeparatorIndex)
        printer[CashRegisterSeparatorIndex] = u' ';
    return CheckCashRegister(printer) && printer == fParams.CurrentCashRegister().toUpper()
        && diskNumber == fParams.CurrentDiskNumber();
}

// The checksum sits right after the payload. A valid name replaces any earlier label and clears
// fLabelTaskStarted, so 0x0012 cannot keep files from the previous one.
void TDF_Arhiver::Answer_0x8013()
{
    SetStatusAnswer(0x8013, st_ok);
    try {
        WaitTask(DiskLabelTask);
        const int length = AnaLength();
        if (!ChecksumMatches(length + FrameCrcSize, FramePayloadOffset + length)) {
            SetState(st_bad_checksum);
        } else {
            DecipherPayload(length);
            const TDF_cmd_0x0013 cmd(Ana());
            const QString name = cmd.FileName();
            if (!CheckLabel(name, cmd.CashRegister(), cmd.DiskNumber())) {
                SetState(st_invalid);
            } else {
                fDLParams.FileName = name;
                fDLParams.Text.clear();
                fLabelTaskStarted = false;
            }
        }
    } catch (const std::exception &e) {
        qWarning("0x0013: %s", qPrintable(ErrorText(e)));
        SetState(st_error);
    }
    SendAnswer();
}

void TDF_Arhiver::Answer_0x8014()
{
    SetStatusAnswer(0x8014, st_invalid);
    try {
        WaitTask(DiskLabelTask);
        const int length = AnaLength();
        // Text can only be added after 0x0013 has named a file.
        if (fDLParams.FileName.isEmpty()) {
            // answered st_invalid
        } else if (!ChecksumMatches(length + FrameCrcSize, FramePayloadOffset + length)) {
            SetState(st_bad_checksum);
        } else {
            DecipherPayload(length);
            // Only the bytes before the first zero count. A chunk that starts with zero keeps
            // st_invalid and adds nothing.
            const QByteArrayView text = TextUpToZero(Ana() + FramePayloadOffset, length);
            if (!text.isEmpty()) {
                // Kept in the printer's code page: the label file and its digest take these bytes.
                fDLParams.Text.append(text);
                SetState(st_ok);
            }
        }
    } catch (const std::exception &e) {
        qWarning("0x0014: %s", qPrintable(ErrorText(e)));
        SetState(st_error);
    }
    SendAnswer();
}

void TDF_Arhiver::Answer_0x8015()
{
    SetStatusAnswer(0x8015, st_wait);
    try {
        const int length = AnaLength();
        if (!ChecksumMatches(length + FrameCrcSize, FramePayloadOffset + length)) {
            SetState(st_bad_checksum);
        } else {
            DecipherPayload(length);
            const TDF_cmd_0x0015 cmd(Ana());
            const QString name = cmd.FileName();
            // The name must be the one 0x0013 set, so the task writes the label whose text was
            // collected.
            if (!CheckLabel(name, cmd.CashRegister(), cmd.DiskNumber()) || name != fDLParams.FileName) {
                SetState(st_invalid);
            } else if (!TaskRunning(fDLParams)) {
                // While the task of an earlier 0x0015 runs the answer stays st_wait and the
                // printer's polls report that task.
                fDLParams.EncodedKey = cmd.EncodedKey();
                StartTask(DiskLabelTask, fDLParams);
                fLabelTaskStarted = true;
            }
        }
    } catch (const std::exception &e) {
        qWarning("0x0015: %s", qPrintable(ErrorText(e)));
        SetState(st_error);
    }
    SendAnswer();
}

int TDF_Arhiver::Rebuild_0x8015()
{
    return RebuildKeyAndDigestAnswer(0x8015, fDLParams, fDLParams.EncodedKey, fDLParams.sha1Key);
}

// Any control byte other than keep or discard answers st_error, as does the case with no named
// label. A discard with neither file present also leaves st_error.
void TDF_Arhiver::Answer_0x8012()
{
    SetStatusAnswer(0x8012, st_error);
    try {
        WaitTask(DiskLabelTask);
        const quint8 control = Ana()[FramePayloadOffset];
        if (!fDLParams.FileName.isEmpty() && (control == ctl_keep || control == ctl_discard)) {
            const QString medium = CurrentMedium(fParams);
            const QString label = LabelFilePath(medium, fDLParams.FileName);
            const QString digest = LabelDigestPath(medium, fDLParams.FileName);
            const bool hasLabel = QFileInfo::exists(label);
            const bool hasDigest = QFileInfo::exists(digest);
            bool done = false;
            if (control == ctl_keep) {
                // Only what this label's task wrote whole is kept, not files an earlier one left.
                done = fLabelTaskStarted && fDLParams.Result.load(std::memory_order_acquire) == ResultDone
                    && hasLabel && QFileInfo(label).size() == fDLParams.Text.size()
                    && QFileInfo(digest).size() == DigestFileSize;
            } else if (hasLabel || hasDigest) {
                const QString archive = fParams.ArchiveDirectory();
                if ((hasLabel && !RemoveArchiveFile(archive, label, TMediumLink::Followed))
                    || (hasDigest && !RemoveArchiveFile(archive, digest, TMediumLink::Followed)))
                    throw TAppError(u"Nie można usunąć etykiety %1"_s.arg(fDLParams.FileName));
                done = true;
            }
            // The state is cleared either way, so the next label must begin again with 0x0013.
            if (done) {
                fLabelTaskStarted = false;
                fDLParams.FileName.clear();
                fDLParams.Text.clear();
                SetState(st_ok);
            }
        }
    } catch (const std::exception &e) {
        qWarning("0x0012: %s", qPrintable(ErrorText(e)));
        SetState(st_error);
    }
    SendAnswer();
}
