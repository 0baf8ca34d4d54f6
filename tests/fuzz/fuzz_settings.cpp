// The settings store over a fuzzed INI file: read as either program, written back, read again;
// the archiver's group must come back as it was written.
#include <QFile>
#include <QSettings>

#include "FuzzSupport.h"
#include "ReportFiles.h"
#include "shared/AppError.h"
#include "shared/Clock.h"
#include "shared/TDF_Params_class.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// Builds the parameters from the INI file through an environment whose Open makes a new QSettings
// on every call. A TAppError while reading yields null instead of ending the input.
std::unique_ptr<TDF_Params> Read(const QString &path, bool sarvik, const IClock &clock)
{
    TParamsEnvironment env;
    env.Open = [path] { return std::make_unique<QSettings>(path, QSettings::IniFormat); };
    env.Clock = &clock;
    env.ExecutableDir = u"/opt/pelvaro"_s;
    try {
        return std::make_unique<TDF_Params>(sarvik, env);
    } catch (const TAppError &) {
        return nullptr;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static TReportFiles files;
    static const TFixedClock clock(QDateTime(QDate(2012, 3, 5), QTime(14, 30, 15)));
    TFuzzInput input(data, size);
    // The low bit of the first byte chooses which program the settings are read as.
    const bool sarvik = input.U8() & 1;
    const QString path = files.Write(u"settings.conf"_s, input.Rest());

    // A null result means reading was refused with an error, which is an accepted outcome.
    const std::unique_ptr<TDF_Params> params = Read(path, sarvik, clock);
    if (params) {
        // The key accessors are called only to exercise them; their results are not checked.
        params->FrameKey();
        params->FrameKeyError();
        bool written = true;
        // A write that fails with TAppError is accepted, but it rules out the round trip below.
        try {
            params->WriteParams();
        } catch (const TAppError &) {
            written = false;
        }
        // The round trip runs only when the file was read as sarvik and the write succeeded. A
        // second read that fails yields null and skips the comparison.
        const std::unique_ptr<TDF_Params> again = written && sarvik ? Read(path, sarvik, clock) : nullptr;
        if (again && (again->ArchiveDirectory() != params->ArchiveDirectory() ||
                      again->FreeDiskSpace() != params->FreeDiskSpace() ||
                      again->CurrentCashRegister() != params->CurrentCashRegister() ||
                      again->CurrentDiskDirectory() != params->CurrentDiskDirectory() ||
                      again->CurrentDiskNumber() != params->CurrentDiskNumber() ||
                      again->CurrentReportFile() != params->CurrentReportFile() ||
                      again->PartReportSendMode() != params->PartReportSendMode()))
            FuzzSupport::Fail(u"the archiver's settings changed on the way through the file"_s);
    }
    FuzzSupport::Count("files", 1);
    return 0;
}
