/*
 * Holds the settings both programs share: one value per table row, kept as text, number or flag
 * under a recursive lock. Each ReadParams or WriteParams call opens the store afresh through the
 * environment's factory. Loading fills every row from the store or from defaults that depend on
 * today, the program folder and the data folder. Writing stores only the rows of the calling
 * program's group. Dates are held as DD-MM-YYYY text and converted only in the typed getters and
 * setters; the frame key is read along with the values but never written.
 */
#include "shared/TDF_Params_class.h"

#include <algorithm>
#include <tuple>

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QStandardPaths>

#include "shared/AppError.h"
#include "shared/Clock.h"
#include "shared/PrintedForms.h"
#include "shared/ProjectUtils.h"
#include "shared/TDF_Params_store.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// The installation's setting, never written by either program; not a row of the table.
constexpr TValueName vFrameKey{ParamRows::Options, u"Frame key"};

// The key must be exactly this many characters, each from space to tilde.
constexpr qsizetype FrameKeyLength = 16;
constexpr char16_t FirstPrintable = 0x20;
constexpr char16_t LastPrintable = 0x7E;

// The user's data folder is named after them on every system.
constexpr QStringView Organization = u"Maltorvia";
constexpr QStringView Application = u"Pelvaro";
// Names another store for tests, demos and services: an INI file, or on Windows also a
// registry key (HKEY_CURRENT_USER\\...), so that a test never touches the installation's key.
constexpr const char *SettingsVariable = "PELVARO_SETTINGS";
#ifdef Q_OS_WIN
constexpr QStringView RegistryKey = u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Maltorvia\\Pelvaro";

// A name starting with HKEY_, in any letter case, is opened as a registry key rather than as an
// INI file.
bool IsRegistryKey(const QString &name)
{
    return name.startsWith(u"HKEY_"_s, Qt::CaseInsensitive);
}
#endif

bool IsPrintableAscii(const QString &text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar ch) {
        return ch.unicode() >= FirstPrintable && ch.unicode() <= LastPrintable;
    });
}

// The installation's frame cipher key and, when it is unusable, why; never the key itself.
std::pair<QByteArray, QString> ReadFrameKey(const TSettingsAccess *store)
{
    // A null store, as on the first load, reports the key as missing. A value whose type the store
    // refuses is reported by the catch. In every failing case the key stays empty.
    std::optional<QString> key;
    try {
        if (store != nullptr)
            key = store->ReadString(vFrameKey);
    } catch (const TAppError &) {
        return {{}, u"Klucz szyfrowania ramek (wartość „Frame key” w sekcji „Options” ustawień) "
                    u"ma niedozwolony typ danych."_s};
    }
    if (!key || key->isEmpty())
        return {{}, u"Brak klucza szyfrowania ramek (wartość „Frame key” w sekcji „Options” "
                    u"ustawień)."_s};
    if (key->size() != FrameKeyLength)
        return {{}, u"Klucz szyfrowania ramek ma %1 znaków zamiast %2."_s.arg(key->size())
                        .arg(FrameKeyLength)};
    if (!IsPrintableAscii(*key))
        return {{}, u"Klucz szyfrowania ramek zawiera znaki spoza drukowalnych znaków ASCII."_s};
    // After the printable check every character is below 0x7F, so toLatin1 keeps them byte for
    // byte.
    return {key->toLatin1(), {}};
}

TParamsEnvironment WithDefaults(TParamsEnvironment env)
{
    if (!env.Open)
        env.Open = OpenDefaultSettings;
    if (env.Clock == nullptr)
        env.Clock = &SystemClock();
    if (env.DataDir.isEmpty())
        env.DataDir = DefaultDataDirectory();
    return env;
}

// Values are read under Name but written under WrittenName when the row has one, so a row can be
// stored under a different key than it is read from.
TValueName ReadName(const TParamRow &row)
{
    return {row.Section, row.Name};
}

TValueName WrittenName(const TParamRow &row)
{
    return {row.Section, row.WrittenName.isEmpty() ? row.Name : row.WrittenName};
}

} // namespace

struct TDF_Params::TDynamicDefaults
{
    QString ProgramFolder;
    QString MonthStart;
    QString MonthEnd;
};

