/*
 * Provides the settings stores behind ISettingsStore and the typed access the programs use on
 * them. TQSettingsStore passes keys to QSettings, and for an INI file it rebuilds comma-holding
 * text from the file itself. TMemorySettingsStore keeps the values in a sorted map that other
 * stores may share. TSettingsAccess turns a section and name into a key, reusing the spelling
 * already stored, then reads or writes text, numbers and flags under the registry's rules. Callers
 * write through SetValue and then call Commit, which reports a refused flush as a TAppError with a
 * Polish message.
 */
#include "shared/TDF_Params_store.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QUrl>

#include "shared/AppError.h"

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr QChar KeySeparator = u'/';
// INI files write sub-sections and subkeys with a backslash; RawIniText turns it back into
// KeySeparator so its keys match the "/" form the callers use.
constexpr QChar IniSubkeySeparator = u'\\';
constexpr QChar Quote = u'"';

QString Joined(QStringView section, QStringView name)
{
    // An empty section means a top-level value: Joined("", "Month") gives "Month", and
    // Joined("Options/Search sales", "PTU") gives "Options/Search sales/PTU".
    return section.isEmpty() ? name.toString() : section % KeySeparator % name;
}

// Undoes the escapes QSettings writes into an INI value, keeping commas and the blanks around
// them as written.
QString UnescapeIniText(QStringView raw)
{
    QString out;
    out.reserve(raw.size());
    // Quotes are dropped, and a backslash before a backslash or a quote yields that character
    // alone. Raw text "C:\\Data, old" (with its quotes) becomes C:\Data, old. A lone backslash,
    // including one at the very end, is kept.
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const QChar ch = raw[i];
        if (ch == Quote)
            continue;
        if (ch == IniSubkeySeparator && i + 1 < raw.size()) {
            const QChar next = raw[i + 1];
            if (next == IniSubkeySeparator || next == Quote) {
                out += next;
                ++i;
                continue;
            }
        }
        out += ch;
    }
    return out;
}

// The text of a hand-written INI value as it stands in the file. QSettings reads an unquoted value
// with a comma as a list and drops the blanks around the comma; a folder name may hold both.
std::optional<QString> RawIniText(const QString &fileName, const QString &key)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    std::optional<QString> found;
    QString section;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        // The section header is percent-decoded like the names below it, and the General section
        // is mapped to the top level, where QSettings keeps keys that have no group.
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            section = QUrl::fromPercentEncoding(line.mid(1, line.size() - 2).toUtf8());
            section.replace(IniSubkeySeparator, KeySeparator);
            if (section.compare(u"General", Qt::CaseInsensitive) == 0)
                section.clear();
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        // An eq of -1 (no '=') or 0 (the line starts with '=') has no name, so the line is
        // skipped, as are ';' and '#' comment lines.
        if (eq <= 0 || line.startsWith(u';') || line.startsWith(u'#'))
            continue;
        QString name = QUrl::fromPercentEncoding(line.left(eq).trimmed().toUtf8());
        name.replace(IniSubkeySeparator, KeySeparator);
        // The key is matched without regard to case, and the loop does not stop at the first hit,
        // so the last matching line in the file wins.
        if (Joined(section, name).compare(key, Qt::CaseInsensitive) == 0)
            found = UnescapeIniText(QStringView(line).mid(eq + 1).trimmed());
    }
    // This is nullopt when the file cannot be opened or no line matches the key.
    return found;
}

bool IsText(const QVariant &v)
{
    return v.typeId() == QMetaType::QString;
}

bool IsNumber(const QVariant &v)
{
    // Numbers from the registry or from a memory store may arrive as either signed or unsigned
    // 32-bit values; an INI file yields only text.
    return v.typeId() == QMetaType::Int || v.typeId() == QMetaType::UInt;
}

QString WrongTypeText(TValueName value)
{
    return u"Ustawienie „%1” w sekcji „%2” ma niedozwolony typ danych."_s.arg(value.Name,
                                                                               value.Section);
}

} // namespace

QString WriteErrorText(TValueName value, const QString &reason)
{
    return u"Nie można zapisać ustawienia „%1” w sekcji „%2”: %3."_s.arg(value.Name, value.Section,
                                                                        reason);
}

QVariant TQSettingsStore::Value(const QString &key) const
{
    QVariant v = fSettings->value(key);
    // QSettings splits an unquoted INI value at its commas. For the line "Reports = Old, new" it
    // gives ["Old", "new"], the raw file text gives "Old, new", and the fallback join would give
    // only "Old,new".
    if (v.typeId() == QMetaType::QStringList && fSettings->format() == QSettings::IniFormat) {
        if (const auto raw = RawIniText(fSettings->fileName(), key))
            return *raw;
        return v.toStringList().join(u',');
    }
    return v;
}

void TQSettingsStore::SetValue(const QString &key, const QVariant &value)
{
    fSettings->setValue(key, value);
}

QStringList TQSettingsStore::ChildKeys(const QString &section) const
{
    // The group is left again right away so that later Value and SetValue calls still take full
    // keys from the root.
    fSettings->beginGroup(section);
    QStringList keys = fSettings->childKeys();
    fSettings->endGroup();
    return keys;
}

QSettings::Status TQSettingsStore::Commit()
{
    fSettings->sync();
    // The status is read after sync, so it reports whether that flush succeeded.
    return fSettings->status();
}

