#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

#include "CliFixture.h"

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int ProgramTimeoutMs = 30000;
#ifdef Q_OS_UNIX
constexpr uid_t NobodyId = 65534;
constexpr int NoUserStatus = 99;
#endif

} // namespace

// The built program: UTF-8 on stdout, and on stderr nothing but the one error line (no progress
// when stderr is not a terminal, no notes of Qt's platform layer).
class CliProgramTest : public CliTest
{
protected:
    // stdoutFile: where stdout goes instead of a pipe; asUser: run as an unprivileged user even
    // when the tests run as root, whom no permission bits stop.
    TCliRun Program(const QStringList &args, const QString &stdoutFile = {}, bool asUser = false) const
    {
        QProcess process;
        if (!stdoutFile.isEmpty())
            process.setStandardOutputFile(stdoutFile);
#ifdef Q_OS_UNIX
        if (asUser) {
            process.setChildProcessModifier([] {
                if (geteuid() == 0 && (setgid(NobodyId) != 0 || setuid(NobodyId) != 0))
                    _exit(NoUserStatus);
            });
        }
#else
        Q_UNUSED(asUser);   // permission bits are Unix's
#endif
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"PELVARO_SETTINGS"_s, Path(u"settings.conf"_s));
        env.remove(u"QT_QPA_PLATFORM"_s);
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(PELVARO_BIN_DIR) + u"/src/reports/cli/lumeno-cli"_s, args);
        TCliRun run;
        if (!process.waitForFinished(ProgramTimeoutMs))
            return run;
        run.Status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        run.Out = QString::fromUtf8(process.readAllStandardOutput());
        run.Err = QString::fromUtf8(process.readAllStandardError());
        return run;
    }
};

TEST_F(CliProgramTest, WritesUtf8ReportsAndKeepsStderrForErrors)
{
    const TCliRun media = Program({u"media"_s});
    EXPECT_EQ(media.Status, 0);
    EXPECT_TRUE(media.Out.contains(u"Folder raportów: "_s)) << media.Out;
    EXPECT_TRUE(media.Err.isEmpty()) << media.Err;

    const QString pdf = Path(u"verify.pdf"_s);
    const TCliRun verify = Program({u"verify"_s, u"--medium"_s, u"1"_s, u"--pdf"_s, pdf});
    EXPECT_EQ(verify.Status, 0);
    EXPECT_TRUE(verify.Err.isEmpty()) << verify.Err;
    EXPECT_TRUE(QFile::exists(pdf));

    const TCliRun wrong = Program({u"info"_s, u"--medium"_s, u"9"_s});
    EXPECT_EQ(wrong.Status, 1);
    EXPECT_TRUE(wrong.Out.isEmpty());
    EXPECT_EQ(wrong.Err, u"lumeno-cli: Drukarka "_s + Device() + u" nie ma nośnika 009 w folderze raportów "_s +
                             QDir::toNativeSeparators(Root() + u'/') + u".\n"_s);
}

// Settings that are no readable file (a FIFO would hold QSettings for good): the program stops at
// once with the one error line, naming the file.
TEST_F(CliProgramTest, SettingsThatCannotBeReadStopItAtOnceNamingTheFile)
{
    const QString settings = Path(u"settings.conf"_s);
    for (const char *kind : {"fifo", "folder"}) {
        ASSERT_TRUE(QFile::remove(settings) || QDir(settings).removeRecursively());
        if (QByteArray(kind) == "fifo") {
#ifdef Q_OS_WIN
            continue;   // Windows has no FIFOs
#else
            ASSERT_EQ(::mkfifo(settings.toLocal8Bit().constData(), 0600), 0);
#endif
        } else
            ASSERT_TRUE(QDir().mkpath(settings));
        const TCliRun run = Program({u"media"_s});
        EXPECT_EQ(run.Status, 1) << kind;
        EXPECT_TRUE(run.Out.isEmpty()) << kind;
        EXPECT_TRUE(run.Err.startsWith(u"lumeno-cli: Nie można odczytać pliku ustawień „"_s + settings + u"”"_s))
            << kind << ": " << run.Err.toStdString();
    }
}
#ifdef Q_OS_UNIX
// A folder of the medium that cannot be listed would look like a medium without those copies;
// the check says it cannot read it instead of calling the medium whole.
TEST_F(CliProgramTest, VerifyOfAnUnreadableMediumFolderIsAnError)
{
    struct TCase
    {
        const char *Name;
        QString Folder;
    };
    const QList<TCase> cases{
        {"medium folder", Medium(1).Folder},
        {"day folder", QFileInfo(Medium(2).ReportFiles.at(2)).absolutePath()},
    };
    // The unprivileged user must reach the archive and the settings.
    ASSERT_TRUE(QFile::setPermissions(fDir.path(), QFile::permissions(fDir.path()) | QFile::ReadOther |
                                                      QFile::ExeOther | QFile::ReadGroup | QFile::ExeGroup));
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        const QFile::Permissions before = QFile::permissions(c.Folder);
        ASSERT_TRUE(QFile::setPermissions(c.Folder, {}));
        const TCliRun run = Program({u"verify"_s, u"--medium"_s, c.Name == std::string("medium folder") ? u"1"_s : u"2"_s},
                                    {}, true);
        QFile::setPermissions(c.Folder, before);
        EXPECT_EQ(run.Status, 1) << run.Out.toStdString();
        EXPECT_FALSE(run.Out.contains(u"nienaruszony"_s)) << run.Out;
        QString folder = QDir::toNativeSeparators(c.Folder);
        if (!folder.endsWith(QDir::separator()))
            folder += QDir::separator();
        EXPECT_TRUE(run.Err.contains(u"Nie można odczytać folderu "_s + folder)) << run.Err;
    }
}

// A report cut short on stdout (a full disk, a closed pipe) is an error, not status 0.
TEST_F(CliProgramTest, StdoutThatCannotBeWrittenIsAnError)
{
    if (!QFile::exists(u"/dev/full"_s))
        GTEST_SKIP() << "no /dev/full";
    const TCliRun run = Program({u"browse"_s, u"--medium"_s, u"1"_s}, u"/dev/full"_s);
    EXPECT_EQ(run.Status, 1);
    EXPECT_TRUE(run.Err.contains(u"Nie można zapisać wyniku na standardowym wyjściu."_s)) << run.Err;
}
#endif
