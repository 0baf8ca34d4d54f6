#pragma once

#include <array>
#include <functional>
#include <memory>
#include <mutex>
#include <variant>

#include <QByteArray>
#include <QDate>
#include <QSettings>
#include <QString>

#include "shared/TDF_Params_store.h"
#include "shared/TDF_Params_table.h"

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

    // Loads every setting of the table; throws TAppError when a value has a type the store may
    // not hold, and the settings after it keep their earlier values.
    void ReadParams();
    // Stores the calling program's rows of the table; throws TAppError naming the value that
    // failed.
    void WriteParams();

    bool IsSarvik() const { return fSarvik; }
    // What ReportsDirectory is while "Reports" is not stored: the archiver's folder on Windows;
    // elsewhere the folder the archiver stored, else the user's data folder (not the program's
    // own folder, which a user cannot write and no archive is kept in).
    QString DefaultReportsDirectory() const;
    // Every call is safe from any thread; a caller that needs several calls to act as one (set
    // values, then WriteParams) holds Lock() around them.
    std::unique_lock<std::recursive_mutex> Lock() const { return std::unique_lock(fLock); }

    // The frame cipher key of the installation ("Frame key" in "Options"): 16 ASCII characters.
    // Read only; empty when missing or malformed, and FrameKeyError() then says why in Polish.
    // Never logged or shown.
    QByteArray FrameKey() const;
    QString FrameKeyError() const;

    // The archiver's text of a port it cannot open; never stored.
    QString ComPortError() const;
    void SetComPortError(const QString &text);

    // The settings of the table, by name. A date that is stored as no "dd-mm-yyyy" text reads as
    // an invalid QDate and is stored back unchanged until it is set.
    QString ArchiveDirectory() const { return Get<TParam::ArchiveDirectory>(); }
    void SetArchiveDirectory(const QString &value) { Set<TParam::ArchiveDirectory>(value); }
    QString ReportsDirectory() const { return Get<TParam::ReportsDirectory>(); }
    void SetReportsDirectory(const QString &value) { Set<TParam::ReportsDirectory>(value); }
    QString ComPort() const { return Get<TParam::ComPort>(); }
    void SetComPort(const QString &value) { Set<TParam::ComPort>(value); }
    int FreeDiskSpace() const { return Get<TParam::FreeDiskSpace>(); }
    void SetFreeDiskSpace(int value) { Set<TParam::FreeDiskSpace>(value); }
    QString CurrentCashRegister() const { return Get<TParam::CurrentCashRegister>(); }
    void SetCurrentCashRegister(const QString &value) { Set<TParam::CurrentCashRegister>(value); }
    QString CurrentDiskDirectory() const { return Get<TParam::CurrentDiskDirectory>(); }
    void SetCurrentDiskDirectory(const QString &value) { Set<TParam::CurrentDiskDirectory>(value); }
    int CurrentDiskNumber() const { return Get<TParam::CurrentDiskNumber>(); }
    void SetCurrentDiskNumber(int value) { Set<TParam::CurrentDiskNumber>(value); }
    QString CurrentReportFile() const { return Get<TParam::CurrentReportFile>(); }
    void SetCurrentReportFile(const QString &value) { Set<TParam::CurrentReportFile>(value); }
    bool PartReportSendMode() const { return Get<TParam::PartReportSendMode>(); }
    void SetPartReportSendMode(bool value) { Set<TParam::PartReportSendMode>(value); }
    int ReportType() const { return Get<TParam::ReportType>(); }
    void SetReportType(int value) { Set<TParam::ReportType>(value); }
    int ReportMode() const { return Get<TParam::ReportMode>(); }
    void SetReportMode(int value) { Set<TParam::ReportMode>(value); }
    QString ReportCashReg() const { return Get<TParam::ReportCashReg>(); }
    void SetReportCashReg(const QString &value) { Set<TParam::ReportCashReg>(value); }
    QString ReportDiskNo() const { return Get<TParam::ReportDiskNo>(); }
    void SetReportDiskNo(const QString &value) { Set<TParam::ReportDiskNo>(value); }
    QDate ReportFrom() const { return Get<TParam::ReportFrom>(); }
    void SetReportFrom(const QDate &value) { Set<TParam::ReportFrom>(value); }
    QDate ReportTo() const { return Get<TParam::ReportTo>(); }
    void SetReportTo(const QDate &value) { Set<TParam::ReportTo>(value); }
    bool ReportNewPage() const { return Get<TParam::ReportNewPage>(); }
    void SetReportNewPage(bool value) { Set<TParam::ReportNewPage>(value); }
    QString ReportMonth() const { return Get<TParam::ReportMonth>(); }
    void SetReportMonth(const QString &value) { Set<TParam::ReportMonth>(value); }
    QString SearchCashReg() const { return Get<TParam::SearchCashReg>(); }
    void SetSearchCashReg(const QString &value) { Set<TParam::SearchCashReg>(value); }
    QString SearchDiskNo() const { return Get<TParam::SearchDiskNo>(); }
    void SetSearchDiskNo(const QString &value) { Set<TParam::SearchDiskNo>(value); }
    QDate SearchFrom() const { return Get<TParam::SearchFrom>(); }
    void SetSearchFrom(const QDate &value) { Set<TParam::SearchFrom>(value); }
    QDate SearchTo() const { return Get<TParam::SearchTo>(); }
    void SetSearchTo(const QDate &value) { Set<TParam::SearchTo>(value); }
    bool SearchNewPage() const { return Get<TParam::SearchNewPage>(); }
    void SetSearchNewPage(bool value) { Set<TParam::SearchNewPage>(value); }
    QString SearchPTU() const { return Get<TParam::SearchPTU>(); }
    void SetSearchPTU(const QString &value) { Set<TParam::SearchPTU>(value); }
    QString SearchStPTU() const { return Get<TParam::SearchStPTU>(); }
    void SetSearchStPTU(const QString &value) { Set<TParam::SearchStPTU>(value); }
    int SearchBy() const { return Get<TParam::SearchBy>(); }
    void SetSearchBy(int value) { Set<TParam::SearchBy>(value); }
    QString SearchStock() const { return Get<TParam::SearchStock>(); }
    void SetSearchStock(const QString &value) { Set<TParam::SearchStock>(value); }
    bool SearchByCashName() const { return Get<TParam::SearchByCashName>(); }
    void SetSearchByCashName(bool value) { Set<TParam::SearchByCashName>(value); }
    bool SearchShowParagon() const { return Get<TParam::SearchShowParagon>(); }
    void SetSearchShowParagon(bool value) { Set<TParam::SearchShowParagon>(value); }

