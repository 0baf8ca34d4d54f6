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

constexpr QStringView SecDirectories = u"Directories";
constexpr QStringView SecOptions = u"Options";
constexpr QStringView SecCurrent = u"Current cash register";
constexpr QStringView SecReports = u"Options/Peroid reports";
constexpr QStringView SecSearch = u"Options/Search sales";

constexpr TValueName vArchives{SecDirectories, u"Archives"};
constexpr TValueName vReports{SecDirectories, u"Reports"};
constexpr TValueName vFreeDiskSpace{SecOptions, u"Minimal free disk space"};
// Read as "COM port", written as "COM Port": one value, names compare without regard to case.
constexpr TValueName vComPortRead{SecOptions, u"COM port"};
constexpr TValueName vComPortWrite{SecOptions, u"COM Port"};
constexpr TValueName vFrameKey{SecOptions, u"Frame key"};
constexpr TValueName vCashRegister{SecCurrent, u"Cash register"};
constexpr TValueName vDiskDirectory{SecCurrent, u"Disk directory"};
constexpr TValueName vDiskNumber{SecCurrent, u"Disk number"};
constexpr TValueName vReportFile{SecCurrent, u"Report file"};
constexpr TValueName vPartReportSendMode{SecCurrent, u"Part report send mode"};
constexpr TValueName vReportType{SecReports, u"Type"};
constexpr TValueName vReportMode{SecReports, u"Mode"};
constexpr TValueName vReportCashReg{SecReports, u"Cash register"};
constexpr TValueName vReportDiskNo{SecReports, u"Disk"};
constexpr TValueName vReportFrom{SecReports, u"Date from"};
constexpr TValueName vReportTo{SecReports, u"Date to"};
constexpr TValueName vReportNewPage{SecReports, u"New page"};
constexpr TValueName vReportMonth{SecReports, u"Month"};
constexpr TValueName vSearchCashReg{SecSearch, u"Cash register"};
constexpr TValueName vSearchDiskNo{SecSearch, u"Disk"};
constexpr TValueName vSearchFrom{SecSearch, u"Date from"};
constexpr TValueName vSearchTo{SecSearch, u"Date to"};
constexpr TValueName vSearchNewPage{SecSearch, u"New page"};
constexpr TValueName vSearchPTU{SecSearch, u"PTU"};
constexpr TValueName vSearchStPTU{SecSearch, u"PTU symbol"};
constexpr TValueName vSearchBy{SecSearch, u"Search by"};
constexpr TValueName vSearchStock{SecSearch, u"Stock name"};
constexpr TValueName vSearchByCashName{SecSearch, u"By cash register name"};
constexpr TValueName vSearchShowParagon{SecSearch, u"Show paragon"};

constexpr int DefFreeDiskSpace = 10;
constexpr int DefDiskNumber = -1;
constexpr int DefReportMode = 2;
constexpr QStringView DefSearchPTU = u"23";
constexpr QStringView DefSearchStPTU = u"A";

constexpr qsizetype FrameKeyLength = 16;
constexpr char16_t FirstPrintable = 0x20;
constexpr char16_t LastPrintable = 0x7E;

#ifdef Q_OS_WIN
constexpr QStringView RegistryKey = u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Maltorvia\\Pelvaro";
#else
constexpr QStringView Organization = u"Maltorvia";
constexpr QStringView Application = u"Pelvaro";
constexpr const char *SettingsVariable = "PELVARO_SETTINGS";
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

} // namespace

QString DefaultSettingsName()
{
#ifdef Q_OS_WIN
    return RegistryKey.toString();
#else
    QString path = qEnvironmentVariable(SettingsVariable);
    if (!path.isEmpty())
        return path;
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
#ifdef Q_OS_WIN
    return std::make_unique<QSettings>(DefaultSettingsName(), QSettings::NativeFormat);
#else
    // QSettings reads the file as it opens it: a FIFO would hold the program there for good.
    const QString path = DefaultSettingsName();
    CheckSettingsFile(path);
    return std::make_unique<QSettings>(path, QSettings::IniFormat);
#endif
}

TDF_Params::TDF_Params(bool aSarvik, TParamsEnvironment env)
    : fSarvik(aSarvik), fEnv(WithDefaults(std::move(env)))
{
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
    const TOpenSettings settings = fEnv.Open();
    const TSettingsAccess store(*settings);
    Load(&store);
}