QString DefaultSettingsName()
{
    // The environment variable takes precedence over both the registry key and the per-user file.
    QString path = qEnvironmentVariable(SettingsVariable);
    if (!path.isEmpty())
        return path;
#ifdef Q_OS_WIN
    return RegistryKey.toString();
#else
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) % u'/' %
           Organization % u'/' % Application % u".conf";
#endif
}

QString DefaultDataDirectory()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) % u'/' % Organization % u'/' %
           Application;
}

std::unique_ptr<QSettings> OpenDefaultSettings()
{
    const QString path = DefaultSettingsName();
#ifdef Q_OS_WIN
    if (IsRegistryKey(path))
        return std::make_unique<QSettings>(path, QSettings::NativeFormat);
#endif
    // QSettings reads the file as it opens it: a FIFO would hold the program there for good.
    CheckSettingsFile(path);
    return std::make_unique<QSettings>(path, QSettings::IniFormat);
}

TDF_Params::TDF_Params(bool aSarvik, TParamsEnvironment env)
    : fSarvik(aSarvik), fEnv(WithDefaults(std::move(env)))
{
    // Every value first takes its default, so if a later read throws, the rows it had not reached
    // stay at their defaults.
    Load(nullptr);
    ReadParams();
}

TDF_Params::TDF_Params(bool aSarvik, TParamsEnvironment env, QString &readError)
    : fSarvik(aSarvik), fEnv(WithDefaults(std::move(env)))
{
    Load(nullptr);
    readError.clear();
    try {
        ReadParams();
    } catch (const TAppError &e) {
        readError = e.Message();
    }
}

void TDF_Params::ReadParams()
{
    std::lock_guard guard(fLock);
    // A fresh store is opened on each call, and the lock keeps other threads' reads and writes out
    // until loading ends.
    const TOpenSettings settings = fEnv.Open();
    const TSettingsAccess store(*settings);
    Load(&store);
}

void TDF_Params::Load(const TSettingsAccess *store)
{
    const QDate today = fEnv.Clock->Today();
    // The month's end is its first day plus the month's length less one; a 30-day month gives day
    // 30.
    const QDate first(today.year(), today.month(), 1);
    TDynamicDefaults defaults{fEnv.ExecutableDir, TextOfDate(first),
                              TextOfDate(first.addDays(first.daysInMonth() - 1))};
    // The program folder comes from the environment, else from the running application when one
    // exists; otherwise it stays empty.
    if (defaults.ProgramFolder.isEmpty() && QCoreApplication::instance() != nullptr)
        defaults.ProgramFolder = QCoreApplication::applicationDirPath();
    defaults.ProgramFolder = QDir::toNativeSeparators(defaults.ProgramFolder);
#ifndef Q_OS_WIN
    // The archive goes to the user's data folder (created when first needed), never beside /usr/bin.
    defaults.ProgramFolder = QDir::toNativeSeparators(fEnv.DataDir);
#endif

    // The archiver needs its key even when a value further on is malformed, so it comes first.
    std::tie(fFrameKey, fFrameKeyError) = ReadFrameKey(store);
    for (const TParamRow &row : ParamTable) {
        // The fallback folder is recomputed when the loop reaches the ArchiveFolder row. Only that
        // row and the Folder rows after it see the new value; earlier rows see the value left by
        // the previous load.
        if (row.Default.Rule == TDefaultRule::ArchiveFolder)
            fDefaultReportsDirectory = ArchiveFolderDefault(store);
        fValues[std::size_t(row.Id)] = ReadRow(row, store, defaults);
    }
}

TDF_Params::TStoredValue TDF_Params::ReadRow(const TParamRow &row, const TSettingsAccess *store,
                                             const TDynamicDefaults &defaults) const
{
    // Without a store every value takes its default, as from an empty store.
    const auto text = [&](const QString &def) {
        return store ? store->ReadString(ReadName(row)).value_or(def) : def;
    };
    switch (row.Type) {
    case TParamType::Number:
        // Without a store the table's default is used directly; with one, the store applies that
        // same default to a missing value.
        return store ? store->ReadInt(ReadName(row), row.Default.Number) : row.Default.Number;
    case TParamType::Flag:
        return store ? store->ReadBool(ReadName(row), row.Default.Number != 0) : row.Default.Number != 0;
    case TParamType::Folder:
        if (row.Default.Rule == TDefaultRule::ProgramFolder)
            return EnsureTrailingChar(text(defaults.ProgramFolder));
        // A stored folder gets the system's separators and a trailing one. An empty or missing
        // folder falls back to the reports default.
        if (const QString folder = EnsureTrailingChar(text({})); !folder.isEmpty())
            return folder;
        return fDefaultReportsDirectory;
    case TParamType::Text:
    case TParamType::Date:
        switch (row.Default.Rule) {
        case TDefaultRule::MonthStart: return text(defaults.MonthStart);
        case TDefaultRule::MonthEnd: return text(defaults.MonthEnd);
        default: return text(row.Default.Text.toString());
        }
    }
    // Reached only for a type outside the cases above; the result then holds an empty QString, the
    // variant's first alternative.
    return {};
}