QVariant TMemorySettingsStore::Value(const QString &key) const
{
    const auto it = fValues->find(key);
    return it == fValues->end() ? QVariant() : it->second;
}

QStringList TMemorySettingsStore::ChildKeys(const QString &section) const
{
    const QString prefix = section.isEmpty() ? QString() : section + KeySeparator;
    QStringList keys;
    // The map is sorted, so every key that starts with the prefix sits in one run from lower_bound
    // onward. A name that still holds "/" belongs to a deeper section and is skipped. For section
    // "Options", the key "Options/COM Port" yields "COM Port", while "Options/Search sales/PTU"
    // yields nothing. The prefix itself is compared with case.
    for (auto it = fValues->lower_bound(prefix); it != fValues->end() && it->first.startsWith(prefix); ++it) {
        const QStringView name = QStringView(it->first).mid(prefix.size());
        if (!name.contains(KeySeparator))
            keys << name.toString();
    }
    return keys;
}

QString TMemorySettingsStore::Name() const
{
    return u"ustawienia w pamięci"_s;
}

void CheckSettingsFile(const QString &fileName)
{
    const QFileInfo info(fileName);
    // exists() follows a link, so a link to nothing fails it while isSymLink() holds; only a path
    // that is truly absent returns quietly.
    if (!info.exists() && !info.isSymLink())
        return;
    QString reason;
    // The order matters: a folder is neither a regular file nor openable as one, so it gets its
    // own reason before the isFile check.
    if (!info.exists())
        reason = u"dowiązanie prowadzi do pliku, którego nie ma"_s;
    else if (info.isDir())
        reason = u"to folder, a nie plik"_s;
    else if (!info.isFile())
        reason = u"to nie jest zwykły plik (potok, urządzenie lub gniazdo)"_s;
    else if (QFile file(fileName); !file.open(QIODevice::ReadOnly))
        reason = u"brak prawa odczytu"_s;
    if (!reason.isEmpty())
        throw TAppError(u"Nie można odczytać pliku ustawień „%1”: %2."_s.arg(fileName, reason));
}

QString TSettingsAccess::KeyOf(TValueName value) const
{
    // The registry compares names without regard to case; an INI file does not, so find the
    // spelling already stored ("COM port" and "COM Port" are one value).
    const QStringList keys = fSettings.ChildKeys(value.Section.toString());
    for (const QString &key : keys) {
        if (key.compare(value.Name, Qt::CaseInsensitive) == 0)
            return Joined(value.Section, key);
    }
    // When no stored name matches, a new value is created under the caller's spelling.
    return Joined(value.Section, value.Name);
}

std::optional<QString> TSettingsAccess::ReadString(TValueName value) const
{
    const QVariant v = fSettings.Value(KeyOf(value));
    if (!v.isValid())
        return std::nullopt;
    // Any type other than QString is refused, even a number a registry may hold.
    if (!IsText(v))
        throw TAppError(WrongTypeText(value));
    return v.toString();
}

std::optional<int> TSettingsAccess::IntOf(TValueName value) const
{
    const QVariant v = fSettings.Value(KeyOf(value));
    if (!v.isValid())
        return std::nullopt;
    // Stored integers are returned as they are. Text is trimmed and read as decimal, so " 42 "
    // gives 42, while "4x" gives nullopt, which lets the caller fall back to its default.
    if (IsNumber(v))
        return int(v.toUInt());
    if (!IsText(v))
        throw TAppError(WrongTypeText(value));
    bool ok = false;
    const int number = v.toString().trimmed().toInt(&ok, 10);
    return ok ? std::optional(number) : std::nullopt;
}

int TSettingsAccess::ReadInt(TValueName value, int def) const
{
    return IntOf(value).value_or(def);
}

bool TSettingsAccess::ReadBool(TValueName value, bool def) const
{
    const auto number = IntOf(value);
    // "1" and "0" text and stored numbers both work here, and any non-zero value counts as true.
    return number ? *number != 0 : def;
}

void TSettingsAccess::WriteString(TValueName value, const QString &text)
{
    fSettings.SetValue(KeyOf(value), text);
}

void TSettingsAccess::WriteInt(TValueName value, int number)
{
    const QString key = KeyOf(value);
    // A missing value has an invalid type, so a new value is stored as an integer; only a value
    // that already exists as text stays text.
    if (fSettings.Value(key).typeId() == QMetaType::QString)
        fSettings.SetValue(key, QString::number(number));
    else
        fSettings.SetValue(key, number);
}

void TSettingsAccess::WriteBool(TValueName value, bool flag)
{
    // Flags are written as text, which IntOf parses back.
    fSettings.SetValue(KeyOf(value), flag ? u"1"_s : u"0"_s);
}

void TSettingsAccess::CheckWritable(TValueName value) const
{
    if (!fSettings.IsWritable())
        throw TAppError(WriteErrorText(
            value, u"brak prawa zapisu do ustawień (%1)"_s.arg(fSettings.Name())));
}

void TSettingsAccess::Commit(TValueName value)
{
    // Each non-zero status becomes a TAppError naming the value and the store.
    switch (fSettings.Commit()) {
    case QSettings::NoError:
        return;
    case QSettings::AccessError:
        throw TAppError(WriteErrorText(
            value, u"błąd dostępu do ustawień (%1)"_s.arg(fSettings.Name())));
    case QSettings::FormatError:
        throw TAppError(WriteErrorText(
            value, u"uszkodzony plik ustawień (%1)"_s.arg(fSettings.Name())));
    }
}
