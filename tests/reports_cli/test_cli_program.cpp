#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

#include "CliFixture.h"
#include "TestSupport.h"

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int ProgramTimeoutMs = 30000;
#ifdef Q_OS_WIN
constexpr auto ProgramFile = u"lumeno-cli.exe";
constexpr auto PdfModuleFile = u"lumeno-cli-pdf.dll";
#else
constexpr auto ProgramFile = u"lumeno-cli";
constexpr auto PdfModuleFile = u"lumeno-cli-pdf.so";
#endif
#ifdef Q_OS_UNIX
constexpr uid_t NobodyId = 65534;
constexpr int NoUserStatus = 99;
#endif

// How the program is started: another copy of it, another working folder, more environment.
struct TStart
{
    QString Program = QStringLiteral(PELVARO_BIN_DIR) + u"/src/reports/cli/lumeno-cli"_s;
    QString WorkingDirectory;
    QStringList Environment;   // NAME=value
};

// The pages of a PDF from Qt's writer: one "/Type /Page" object each, beside the one "/Type /Pages".
qsizetype PdfPages(const QByteArray &pdf)
{
    return pdf.count("/Type /Page") - pdf.count("/Type /Pages");
}

} // namespace

// The built program: UTF-8 on stdout, and on stderr nothing but the one error line (no progress
// when stderr is not a terminal, no notes of Qt's platform layer).
class CliProgramTest : public CliTest
{
protected:
    // stdoutFile: where stdout goes instead of a pipe; asUser: run as an unprivileged user even
    // when the tests run as root, whom no permission bits stop.
    TCliRun Program(const QStringList &args, const QString &stdoutFile = {}, bool asUser = false,
                    const TStart &start = {}) const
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
        for (const QString &variable : start.Environment)
            env.insert(variable.section(u'=', 0, 0), variable.section(u'=', 1));
        process.setProcessEnvironment(env);
        if (!start.WorkingDirectory.isEmpty())
            process.setWorkingDirectory(start.WorkingDirectory);
        process.start(start.Program, args);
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

// The pages come from the program's PDF module, found beside the program in the build tree.
TEST_F(CliProgramTest, WritesAWholePdfThroughItsModule)
{
    const QString pdf = Path(u"okres.pdf"_s);
    const TCliRun run = Program({u"periodic"_s, u"--medium"_s, u"1"_s, u"--pdf"_s, pdf});
    ASSERT_EQ(run.Status, 0) << run.Err;
    EXPECT_TRUE(run.Err.isEmpty()) << run.Err;
    static const QRegularExpression saved(u"^Zapisano .*okres\\.pdf \\(stron: (\\d+)\\)\n$"_s);
    const QRegularExpressionMatch match = saved.match(run.Out);
    ASSERT_TRUE(match.hasMatch()) << run.Out;
    const QByteArray bytes = TestSupport::ReadFile(pdf);
    EXPECT_TRUE(bytes.startsWith("%PDF-1."));
    EXPECT_TRUE(bytes.trimmed().endsWith("%%EOF"));
    EXPECT_GE(match.captured(1).toInt(), 1);
    EXPECT_EQ(PdfPages(bytes), match.captured(1).toInt());
}

// The module is taken from the program's folder or the installation's private folder only: not
// from the current folder, not through a library path. A copy of the program without it still
// prints text, and for a PDF names the module and what to do.
TEST_F(CliProgramTest, PdfModuleIsTakenOnlyFromItsOwnPlaces)
{
    const QString builtFolder = QStringLiteral(PELVARO_BIN_DIR) + u"/src/reports/cli"_s;
    ASSERT_TRUE(QFile::exists(builtFolder + u'/' + QString::fromUtf16(PdfModuleFile)));
    const QString alone = Path(u"alone"_s);
    ASSERT_TRUE(QDir().mkpath(alone));
    TStart start;
    start.Program = alone + u'/' + QString::fromUtf16(ProgramFile);
    ASSERT_TRUE(QFile::copy(builtFolder + u'/' + QString::fromUtf16(ProgramFile), start.Program));
    start.WorkingDirectory = builtFolder;
    start.Environment = {u"LD_LIBRARY_PATH="_s + builtFolder, u"QT_PLUGIN_PATH="_s + builtFolder};

    const TCliRun text = Program({u"media"_s}, {}, false, start);
    EXPECT_EQ(text.Status, 0) << text.Err;
    EXPECT_TRUE(text.Out.contains(u"Folder raportów: "_s)) << text.Out;

    struct TCase
    {
        const char *Name;
        QByteArray Beside;   // the file beside the program under the module's name; none when null
        QString Error;
    };
    const QString besideModule = QDir::toNativeSeparators(alone + u'/' + QString::fromUtf16(PdfModuleFile));
    const QList<TCase> cases{
        {"missing", {},
         u"lumeno-cli: Brak modułu zapisu PDF %1 (szukano w %2 i "_s.arg(QString::fromUtf16(PdfModuleFile),
                                                                         QDir::toNativeSeparators(alone))},
        {"not a library", "no library here\n",
         u"lumeno-cli: Nie można wczytać modułu zapisu PDF %1 ("_s.arg(besideModule)},
    };
    const QString pdf = Path(u"raport.pdf"_s);
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        if (!c.Beside.isNull())
            TestSupport::WriteFile(besideModule, c.Beside);
        const TCliRun run = Program({u"periodic"_s, u"--medium"_s, u"1"_s, u"--pdf"_s, pdf}, {}, false, start);
        EXPECT_EQ(run.Status, 1);
        EXPECT_TRUE(run.Out.isEmpty()) << run.Out;
        EXPECT_TRUE(run.Err.startsWith(c.Error)) << run.Err;
        EXPECT_TRUE(run.Err.contains(u"Zainstaluj Pelvaro ponownie"_s)) << run.Err;
        EXPECT_FALSE(QFile::exists(pdf));
    }
}

#ifdef Q_OS_LINUX
// Text reports start without the graphics part of Qt (nothing the program needs brings it in);
// only a PDF loads it, with the module (printing support brings the widgets). The loader itself
// lists what it maps.
TEST_F(CliProgramTest, OnlyAPdfLoadsTheGraphicsPartOfQt)
{
    struct TCase
    {
        const char *Name;
        QStringList Args;
        bool Graphics;
    };
    const QList<TCase> cases{
        {"version", {u"--version"_s}, false},
        {"text report", {u"periodic"_s, u"--medium"_s, u"1"_s}, false},
        {"pdf", {u"periodic"_s, u"--medium"_s, u"1"_s, u"--pdf"_s, Path(u"okres.pdf"_s)}, true},
    };
    TStart start;
    start.Environment = {u"LD_DEBUG=files"_s};
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        const TCliRun run = Program(c.Args, {}, false, start);
        EXPECT_EQ(run.Status, 0);
        ASSERT_TRUE(run.Err.contains(u"file=libQt6Core.so"_s)) << "the loader lists nothing";
        for (const QString &library : {u"libQt6Gui.so"_s, u"libQt6PrintSupport.so"_s, u"libQt6Widgets.so"_s,
                                       u"lumeno-cli-pdf.so"_s})
            EXPECT_EQ(run.Err.contains(library), c.Graphics) << library;
    }
}
#endif
