/*
 * Tests the first-start flow on an installation with no frame key and no archive folder stored.
 * The main form is built with an environment whose data folder sits inside the test settings area,
 * and it shows the first-start dialog modally. AnswerDialog schedules timer callbacks that fill
 * and close that dialog from within its modal loop. The accepting test checks the proposed folder,
 * the masked key, the stored values, the settings file's permissions and that the serial link
 * opens. The other tests check that cancelling, bad input or an unwritable settings file leaves
 * the settings bytes unchanged.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string_view>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTimer>

#ifndef Q_OS_WIN
#include <unistd.h>
#endif

#include "AppFixture.h"
#include "archiver/app/ArchMain_form.h"
#include "archiver/app/FirstStartSettings.h"
#include "archiver/app/FirstStart_form.h"
#include "archiver/app/SarvikVersion.h"
#include "archiver/app/Status_form.h"
#include "archiver/link/TSerialLink.h"
#include "shared/AppError.h"
#include "shared/TDF_Params_class.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// Exactly 16 printable ASCII characters, the length and range the bad-input cases show the dialog
// requires.
const QString Key = u"Kl0cz-Drukarki!?"_s;

// A fresh installation: neither a frame key nor an archive folder stored.
class FirstStartTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetProgramVersionInfo(SarvikVersionInfo());
        // Removing both keys makes the stored settings look like a fresh installation, which is
        // the state every test here starts from.
        fSettings.Remove(u"Options/Frame key"_s);
        fSettings.Remove(u"Directories/Archives"_s);
    }

    TParamsEnvironment Env() const
    {
        TParamsEnvironment env = fSettings.Env();
        // Moves the data folder into the test's settings area, so the proposed archive folder and
        // its creation stay inside it.
        env.DataDir = fSettings.Path(u"dane/Maltorvia/Pelvaro"_s);
        return env;
    }
    QString DataFolder() const { return Env().DataDir + QDir::separator(); }
    // Returns the raw settings file, or an empty array if it cannot be opened, so tests can
    // compare bytes before and after.
    QByteArray SettingsBytes() const
    {
        QFile file(fSettings.Path(u"settings.ini"_s));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Finds a child by object name and records a failure when it is missing, but still returns
    // null to the caller.
    template <typename T>
    static T *Control(const QWidget &dialog, const QString &name)
    {
        T *control = dialog.findChild<T *>(name);
        EXPECT_NE(control, nullptr) << name.toStdString();
        return control;
    }

    // Runs fill inside the dialog's own modal loop once it shows; a dialog left open is cancelled.
    static void AnswerDialog(const std::function<void(TfrmFirstStart &)> &fill)
    {
        // A zero-delay timer fires only once an event loop runs, which here is the modal dialog's
        // own loop, so the callback finds the dialog as the active modal widget.
        QTimer::singleShot(0, [fill] {
            if (auto *dialog = qobject_cast<TfrmFirstStart *>(QApplication::activeModalWidget()))
                fill(*dialog);
        });
        // The ten-second fallback rejects a dialog still open, so a fill that never closes it
        // cannot hang the test.
        QTimer::singleShot(std::chrono::seconds(10), [] {
            if (auto *dialog = qobject_cast<TfrmFirstStart *>(QApplication::activeModalWidget()))
                dialog->reject();
        });
    }

    TSettingsFile fSettings;
};

TEST_F(FirstStartTest, AsksForTheInstallationSettingsStoresThemPrivatelyAndStartsTheLink)
{
    // The pseudo terminal gives the stored COM port a device that the link can open.
    const TPseudoTerminal printer;
    fSettings.Set(u"Options/COM port"_s, printer.PortName());
    QString proposed;
    bool hidden = false;
    bool shownWhenAsked = false;
    AnswerDialog([&](TfrmFirstStart &dialog) {
        proposed = Control<QLineEdit>(dialog, u"edDir"_s)->text();
        EXPECT_FALSE(Control<QLineEdit>(dialog, u"edDir"_s)->isReadOnly());
        auto *key = Control<QLineEdit>(dialog, u"edKey"_s);
        key->setText(Key);
        // The echo mode is read before and after clicking the show box, so the test proves both
        // the masked default and the toggle.
        hidden = key->echoMode() == QLineEdit::Password;
        Control<QCheckBox>(dialog, u"chbShow"_s)->click();
        shownWhenAsked = key->echoMode() == QLineEdit::Normal;
        EXPECT_EQ(Control<QComboBox>(dialog, u"cbxCom"_s)->currentText(), printer.PortName());
        Control<QPushButton>(dialog, u"Button1"_s)->click();
    });
    const TMessageLog log;
    // The constructor runs the whole first start, including the modal dialog answered above,
    // before it returns.
    TfrmMain form(Env(), TArchiverEnv{}, [] { return true; });

    EXPECT_FALSE(form.FirstStartCancelled());
    EXPECT_TRUE(log.Entries.isEmpty());
#ifdef Q_OS_WIN
    // Windows keeps the archive beside the programs.
    const QString folder = QDir::toNativeSeparators(Env().ExecutableDir) + QDir::separator();
#else
    const QString folder = DataFolder();
#endif
    EXPECT_EQ(proposed, folder) << "the user's data folder on Linux, the program's on Windows";
    EXPECT_TRUE(hidden) << "the key is typed as dots";
    EXPECT_TRUE(shownWhenAsked) << "Pokaż shows it";
    // The folder did not exist before the test; accepting the dialog creates it.
    EXPECT_TRUE(QFileInfo(folder).isDir()) << "made when first needed";
    EXPECT_EQ(fSettings.Stored(u"Options/Frame key"_s).toString(), Key);
    EXPECT_EQ(fSettings.Stored(u"Directories/Archives"_s).toString(), folder);
#ifndef Q_OS_WIN   // Windows keeps the key in the registry, under the key's own access rights
    // The mask keeps the nine owner, group and other bits and drops Qt's separate user bits, so
    // the comparison sees exactly mode 0600.
    constexpr QFile::Permissions mode = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                        | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther
                                        | QFile::ExeOther;
    EXPECT_EQ(QFileInfo(fSettings.Path(u"settings.ini"_s)).permissions() & mode, QFile::ReadOwner | QFile::WriteOwner)
        << "mode 0600: the key is its owner's alone";
#endif
    // The key reaches the parameters as Latin-1 bytes.
    EXPECT_EQ(form.Params()->FrameKey(), Key.toLatin1());
    ASSERT_NE(form.Archiver(), nullptr);
    EXPECT_TRUE(form.Archiver()->IsPortOpen());
}

TEST_F(FirstStartTest, CancelEndsTheProgramSayingWhyAndStoresNothing)
{
    // Taken before the form exists, so any write during the cancelled start would show up as a
    // difference.
    const QByteArray before = SettingsBytes();
    AnswerDialog([](TfrmFirstStart &dialog) {
        Control<QLineEdit>(dialog, u"edKey"_s)->setText(Key);
        Control<QPushButton>(dialog, u"Button2"_s)->click();
    });
    const TMessageLog log;
    TfrmMain form(Env(), TArchiverEnv{}, [] { return true; });
    EXPECT_TRUE(form.FirstStartCancelled());
    EXPECT_EQ(form.Archiver(), nullptr);
    // A cancelled start builds no archiver, leaves the status window hidden and shows a single
    // info message.
    EXPECT_FALSE(form.StatusWindow()->isVisible());
    ASSERT_EQ(log.Entries.size(), 1);
    EXPECT_EQ(log.Entries[0].Kind, TMsgKind::Info);
    EXPECT_TRUE(log.Entries[0].Text.startsWith(u"Program archiwizujący kończy pracę bez zmian w ustawieniach"_s));
    EXPECT_EQ(SettingsBytes(), before);
    // Unlike the accepted case, the proposed data folder is never created.
    EXPECT_FALSE(QFileInfo::exists(DataFolder()));
}

// The superuser, whom permission bits do not stop (Windows keeps no such bits on folders).
bool RunsAsRoot()
{
#ifdef Q_OS_WIN
    return false;
#else
    return geteuid() == 0;
#endif
}

// One refused input: Folder builds the archive path from the settings area, and Message builds the
// exact expected text from that folder in native separators.
struct TBadInputCase
{
    const char *Name;
    const char16_t *Key;
    std::function<QString(const TSettingsFile &)> Folder;
    TMsgKind Kind;
    std::function<QString(const QString &folder)> Message;
};

class FirstStartBadInput : public FirstStartTest, public ::testing::WithParamInterface<TBadInputCase> {};

TEST_P(FirstStartBadInput, IsRefusedWithAPolishMessageAndNothingIsStored)
{
    const TBadInputCase &c = GetParam();
#ifdef Q_OS_WIN
    if (std::string_view(c.Name) == "FolderNotWritable")
        GTEST_SKIP() << "Windows has no owner's write bit to take from a folder (and Wine runs as root)";
#endif
    // An empty file named plik, the parent under which FolderUnderAFile cannot create a folder.
    QFile file(fSettings.Path(u"plik"_s));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const QByteArray before = SettingsBytes();
    const QString folder = c.Folder(fSettings);

    // The dialog is built directly and shown without a modal loop, so clicking Ok returns at once
    // and the test can see that a refusal leaves it visible.
    const TDF_Params params(true, Env());
    TfrmFirstStart dialog(params, Env());
    dialog.show();
    Control<QLineEdit>(dialog, u"edKey"_s)->setText(QString::fromUtf16(c.Key));
    Control<QLineEdit>(dialog, u"edDir"_s)->setText(folder);
    const TMessageLog log;
    Control<QPushButton>(dialog, u"Button1"_s)->click();

    ASSERT_EQ(log.Entries.size(), 1);
    EXPECT_EQ(log.Entries[0].Kind, c.Kind);
    // The whole text is compared, not just its start.
    EXPECT_EQ(log.Entries[0].Text, c.Message(QDir::toNativeSeparators(folder)));
    EXPECT_TRUE(dialog.isVisible()) << "the dialog stays for a correction";
    EXPECT_EQ(SettingsBytes(), before);
    EXPECT_FALSE(fSettings.Stored(u"Options/Frame key"_s).isValid());
}

// A folder not yet created under a writable parent, so in the key cases only the key can be at
// fault.
QString Writable(const TSettingsFile &s)
{
    return s.Path(u"archiwum"_s);
}

// The four key cases are warnings giving the length or the reason; the two folder cases are errors
// naming the folder. The 15- and 17-character keys show the actual count is reported, and the
// 16-character key ending in a Polish letter is refused for that letter alone.
INSTANTIATE_TEST_SUITE_P(
    Cases, FirstStartBadInput,
    ::testing::Values(
        TBadInputCase{"EmptyKey", u"", Writable, TMsgKind::Warning,
                      [](const QString &) { return u"Wpisz klucz szyfrowania ramek: 16 znaków ASCII, takich jak w drukarce."_s; }},
        TBadInputCase{"ShortKey", u"0123456789ABCDE", Writable, TMsgKind::Warning,
                      [](const QString &) { return u"Klucz szyfrowania ramek ma 15 znaków zamiast 16."_s; }},
        TBadInputCase{"LongKey", u"0123456789ABCDEFG", Writable, TMsgKind::Warning,
                      [](const QString &) { return u"Klucz szyfrowania ramek ma 17 znaków zamiast 16."_s; }},
        TBadInputCase{"PolishLetter", u"0123456789ABCDEŁ", Writable, TMsgKind::Warning,
                      [](const QString &) {
                          return u"Klucz szyfrowania ramek zawiera znaki spoza drukowalnych znaków ASCII."_s;
                      }},
        TBadInputCase{"FolderUnderAFile", u"0123456789ABCDEF",
                      [](const TSettingsFile &s) { return s.Path(u"plik/archiwum"_s); }, TMsgKind::Error,
                      [](const QString &f) { return u"Nie można utworzyć folderu archiwum %1."_s.arg(f); }},
        TBadInputCase{"FolderNotWritable", u"0123456789ABCDEF",
                      [](const TSettingsFile &s) {
                          // The superuser writes anywhere but in the kernel's own folders.
                          if (RunsAsRoot())
                              return u"/sys"_s;
                          // Owner read and execute only, no write, so the folder exists but cannot
                          // take files.
                          QDir().mkpath(s.Path(u"tylko-odczyt"_s));
                          QFile::setPermissions(s.Path(u"tylko-odczyt"_s), QFile::ReadOwner | QFile::ExeOwner);
                          return s.Path(u"tylko-odczyt"_s);
                      },
                      TMsgKind::Error,
                      [](const QString &f) { return u"Brak prawa zapisu w folderze archiwum %1."_s.arg(f); }}),
    [](const auto &info) { return std::string(info.param.Name); });

TEST_F(FirstStartTest, SettingsThatCannotBeWrittenKeepEverythingAsItWas)
{
    QFile file(fSettings.Path(u"plik"_s));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    TParamsEnvironment env = Env();
    // The path lies under a plain file, so QSettings can never write it.
    const QString unreachable = fSettings.Path(u"plik/settings.ini"_s);   // below a file: never written
    // Replaces the environment's settings factory, so the store writes to the unreachable file
    // instead of the test settings.
    env.Open = [unreachable] { return std::make_unique<QSettings>(unreachable, QSettings::IniFormat); };
    const TFirstStartChoice choice{Key, fSettings.Path(u"archiwum"_s), {}};
    try {
        // StoreFirstStart must throw a TAppError whose message mentions the settings; returning
        // normally fails the test.
        StoreFirstStart(choice, env);
        ADD_FAILURE() << "stored";
    } catch (const TAppError &e) {
        EXPECT_TRUE(e.Message().contains(u"ustawień"_s)) << e.Message().toStdString();
    }
    // The failed store leaves nothing behind at the unreachable path.
    EXPECT_FALSE(QFileInfo::exists(unreachable));
}

} // namespace