void TDF_Params::Load(const TSettingsAccess *store)
{
    const QDate today = fEnv.Clock->Today();
    const QDate first(today.year(), today.month(), 1);
    const QString monthStart = DateText(first);
    const QString monthEnd = DateText(first.addDays(first.daysInMonth() - 1));
    QString exeDir = fEnv.ExecutableDir;
    if (exeDir.isEmpty() && QCoreApplication::instance() != nullptr)
        exeDir = QCoreApplication::applicationDirPath();
    exeDir = QDir::toNativeSeparators(exeDir);

    // Without a store every value takes its default, as from an empty store.
    const auto text = [store](TValueName value, QStringView def) {
        return store ? store->ReadString(value).value_or(def.toString()) : def.toString();
    };
    const auto number = [store](TValueName value, int def) {
        return store ? store->ReadInt(value, def) : def;
    };
    const auto flag = [store](TValueName value, bool def) {
        return store ? store->ReadBool(value, def) : def;
    };

    // The archiver needs its key even when a value further on is malformed, so it comes first.
    std::tie(fFrameKey, fFrameKeyError) = ReadFrameKey(store);

    fArchiveDirectory = EnsureTrailingChar(text(vArchives, exeDir));
#ifdef Q_OS_WIN
    fDefaultReportsDirectory = fArchiveDirectory;
#else
    const QString storedArchive = EnsureTrailingChar(text(vArchives, {}));
    fDefaultReportsDirectory =
        storedArchive.isEmpty() ? EnsureTrailingChar(QDir::toNativeSeparators(fEnv.DataDir)) : storedArchive;
#endif
    fReportsDirectory = EnsureTrailingChar(text(vReports, {}));
    if (fReportsDirectory.isEmpty())
        fReportsDirectory = fDefaultReportsDirectory;
    fComPort = text(vComPortRead, {});
    fFreeDiskSpace = number(vFreeDiskSpace, DefFreeDiskSpace);
    fCurrentCashRegister = text(vCashRegister, {});
    fCurrentDiskDirectory = text(vDiskDirectory, {});
    fCurrentDiskNumber = number(vDiskNumber, DefDiskNumber);
    fCurrentReportFile = text(vReportFile, {});
    fPartReportSendMode = flag(vPartReportSendMode, false);
    fReportType = number(vReportType, 0);
    fReportMode = number(vReportMode, DefReportMode);
    fReportCashReg = text(vReportCashReg, {});
    fReportDiskNo = text(vReportDiskNo, {});
    fReportFrom = text(vReportFrom, monthStart);
    fReportTo = text(vReportTo, monthEnd);
    fReportNewPage = flag(vReportNewPage, false);
    fReportMonth = text(vReportMonth, {});
    fSearchCashReg = text(vSearchCashReg, {});
    fSearchDiskNo = text(vSearchDiskNo, {});
    fSearchFrom = text(vSearchFrom, monthStart);
    fSearchTo = text(vSearchTo, monthEnd);
    fSearchNewPage = flag(vSearchNewPage, false);
    fSearchPTU = text(vSearchPTU, DefSearchPTU);
    fSearchStPTU = text(vSearchStPTU, DefSearchStPTU);
    fSearchBy = number(vSearchBy, 0);
    fSearchStock = text(vSearchStock, {});
    fSearchByCashName = flag(vSearchByCashName, false);
    fSearchShowParagon = flag(vSearchShowParagon, false);
}

void TDF_Params::WriteParams()
{
    std::lock_guard guard(fLock);
    const TOpenSettings settings = fEnv.Open();
    TSettingsAccess store(*settings);
    const TValueName first = fSarvik ? vArchives : vReports;
    store.CheckWritable(first);
    if (fSarvik) {
        store.WriteString(vArchives, fArchiveDirectory);
        store.WriteString(vComPortWrite, fComPort);
        store.WriteInt(vFreeDiskSpace, fFreeDiskSpace);
        store.WriteString(vCashRegister, fCurrentCashRegister);
        store.WriteString(vDiskDirectory, fCurrentDiskDirectory);
        store.WriteInt(vDiskNumber, fCurrentDiskNumber);
        store.WriteString(vReportFile, fCurrentReportFile);
        store.WriteBool(vPartReportSendMode, fPartReportSendMode);
    } else {
        store.WriteString(vReports, fReportsDirectory);
        store.WriteInt(vReportType, fReportType);
        store.WriteInt(vReportMode, fReportMode);
        store.WriteString(vReportCashReg, fReportCashReg);
        store.WriteString(vReportDiskNo, fReportDiskNo);
        store.WriteString(vReportFrom, fReportFrom);
        store.WriteString(vReportTo, fReportTo);
        store.WriteBool(vReportNewPage, fReportNewPage);
        store.WriteString(vReportMonth, fReportMonth);
        store.WriteString(vSearchCashReg, fSearchCashReg);
        store.WriteString(vSearchDiskNo, fSearchDiskNo);
        store.WriteString(vSearchFrom, fSearchFrom);
        store.WriteString(vSearchTo, fSearchTo);
        store.WriteBool(vSearchNewPage, fSearchNewPage);
        store.WriteString(vSearchPTU, fSearchPTU);
        store.WriteString(vSearchStPTU, fSearchStPTU);
        store.WriteInt(vSearchBy, fSearchBy);
        store.WriteString(vSearchStock, fSearchStock);
        store.WriteBool(vSearchByCashName, fSearchByCashName);
        store.WriteBool(vSearchShowParagon, fSearchShowParagon);
    }
    // The store takes the whole group at once, so a refusal means none of it was stored.
    store.Commit(first);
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
