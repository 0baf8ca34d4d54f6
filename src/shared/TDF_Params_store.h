#pragma once

#include <concepts>
#include <map>
#include <memory>
#include <optional>

#include <QSettings>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QVariant>

// One stored value: its section (sub-sections joined with "/") and its name.
struct TValueName
{
    QStringView Section;
    QStringView Name;
};

// Where the values live for one ReadParams or WriteParams call. Keys are "Section/Name", with
// sub-sections joined by "/" as well.
class ISettingsStore
{
public:
    virtual ~ISettingsStore() = default;

    // Invalid when missing; a text value as written, commas and blanks included.
    virtual QVariant Value(const QString &key) const = 0;
    virtual void SetValue(const QString &key, const QVariant &value) = 0;
    // The value names stored directly in section, spelled as stored.
    virtual QStringList ChildKeys(const QString &section) const = 0;
    virtual bool IsWritable() const = 0;
    // Makes the writes lasting; the status says why not.
    virtual QSettings::Status Commit() = 0;
    // The file or registry key, for messages.
    virtual QString Name() const = 0;
};

// The platform's store: the registry key on Windows, an INI file elsewhere.
class TQSettingsStore final : public ISettingsStore
{
public:
    explicit TQSettingsStore(std::unique_ptr<QSettings> settings) : fSettings(std::move(settings)) {}

    QVariant Value(const QString &key) const override;
    void SetValue(const QString &key, const QVariant &value) override;
    QStringList ChildKeys(const QString &section) const override;
    bool IsWritable() const override { return fSettings->isWritable(); }
    QSettings::Status Commit() override;
    QString Name() const override { return fSettings->fileName(); }

private:
    std::unique_ptr<QSettings> fSettings;
};

// Values held in memory and shared by every store opened on them, so a change stored by one
// WriteParams is read by the next ReadParams. For programs that drive the archiver faster than a
// disk would take its settings.
using TSettingsValues = std::map<QString, QVariant>;

class TMemorySettingsStore final : public ISettingsStore
{
public:
    explicit TMemorySettingsStore(std::shared_ptr<TSettingsValues> values) : fValues(std::move(values)) {}

    QVariant Value(const QString &key) const override;
    void SetValue(const QString &key, const QVariant &value) override { (*fValues)[key] = value; }
    QStringList ChildKeys(const QString &section) const override;
    bool IsWritable() const override { return true; }
    QSettings::Status Commit() override { return QSettings::NoError; }
    QString Name() const override;

private:
    std::shared_ptr<TSettingsValues> fValues;
};

// One opened store. A QSettings converts to it, so a factory may hand out either.
class TOpenSettings
{
public:
    TOpenSettings(std::unique_ptr<QSettings> settings)
        : fStore(std::make_unique<TQSettingsStore>(std::move(settings)))
    {
    }
    template <std::derived_from<ISettingsStore> Store>
    TOpenSettings(std::unique_ptr<Store> store) : fStore(std::move(store))
    {
    }

    ISettingsStore &operator*() const { return *fStore; }

private:
    std::unique_ptr<ISettingsStore> fStore;
};

// Refuses a settings file that exists but cannot be read as one: a folder, a FIFO (opening it
// would wait for a writer), a device, a link to nothing, a file without read permission. Throws
// TAppError naming the file; a missing file is fine (every value takes its default).
void CheckSettingsFile(const QString &fileName);

// Typed access to the settings store with the registry's rules: value names compared without
// regard to case, integers as 32-bit values or decimal text, booleans as "1"/"0" text.
class TSettingsAccess
{
public:
    explicit TSettingsAccess(ISettingsStore &settings) : fSettings(settings) {}

    // Empty when missing; throws TAppError when the value has a type a string may not have.
    std::optional<QString> ReadString(TValueName value) const;
    // The default when missing or not a decimal integer; throws TAppError on a foreign type.
    int ReadInt(TValueName value, int def) const;
    bool ReadBool(TValueName value, bool def) const;

    void WriteString(TValueName value, const QString &text);
    // Kept as decimal text when the value already exists as text.
    void WriteInt(TValueName value, int number);
    void WriteBool(TValueName value, bool flag);

    // Throws TAppError naming value when the store cannot take writes at all.
    void CheckWritable(TValueName value) const;
    // Flushes the pending writes; throws TAppError naming value when the store refused them.
    void Commit(TValueName value);

private:
    QString KeyOf(TValueName value) const;
    std::optional<int> IntOf(TValueName value) const;

    ISettingsStore &fSettings;
};

// Builds the Polish message of a value that could not be stored.
QString WriteErrorText(TValueName value, const QString &reason);
