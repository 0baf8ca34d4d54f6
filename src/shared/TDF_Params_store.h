#pragma once

#include <optional>

#include <QSettings>
#include <QString>
#include <QStringView>
#include <QVariant>

// One stored value: its section (sub-sections joined with "/") and its name.
struct TValueName
{
    QStringView Section;
    QStringView Name;
};

// Typed access to the settings store with the registry's rules: value names compared without
// regard to case, integers as 32-bit values or decimal text, booleans as "1"/"0" text.
class TSettingsAccess
{
public:
    explicit TSettingsAccess(QSettings &settings) : fSettings(settings) {}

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
    QVariant Value(const QString &key) const;
    std::optional<int> IntOf(TValueName value) const;

    QSettings &fSettings;
};

// Builds the Polish message of a value that could not be stored.
QString WriteErrorText(TValueName value, const QString &reason);
