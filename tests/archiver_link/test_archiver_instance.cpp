/*
 * Checks TArchiverInstance's single-instance rules and their locks. A Settings-scope instance
 * locks its settings file, and a Machine-scope one also locks the machine, so a second instance
 * that collides is refused with a message and leaves the first one's locks alone. Further cases
 * check that a port reached through a link gets the device's own lock name, and that off Windows
 * the locks live in the given lock folder and not in TMPDIR, falling back to the temporary folder
 * with one warning when that folder can't be written. WindowsLockPath must fold every spelling of
 * a path into one name.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#ifndef Q_OS_WIN
#include <unistd.h>
#endif

#include "archiver/link/ArchiverInstance.h"
#include "TestSupport.h"

using namespace Qt::Literals::StringLiterals;

namespace {

using TScope = TArchiverInstance::TScope;

// The locks live in the host's lock folder: each case gets a folder of its own standing for it,
// and a temporary folder of its own.
class ArchiverInstanceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fDir.isValid());
        // Records whether TMPDIR was set at all, not only its value, so TearDown can unset it
        // rather than leave an empty variable behind.
        fSavedTemp = qEnvironmentVariableIsSet("TMPDIR") ? std::optional(qgetenv("TMPDIR")) : std::nullopt;
        SetTemp(u"tmp"_s);
        // The lock folder has to exist before an instance is built on it; the fallback test passes
        // other folders on purpose.
        ASSERT_TRUE(QDir().mkpath(Locks()));
        // Both settings files exist but stay empty: the cases work on their paths only.
        TestSupport::WriteFile(File(u"kasa1.conf"_s), "");
        TestSupport::WriteFile(File(u"kasa2.conf"_s), "");
        // Wine makes no links: the case of one file under two names is then left out there.
        fAliased = TestSupport::MakeLink(File(u"kasa1.conf"_s), File(u"alias.conf"_s));
#ifndef Q_OS_WIN
        // Off Windows a link that can't be made means a broken environment, so the test stops
        // instead of quietly dropping the alias case.
        ASSERT_TRUE(fAliased);
#endif
    }
    // Puts TMPDIR back exactly as SetUp found it: restored when it had a value, removed when it
    // was unset.
    void TearDown() override { fSavedTemp ? qputenv("TMPDIR", *fSavedTemp) : qunsetenv("TMPDIR"); }
    // True only when alias.conf is a link to kasa1.conf; the alias case is skipped otherwise.
    bool fAliased = false;
    QString File(const QString &name) const { return fDir.filePath(name); }
    QString Locks() const { return File(u"run-lock"_s); }
    // Points TMPDIR at a folder of the case (made when missing).
    void SetTemp(const QString &name)
    {
        ASSERT_TRUE(QDir().mkpath(File(name)));
        // QDir::temp follows TMPDIR on Unix, so a lock that falls back to the temporary folder
        // lands in this per-case folder.
        qputenv("TMPDIR", File(name).toLocal8Bit());
    }

    QTemporaryDir fDir;
    std::optional<QByteArray> fSavedTemp;
};

// Collects what the program warns while it lives.
class TWarnings
{
public:
    // While the object lives, every message of any type goes to Seen() and not to the previous
    // handler, which the destructor reinstalls.
    TWarnings() { fPrevious = qInstallMessageHandler(&TWarnings::Handle); }
    ~TWarnings() { qInstallMessageHandler(fPrevious); }
    static QStringList &Seen()
    {
        // One list shared by every TWarnings object and every test; the fallback test clears it
        // after each case so counts start from zero.
        static QStringList seen;
        return seen;
    }

private:
    static void Handle(QtMsgType, const QMessageLogContext &, const QString &text) { Seen().append(text); }
    QtMessageHandler fPrevious = nullptr;
};

struct TInstanceCase
{
    const char *what;
    TScope firstScope;
    const char *firstFile;
    TScope secondScope;
    const char *secondFile;
    bool secondRuns;
    // Empty when the second runs; QString::contains("") is always true, so the message check then
    // passes whatever AlreadyRunning returns.
    const char *message;      // part of the second's message when it may not run
};

// Sarvik is Machine (its machine's lock and its settings' lock), sarvikd is Settings.
const TInstanceCase InstanceCases[] = {
    {"two sarvikd, two files", TScope::Settings, "kasa1.conf", TScope::Settings, "kasa2.conf", true, ""},
    {"two sarvikd, one file", TScope::Settings, "kasa1.conf", TScope::Settings, "kasa1.conf", false,
     "z ustawieniami"},
    {"one file under two names", TScope::Settings, "kasa1.conf", TScope::Settings, "alias.conf", false,
     "z ustawieniami"},
    {"one file, a path with a dot", TScope::Settings, "kasa1.conf", TScope::Settings, "./kasa1.conf",
     false, "z ustawieniami"},
    {"Sarvik beside sarvikd on its file", TScope::Settings, "kasa1.conf", TScope::Machine, "kasa1.conf",
     false, "z ustawieniami"},
    {"sarvikd beside Sarvik on its file", TScope::Machine, "kasa1.conf", TScope::Settings, "kasa1.conf",
     false, "z ustawieniami"},
    {"sarvikd beside Sarvik, other file", TScope::Machine, "kasa1.conf", TScope::Settings, "kasa2.conf",
     true, ""},
    {"two Sarvik", TScope::Machine, "kasa1.conf", TScope::Machine, "kasa2.conf", false,
     "na tym komputerze"},
    {"a settings file not made yet", TScope::Settings, "new.conf", TScope::Settings, "./new.conf", false,
     "z ustawieniami"},
};

TEST_F(ArchiverInstanceTest, OneArchiverPerSettingsFileAndOneTrayProgramPerMachine)
{
    for (const TInstanceCase &c : InstanceCases) {
        // The alias row needs the link made in SetUp; without it the row is skipped.
        if (!fAliased && qstrcmp(c.secondFile, "alias.conf") == 0)
            continue;
        // Names starting with '.' are joined to the folder by hand, so the dot segment stays in
        // the path the instance is given.
        const auto path = [this](const char *name) {
            const QString file = QString::fromLatin1(name);
            return file.startsWith(u'.') ? u"%1/%2"_s.arg(fDir.path(), file) : File(file);
        };
        // First lives for the whole iteration, so second and third are both tried while it holds
        // its locks.
        TArchiverInstance first(c.firstScope, path(c.firstFile), Locks());
        ASSERT_TRUE(first.TryLock()) << c.what;
        {
            // Second is destroyed at the closing brace, before third is built, so third shows what
            // second's end released.
            TArchiverInstance second(c.secondScope, path(c.secondFile), Locks());
            EXPECT_EQ(second.TryLock(), c.secondRuns) << c.what;
            EXPECT_TRUE(second.AlreadyRunning().contains(QString::fromUtf8(c.message))) << c.what;
            if (!c.secondRuns) {
                EXPECT_TRUE(second.AlreadyRunning().startsWith(u"Program archiwizujący"_s)) << c.what;
            }
        }
        // A refused archiver leaves the first one's locks alone; once the first ends, it may run.
        TArchiverInstance third(c.secondScope, path(c.secondFile), Locks());
        // Third expects what second got: still refused while first holds the lock, or taking the
        // lock again that second released.
        EXPECT_EQ(third.TryLock(), c.secondRuns) << c.what;
    }
    // Every instance of the loop is gone by now, so a Machine lock on kasa1.conf must be free.
    TArchiverInstance after(TScope::Machine, File(u"kasa1.conf"_s), Locks());
    EXPECT_TRUE(after.TryLock()) << "every lock ends with its holder";
}

TEST_F(ArchiverInstanceTest, SerialDeviceLockIsOneForEveryLinkToTheDevice)
{
#ifdef Q_OS_WIN
    GTEST_SKIP() << "Windows names a serial port COMn only: there are no device files to link to";
#endif
    ASSERT_TRUE(QFile::link(u"/dev/null"_s, File(u"ttyPrinter"_s)));
    // The link and the device it points to must give one name, and another device must give a
    // different one.
    EXPECT_EQ(TArchiverInstance::PortLockName(File(u"ttyPrinter"_s)), TArchiverInstance::PortLockName(u"/dev/null"_s));
    EXPECT_NE(TArchiverInstance::PortLockName(u"/dev/zero"_s), TArchiverInstance::PortLockName(u"/dev/null"_s));
    // Two raw TNamedLock objects, one per spelling: while one holds, the other sees HeldByAnother;
    // after Unlock it takes the lock.
    TNamedLock held(TArchiverInstance::PortLockName(u"/dev/null"_s), Locks());
    ASSERT_EQ(held.TryLock(), TNamedLock::TResult::Taken);
    TNamedLock other(TArchiverInstance::PortLockName(File(u"ttyPrinter"_s)), Locks());
    EXPECT_EQ(other.TryLock(), TNamedLock::TResult::HeldByAnother);
    held.Unlock();
    EXPECT_EQ(other.TryLock(), TNamedLock::TResult::Taken);
}

// A service with its own temporary folder (PrivateTmp=) and a desktop program with another one
// still meet in the host's lock folder.
TEST_F(ArchiverInstanceTest, TheTemporaryFolderPlaysNoPartWhileTheLockFolderCanBeWritten)
{
#ifdef Q_OS_WIN
    GTEST_SKIP() << "Windows has no lock folder: the locks are Global\\ semaphores";
#endif
    TArchiverInstance service(TScope::Settings, File(u"kasa1.conf"_s), Locks());
    ASSERT_TRUE(service.TryLock());
    // The lock file is named SettingsLockName plus ".lock" inside the lock folder, not inside
    // TMPDIR.
    EXPECT_TRUE(QFileInfo::exists(Locks() + u'/' + TArchiverInstance::SettingsLockName(File(u"kasa1.conf"_s))
                                  + u".lock"_s));
    // Moving TMPDIR before the tray starts shows the tray looks only in the lock folder: it is
    // still refused, and tmp-tray stays empty.
    SetTemp(u"tmp-tray"_s);
    TArchiverInstance tray(TScope::Machine, File(u"kasa1.conf"_s), Locks());
    EXPECT_FALSE(tray.TryLock());
    EXPECT_TRUE(tray.AlreadyRunning().contains(File(u"kasa1.conf"_s))) << tray.AlreadyRunning().toStdString();
    EXPECT_TRUE(QDir(File(u"tmp-tray"_s)).isEmpty());
}

// A lock folder that is missing, or is no folder, or cannot be written: the locks fall back to the
// temporary folder, and the program says so once, naming both folders.
TEST_F(ArchiverInstanceTest, LockFolderThatCannotBeWrittenFallsBackToTheTemporaryFolder)
{
#ifdef Q_OS_WIN
    GTEST_SKIP() << "Windows has no lock folder: the locks are Global\\ semaphores";
#else
    struct TCase
    {
        const char *what;
        std::function<QString()> folder;
        // Unix permission bits that the root user ignores, so such a case can't fail under root.
        bool permissions = false;   // made by permission bits, which do not stop root
    };
    const QList<TCase> cases{
        {"missing", [this] { return File(u"brak/run-lock"_s); }},
        {"a file in its place",
         [this] {
             TestSupport::WriteFile(File(u"plik"_s), "");
             return File(u"plik"_s);
         }},
        {"read-only (unless root)",
         [this] {
             const QString folder = File(u"tylko-odczyt"_s);
             QDir().mkpath(folder);
             // Owner may read and enter the folder but not write it.
             QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
             return folder;
         },
         true},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.what);
#ifdef Q_OS_WIN
        if (c.permissions)
            continue;   // Windows keeps no owner's write bit on folders
#else
        // Under root the read-only folder can still be written, so that case is skipped.
        if (c.permissions && geteuid() == 0)
            continue;
#endif
        const QString folder = c.folder();
        // Built per case, before the instances, so the fallback warning is captured; it uninstalls
        // at the end of the iteration.
        const TWarnings warnings;
        TArchiverInstance first(TScope::Settings, File(u"kasa1.conf"_s), folder);
        ASSERT_TRUE(first.TryLock());
        TArchiverInstance second(TScope::Settings, File(u"kasa1.conf"_s), folder);
        // Both instances fell back to the same temporary folder and meet there, so the second is
        // refused.
        EXPECT_FALSE(second.TryLock());
        EXPECT_TRUE(QFileInfo::exists(
            QDir::temp().filePath(TArchiverInstance::SettingsLockName(File(u"kasa1.conf"_s)) + u".lock"_s)));
        // Two instances fell back, yet exactly one message may name the folder in its native
        // spelling.
        const QStringList seen = TWarnings::Seen().filter(QDir::toNativeSeparators(folder));
        EXPECT_EQ(seen.size(), 1) << TWarnings::Seen().join(u'\n').toStdString();
        if (!seen.isEmpty()) {
            EXPECT_TRUE(seen.first().startsWith(u"Nie można utworzyć blokady w folderze"_s));
            EXPECT_TRUE(seen.first().contains(QDir::tempPath()));
        }
        // Seen() is shared, so it is cleared before the next case counts.
        TWarnings::Seen().clear();
        // Gives the write bit back so QTemporaryDir can remove the read-only folder at the end.
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
#endif
}

// On Windows a path names its file whatever the case, the separator or "." in it.
TEST(WindowsLockPathTest, OneNameForEverySpellingOfAPath)
{
    // The working folder that relative paths are resolved against.
    const QString current = u"C:\\Users\\kasa"_s;
    const auto settings = [&](const QString &path) {
        return WindowsLockPath(path, TLockSubject::SettingsFile, current);
    };
    const auto device = [&](const QString &name) { return WindowsLockPath(name, TLockSubject::Device, current); };
    const QString kasa = settings(u"D:\\dir\\kasa.conf"_s);
    // Drive, folders and name are lowercased and separators become backslashes.
    EXPECT_EQ(kasa, u"d:\\dir\\kasa.conf"_s);
    // A dot segment, forward slashes, other letter case, a parent segment and a doubled separator
    // all give the same name.
    for (const QString &same : {u"D:\\dir\\.\\kasa.conf"_s, u"D:/dir/kasa.conf"_s, u"d:\\DIR\\KASA.conf"_s,
                                u"D:\\dir\\sub\\..\\kasa.conf"_s, u"D:\\dir\\\\kasa.conf"_s})
        EXPECT_EQ(settings(same), kasa) << same.toStdString();
    EXPECT_EQ(settings(u"kasa.conf"_s), u"c:\\users\\kasa\\kasa.conf"_s);
    EXPECT_EQ(settings(u".\\KASA.conf"_s), settings(u"C:\\Users\\kasa\\kasa.conf"_s));
    // A rooted path without a drive takes the current folder's drive: \dir\kasa.conf becomes
    // c:\dir\kasa.conf.
    EXPECT_EQ(settings(u"\\dir\\kasa.conf"_s), u"c:\\dir\\kasa.conf"_s);
    // A network path keeps its two leading backslashes, is lowercased and loses its dot segment.
    EXPECT_EQ(settings(u"//Serwer/Udzial/./kasa.conf"_s), u"\\\\serwer\\udzial\\kasa.conf"_s);
    EXPECT_NE(settings(u"D:\\dir\\kasa2.conf"_s), kasa);
    // A name that is no file path still only has its case folded.
    EXPECT_EQ(settings(u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Maltorvia\\Pelvaro"_s),
              settings(u"hkey_local_machine\\software\\maltorvia\\pelvaro"_s));
    EXPECT_EQ(device(u"COM3"_s), device(u"\\\\.\\com3"_s));
    // COM3 and COM13 differ, so one name is never treated as a prefix of the other.
    EXPECT_NE(device(u"COM3"_s), device(u"COM13"_s));
}

} // namespace