QString TDF_Params::ArchiveFolderDefault(const TSettingsAccess *store) const
{
#ifdef Q_OS_WIN
    Q_UNUSED(store);
    // On Windows the fallback is the ArchiveDirectory value already held: from this load if its
    // row comes earlier in the table, else from the previous load.
    return std::get<QString>(fValues[std::size_t(TParam::ArchiveDirectory)]);
#else
    const TValueName archives = ReadName(ParamRow(TParam::ArchiveDirectory));
    // A stored archive folder wins; otherwise the data folder is used, with a trailing separator
    // as in Load.
    const QString stored = EnsureTrailingChar(store ? store->ReadString(archives).value_or(QString()) : QString());
    return stored.isEmpty() ? EnsureTrailingChar(QDir::toNativeSeparators(fEnv.DataDir)) : stored;
#endif
}

void TDF_Params::WriteParams()
{
    std::lock_guard guard(fLock);
    const TParamWriter writer = fSarvik ? TParamWriter::Sarvik : TParamWriter::Lumeno;
    const TOpenSettings settings = fEnv.Open();
    TSettingsAccess store(*settings);
    const auto ours = [writer](const TParamRow &row) { return row.Writer == writer; };
    // The group's first row names the value checked for writability and the value the commit uses.
    // The table needs at least one row for each writer, since find_if's result is dereferenced.
    const TValueName first = WrittenName(*std::ranges::find_if(ParamTable, ours));
    store.CheckWritable(first);
    for (const TParamRow &row : ParamTable) {
        if (ours(row))
            WriteRow(row, store);
    }
    // The store takes the whole group at once, so a refusal means none of it was stored.
    store.Commit(first);
}

void TDF_Params::WriteRow(const TParamRow &row, TSettingsAccess &store) const
{
    const TStoredValue &value = fValues[std::size_t(row.Id)];
    switch (row.Type) {
    // The alternative taken must match the row's type; Date rows are held and written as their
    // text.
    case TParamType::Number: store.WriteInt(WrittenName(row), std::get<int>(value)); break;
    case TParamType::Flag: store.WriteBool(WrittenName(row), std::get<bool>(value)); break;
    case TParamType::Text:
    case TParamType::Folder:
    case TParamType::Date: store.WriteString(WrittenName(row), std::get<QString>(value)); break;
    }
}

TDF_Params::TStoredValue TDF_Params::Stored(TParam param) const
{
    std::lock_guard guard(fLock);
    // Returns a copy, so the caller holds no reference into fValues once the lock is released.
    return fValues[std::size_t(param)];
}

void TDF_Params::Store(TParam param, TStoredValue value)
{
    std::lock_guard guard(fLock);
    fValues[std::size_t(param)] = std::move(value);
}

QDate TDF_Params::DateOfText(const QString &text)
{
    return ReadDateText(text);
}

QString TDF_Params::TextOfDate(const QDate &date)
{
    return DateText(date);
}

QString TDF_Params::DefaultReportsDirectory() const
{
    std::lock_guard guard(fLock);
    return fDefaultReportsDirectory;
}

QString TDF_Params::ComPortError() const
{
    std::lock_guard guard(fLock);
    return fComPortError;
}

void TDF_Params::SetComPortError(const QString &text)
{
    std::lock_guard guard(fLock);
    fComPortError = text;
}

QByteArray TDF_Params::FrameKey() const
{
    std::lock_guard guard(fLock);
    return fFrameKey;
}

QString TDF_Params::FrameKeyError() const
{
    std::lock_guard guard(fLock);
    return fFrameKeyError;
}
