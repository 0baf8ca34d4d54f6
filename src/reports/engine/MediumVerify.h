#pragma once

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

#include "reports/engine/BuilderTypes.h"

class TDiskLabelList;

// What can be wrong with one stored copy (a report or a label) of a medium.
enum class TCopyFault {
    Missing,        // a report number of the stored range, or the medium's own label (the label whose
                    // first line holds the medium's number), has no copy
    NoDigest,       // the copy has no digest file
    Altered,        // the digest file opens with the frame key but holds another digest
    BadDigestFile,  // the digest file is short, or does not open with the frame key
    Unreadable,     // the copy itself cannot be read
    NotOwnLabel,    // no label starts with the medium's number, though a file has its label's name
};

struct TCopyFinding
{
    TCopyFault Fault = TCopyFault::Missing;
    int Report = 0;      // report number; 0 for a label
    QString Path;        // full path of the copy (empty for a missing report)
};

enum class TKeyState {
    NotSealed,      // no key file and the medium's label does not say it is closed
    Missing,        // the label says the medium is closed, but there is no key file
    Matches,        // the key file holds the disk key of the stored range
    Differs,        // the key file opens with the frame key but holds another disk key
    BadKeyFile,     // the key file is short, or does not open with the frame key
    NotChecked,     // a report of the range is missing or unreadable, so no disk key
};

struct TMediumVerifyResult
{
    int ReportFrom = 0;              // the stored range: the medium's label and its copies
    int ReportTo = 0;
    int ReportsChecked = 0;          // report copies whose digest files were read
    int LabelsChecked = 0;
    QList<TCopyFinding> Findings;    // reports in number order, then labels
    TKeyState Key = TKeyState::NotSealed;
    QString KeyFile;
    // Every digest file read failed to open with the frame key: the key is not the archiver's.
    bool FrameKeySuspect = false;
    bool NoCopies = false;           // neither a report nor a label: nothing shows the medium is whole
    // No report copy yet, and the medium's own label (found by its first line) says it is open:
    // a medium just started, whole as far as it goes.
    bool NoReportsYet = false;
    bool Interrupted = false;

    bool Intact() const;
};

// Checks every digest file of the medium folder against its copy, lists the report numbers of
// the stored range without a copy, and checks the key file against the disk key computed over
// that range, as the archiver computes it. labels: those of the folder, for the range and
// whether the medium is closed. Never throws for what it finds; a stop by progress ends early.
// A medium folder (or a folder inside it) that cannot be listed throws TAppError naming it: a
// check that cannot see the copies must not call them whole.
TMediumVerifyResult VerifyMedium(const QString &mediumFolder, const QString &cashRegister, int diskNumber,
                                 const TDiskLabelList &labels, QByteArrayView frameKey,
                                 const TProgressFn &progress = {});

// The result as report lines: one line per finding, the key, and the verdict last.
QStringList MediumVerifyReport(const TMediumVerifyResult &result, const QString &mediumFolder,
                               const QString &device, const QString &medium);
