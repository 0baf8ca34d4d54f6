#include <gtest/gtest.h>

#include <optional>

#include <QFile>
#include <QTemporaryDir>

#include "archiver/link/ArchiverInstance.h"
#include "TestSupport.h"

using namespace Qt::Literals::StringLiterals;

namespace {

using TScope = TArchiverInstance::TScope;

// The locks live in the temporary folder: each case gets one of its own.
class ArchiverInstanceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fDir.isValid());
        fSavedTemp = qEnvironmentVariableIsSet("TMPDIR") ? std::optional(qgetenv("TMPDIR")) : std::nullopt;
        qputenv("TMPDIR", fDir.path().toLocal8Bit());
        TestSupport::WriteFile(File(u"kasa1.conf"_s), "");
        TestSupport::WriteFile(File(u"kasa2.conf"_s), "");
        ASSERT_TRUE(QFile::link(File(u"kasa1.conf"_s), File(u"alias.conf"_s)));
    }
    void TearDown() override { fSavedTemp ? qputenv("TMPDIR", *fSavedTemp) : qunsetenv("TMPDIR"); }
    QString File(const QString &name) const { return fDir.filePath(name); }

    QTemporaryDir fDir;
    std::optional<QByteArray> fSavedTemp;
};

struct TInstanceCase
{
    const char *what;
    TScope firstScope;
    const char *firstFile;
    TScope secondScope;
    const char *secondFile;
    bool secondRuns;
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
        const auto path = [this](const char *name) {
            const QString file = QString::fromLatin1(name);
            return file.startsWith(u'.') ? u"%1/%2"_s.arg(fDir.path(), file) : File(file);
        };
        TArchiverInstance first(c.firstScope, path(c.firstFile));
        ASSERT_TRUE(first.TryLock()) << c.what;
        {
            TArchiverInstance second(c.secondScope, path(c.secondFile));
            EXPECT_EQ(second.TryLock(), c.secondRuns) << c.what;
            EXPECT_TRUE(second.AlreadyRunning().contains(QString::fromUtf8(c.message))) << c.what;
            if (!c.secondRuns) {
                EXPECT_TRUE(second.AlreadyRunning().startsWith(u"Program archiwizujący"_s)) << c.what;
            }
        }
        // A refused archiver leaves the first one's locks alone; once the first ends, it may run.
        TArchiverInstance third(c.secondScope, path(c.secondFile));
        EXPECT_EQ(third.TryLock(), c.secondRuns) << c.what;
    }
    TArchiverInstance after(TScope::Machine, File(u"kasa1.conf"_s));
    EXPECT_TRUE(after.TryLock()) << "every lock ends with its holder";
}

TEST_F(ArchiverInstanceTest, SerialDeviceLockIsOneForEveryLinkToTheDevice)
{
    ASSERT_TRUE(QFile::link(u"/dev/null"_s, File(u"ttyPrinter"_s)));
    EXPECT_EQ(TArchiverInstance::PortLockName(File(u"ttyPrinter"_s)), TArchiverInstance::PortLockName(u"/dev/null"_s));
    EXPECT_NE(TArchiverInstance::PortLockName(u"/dev/zero"_s), TArchiverInstance::PortLockName(u"/dev/null"_s));
    TNamedLock held(TArchiverInstance::PortLockName(u"/dev/null"_s));
    ASSERT_EQ(held.TryLock(), TNamedLock::TResult::Taken);
    TNamedLock other(TArchiverInstance::PortLockName(File(u"ttyPrinter"_s)));
    EXPECT_EQ(other.TryLock(), TNamedLock::TResult::HeldByAnother);
    held.Unlock();
    EXPECT_EQ(other.TryLock(), TNamedLock::TResult::Taken);
}

} // namespace