private:
    // A setting as the store holds it: text (Text, Folder and Date rows), number or flag.
    using TStoredValue = std::variant<QString, int, bool>;
    // Defaults that depend on the day and the place the program runs from.
    struct TDynamicDefaults;

    // The one place where stored forms become the program's types and back.
    template <TParam P>
    TParamValue<P> Get() const
    {
        const TStoredValue stored = Stored(P);
        if constexpr (ParamRow(P).Type == TParamType::Date)
            return DateOfText(std::get<QString>(stored));
        else
            return std::get<TParamValue<P>>(stored);
    }
    template <TParam P>
    void Set(const TParamValue<P> &value)
    {
        if constexpr (ParamRow(P).Type == TParamType::Date)
            Store(P, TextOfDate(value));
        else
            Store(P, TStoredValue(std::in_place_type<TParamValue<P>>, value));
    }
    static QDate DateOfText(const QString &text);
    static QString TextOfDate(const QDate &date);

    TStoredValue Stored(TParam param) const;
    void Store(TParam param, TStoredValue value);

    // Every setting from store, or its default when store is null.
    void Load(const TSettingsAccess *store);
    TStoredValue ReadRow(const TParamRow &row, const TSettingsAccess *store,
                         const TDynamicDefaults &defaults) const;
    // What ReportsDirectory falls back to (DefaultReportsDirectory).
    QString ArchiveFolderDefault(const TSettingsAccess *store) const;
    void WriteRow(const TParamRow &row, TSettingsAccess &store) const;

    const bool fSarvik;
    TParamsEnvironment fEnv;
    mutable std::recursive_mutex fLock;
    std::array<TStoredValue, ParamCount> fValues;
    QString fComPortError;
    QByteArray fFrameKey;
    QString fFrameKeyError;
    QString fDefaultReportsDirectory;
};
