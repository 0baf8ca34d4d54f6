#pragma once

#include <functional>
#include <memory>
#include <mutex>

#include <QByteArray>
#include <QSettings>
#include <QString>

#include "shared/TDF_Params_store.h"

class IClock;

// Opens the settings store for one ReadParams or WriteParams call: a QSettings, or another store.
using TSettingsFactory = std::function<TOpenSettings()>;

// The store both programs share: the INI file named by PELVARO_SETTINGS (on Windows it may name a
// registry key instead); without it the registry key on Windows, elsewhere the per-user
// Maltorvia/Pelvaro.conf. Throws TAppError naming the file when it exists but cannot be read
// (CheckSettingsFile).
std::unique_ptr<QSettings> OpenDefaultSettings();
// The file (or registry key) OpenDefaultSettings opens, without opening it.
QString DefaultSettingsName();

// What TDF_Params takes from the outside world; tests replace each piece.
struct TParamsEnvironment
{
    TSettingsFactory Open;           // OpenDefaultSettings when empty
    const IClock *Clock = nullptr;   // SystemClock() when null
    QString ExecutableDir;           // the running program's folder when empty
    QString DataDir = {};            // the user's data folder for the programs (DefaultDataDirectory) when empty
};

// The user's own folder for the programs' data: Maltorvia/Pelvaro in the platform's data location.
QString DefaultDataDirectory();

// Every property is guarded by one lock, so the link thread and a worker task may use the object;
// a caller that needs several calls to act as one holds Lock() around them.
#define PELVARO_PARAM(Type, Name)                                              \
public:                                                                        \
    Type Name() const                                                          \
    {                                                                          \
        std::lock_guard guard(fLock);                                          \
        return f##Name;                                                        \
    }                                                                          \
    void Set##Name(const Type &value)                                          \
    {                                                                          \
        std::lock_guard guard(fLock);                                          \
        f##Name = value;                                                       \
    }                                                                          \
                                                                               \
private:                                                                       \
    Type f##Name{};

class TDF_Params
{
public:
    // aSarvik: true in the archiver, false in the reports program; it decides which group
    // WriteParams stores. Reads every value at once.
    explicit TDF_Params(bool aSarvik, TParamsEnvironment env = {});
    // The same, for a window that must come up with whatever could be read: a value the store
    // holds with the wrong type leaves it and the values after it at their defaults, and its
    // Polish message goes into readError (empty when everything was read) instead of a throw.
    TDF_Params(bool aSarvik, TParamsEnvironment env, QString &readError);

    // Loads every property; throws TAppError when a value has a type the store may not hold, and
    // the properties after it keep their earlier values.
    void ReadParams();
    // Stores the calling program's group; throws TAppError naming the value that failed.
    void WriteParams();

    bool IsSarvik() const { return fSarvik; }
    // What ReportsDirectory is while "Reports" is not stored: the archiver's folder on Windows;
    // elsewhere the folder the archiver stored, else the user's data folder (not the program's
    // own folder, which a user cannot write and no archive is kept in).
    QString DefaultReportsDirectory() const
    {
        std::lock_guard guard(fLock);
        return fDefaultReportsDirectory;
    }
    std::unique_lock<std::recursive_mutex> Lock() const { return std::unique_lock(fLock); }

    // The frame cipher key of the installation ("Frame key" in "Options"): 16 ASCII characters.
    // Read only; empty when missing or malformed, and FrameKeyError() then says why in Polish.
    // Never logged or shown.
    QByteArray FrameKey() const;
    QString FrameKeyError() const;

    PELVARO_PARAM(QString, ArchiveDirectory)
    PELVARO_PARAM(QString, ReportsDirectory)
    PELVARO_PARAM(int, FreeDiskSpace)
    PELVARO_PARAM(QString, ComPort)
    PELVARO_PARAM(QString, ComPortError)
    PELVARO_PARAM(QString, CurrentCashRegister)
    PELVARO_PARAM(QString, CurrentDiskDirectory)
    PELVARO_PARAM(int, CurrentDiskNumber)
    PELVARO_PARAM(QString, CurrentReportFile)
    PELVARO_PARAM(bool, PartReportSendMode)
    PELVARO_PARAM(int, ReportType)
    PELVARO_PARAM(int, ReportMode)
    PELVARO_PARAM(QString, ReportCashReg)
    PELVARO_PARAM(QString, ReportDiskNo)
    PELVARO_PARAM(QString, ReportFrom)
    PELVARO_PARAM(QString, ReportTo)
    PELVARO_PARAM(bool, ReportNewPage)
    PELVARO_PARAM(QString, ReportMonth)
    PELVARO_PARAM(QString, SearchCashReg)
    PELVARO_PARAM(QString, SearchDiskNo)
    PELVARO_PARAM(QString, SearchFrom)
    PELVARO_PARAM(QString, SearchTo)
    PELVARO_PARAM(bool, SearchNewPage)
    PELVARO_PARAM(QString, SearchPTU)
    PELVARO_PARAM(QString, SearchStPTU)
    PELVARO_PARAM(int, SearchBy)
    PELVARO_PARAM(QString, SearchStock)
    PELVARO_PARAM(bool, SearchByCashName)
    PELVARO_PARAM(bool, SearchShowParagon)

private:
    // Every property from store, or its default when store is null.
    void Load(const TSettingsAccess *store);

    const bool fSarvik;
    TParamsEnvironment fEnv;
    mutable std::recursive_mutex fLock;
    QByteArray fFrameKey;
    QString fFrameKeyError;
    QString fDefaultReportsDirectory;
};

#undef PELVARO_PARAM
