#include "archiver/app/FirstStartSettings.h"

#include <memory>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include "shared/AppError.h"
#include "shared/ProjectUtils.h"
#include "shared/TDF_Params_store.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// The installation's value that TDF_Params reads but no WriteParams stores; the first start is
// this program's installer.
constexpr TValueName FrameKeyValue{u"Options", u"Frame key"};

#ifndef Q_OS_WIN
constexpr QFile::Permissions OwnerOnly = QFile::ReadOwner | QFile::WriteOwner;

// The settings file exists, empty or not, and only its owner may read it: the key never lands in
// a file others can read, not even for a moment.
void MakePrivate(const QString &fileName)
{
    if (!QDir::isAbsolutePath(fileName))
        return;   // not a file (settings held in memory)
    const QFileInfo info(fileName);
    QDir().mkpath(info.absolutePath());
    QFile file(fileName);
    if (!info.exists() && !file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        throw TAppError(u"Nie można utworzyć pliku ustawień %1."_s.arg(QDir::toNativeSeparators(fileName)));
    file.close();
    if (!file.setPermissions(OwnerOnly))
        throw TAppError(u"Nie można ograniczyć dostępu do pliku ustawień %1 do jego właściciela."_s.arg(
            QDir::toNativeSeparators(fileName)));
}
#endif

// The settings store of one WriteParams, which adds the key to the same write: the store takes
// the whole group at its commit, so the key, the folder and the port are stored together or not.
class TWithFrameKey final : public ISettingsStore
{
public:
    TWithFrameKey(TOpenSettings inner, QString key) : fInner(std::move(inner)), fKey(std::move(key)) {}

    QVariant Value(const QString &key) const override { return (*fInner).Value(key); }
    void SetValue(const QString &key, const QVariant &value) override { (*fInner).SetValue(key, value); }
    QStringList ChildKeys(const QString &section) const override { return (*fInner).ChildKeys(section); }
    bool IsWritable() const override { return (*fInner).IsWritable(); }
    QString Name() const override { return (*fInner).Name(); }
    QSettings::Status Commit() override
    {
        TSettingsAccess(*fInner).WriteString(FrameKeyValue, fKey);
        return (*fInner).Commit();
    }

private:
    TOpenSettings fInner;
    QString fKey;
};

} // namespace

QString FrameKeyProblem(const QString &key)
{
    if (key.isEmpty())
        return u"Wpisz klucz szyfrowania ramek: 16 znaków ASCII, takich jak w drukarce."_s;
    // The archiver's own reading decides: a key it would refuse is refused here.
    auto values = std::make_shared<TSettingsValues>();
    (*values)[u"Options/Frame key"_s] = key;
    TParamsEnvironment env;
    env.Open = [values] { return TOpenSettings(std::make_unique<TMemorySettingsStore>(values)); };
    return TDF_Params(true, env).FrameKeyError();
}

void PrepareArchiveFolder(const QString &folder)
{
    const QString shown = QDir::toNativeSeparators(folder);
    if (folder.trimmed().isEmpty())
        throw TAppError(u"Wybierz folder archiwum."_s);
    if (!QDir().mkpath(folder) || !QFileInfo(folder).isDir())
        throw TAppError(u"Nie można utworzyć folderu archiwum %1."_s.arg(shown));
    QTemporaryFile probe(QDir(folder).filePath(u"sarvik-XXXXXX.tmp"_s));
    if (!probe.open() || probe.write("0", 1) != 1 || !probe.flush())
        throw TAppError(u"Brak prawa zapisu w folderze archiwum %1."_s.arg(shown));
}

void StoreFirstStart(const TFirstStartChoice &choice, const TParamsEnvironment &env)
{
    if (const QString problem = FrameKeyProblem(choice.FrameKey); !problem.isEmpty())
        throw TAppError(problem);
    const TSettingsFactory open = env.Open ? env.Open : TSettingsFactory([] { return TOpenSettings(OpenDefaultSettings()); });
    TParamsEnvironment withKey = env;
    withKey.Open = [open, key = choice.FrameKey] {
        TOpenSettings inner = open();
#ifndef Q_OS_WIN
        MakePrivate((*inner).Name());
#endif
        return TOpenSettings(std::make_unique<TWithFrameKey>(std::move(inner), key));
    };
    TDF_Params params(true, withKey);
    params.SetArchiveDirectory(EnsureTrailingChar(QDir::toNativeSeparators(choice.ArchiveDirectory)));
    params.SetComPort(choice.ComPort);
    params.WriteParams();
#ifndef Q_OS_WIN
    // The store may have replaced the file while writing it: the new one is the owner's alone too.
    const TOpenSettings written = open();
    if (QDir::isAbsolutePath((*written).Name()) && !QFile::setPermissions((*written).Name(), OwnerOnly))
        throw TAppError(u"Nie można ograniczyć dostępu do pliku ustawień %1 do jego właściciela."_s.arg(
            QDir::toNativeSeparators((*written).Name())));
#endif
}
