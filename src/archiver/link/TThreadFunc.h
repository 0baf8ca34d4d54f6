#pragma once

#include <QByteArray>
#include <QThread>

#include "archiver/link/ArchiverEnv.h"
#include "archiver/link/ThreadParams.h"
#include "shared/TBlowfish_cipher_class.h"

class TDF_Params;

// The current medium folder; throws TAppError when none is chosen, so no name lands elsewhere.
QString CurrentMedium(const TDF_Params &params);

enum TTaskNumber : int {
    RemoveDirectoryTask = 1,
    DiskLabelTask = 2,
    ReportSHA1Task = 3,
    FileSHA1Task = 4,
    DiskKeyTask = 5,
};

// One worker task on its own thread. It reports only through the Result of its record, which the
// archiver owns; the archiver keeps the thread object and waits for it before reusing the record
// or going away.
class TThreadFunc : public QThread
{
    Q_OBJECT

public:
    // Sets the record's Result to -1; the caller starts the thread.
    TThreadFunc(int aCommand, TthrParams *aCmdParams, TDF_Params &aParams, QByteArrayView frameKey,
                TFreeSpaceFn freeSpace);
    ~TThreadFunc() override;

protected:
    void run() override;

private:
    int Execute();
    int RemoveDirectory(TthrRemoveDirectoryParams &p);
    int WriteDiskLabel(TthrDiskLabelParams &p);
    int ReportSHA1(TthrReportSHA1Params &p);
    int FileSHA1(TthrFileSHA1Params &p);
    int DiskKey(TthrDiskKeyParams &p);

    const int fCommand;
    TthrParams *const fCmdParams;
    TDF_Params &fParams;
    const TBlowfish_cipher fblowfish;
    const TFreeSpaceFn fFreeSpace;
};
