/*
 * Checks the Polish dressing of Qt's interface. InstallQtPolish loads Qt's Polish translation from
 * the given folders, or returns null when it is absent or broken, while boxes made by TMsg always
 * show Polish button texts. SetupProgram sets the application and desktop file names and the title
 * boxes use, and it installs Polish, including the program's own texts for the print dialog. Every
 * test changes process-wide state, so the fixture records the application name on construction and
 * gives it to UndoProgramSetup afterwards.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QTranslator>

#include "CaptionSupport.h"
#include "shared/ui/Msg.h"
#include "shared/ui/ProgramSetup.h"
#include "shared/ui/QtPolish.h"

using namespace Qt::Literals::StringLiterals;

namespace {

QString ButtonText(const QMessageBox &box, QMessageBox::StandardButton button)
{
    const QAbstractButton *b = box.button(button);
    // The '&' mnemonic markers are removed so texts compare plainly. A missing button reads
    // "(brak)", which no expectation matches.
    return b ? QString(b->text()).remove(u'&') : u"(brak)"_s;
}

// Each test starts in Qt's English, with the application as it was.
class QtPolishTest : public ::testing::Test
{
protected:
    // Undoes the setup after every test, so later tests start from the state the fixture recorded.
    void TearDown() override { TestSupport::UndoProgramSetup(fName); }

    const QString fName = QCoreApplication::applicationName();
};

struct TTranslationCase
{
    const char *Name;
    bool Installed;   // Qt's translations folder, else an empty folder
};

class QtPolishCases : public QtPolishTest, public ::testing::WithParamInterface<TTranslationCase> {};

TEST_P(QtPolishCases, OurYesNoBoxReadsTakNieWithOrWithoutQtsTranslation)
{
    const QTemporaryDir empty;
    // The missing case points at an empty temporary folder, which holds no translation file.
    const QStringList folders = GetParam().Installed ? QtTranslationFolders() : QStringList{empty.path()};
    const QTranslator *translator = InstallQtPolish(folders);
    // A translator comes back exactly when the translation was there.
    ASSERT_EQ(translator != nullptr, GetParam().Installed)
        << "qtbase_pl.qm in " << folders.join(u", "_s).toStdString();

    const auto box = TMsg::CreateBox(TMsgKind::Confirm, u"Czy zastąpić folder?"_s, nullptr,
                                     QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    // TMsg boxes read Tak, Nie and Anuluj in both cases, so their texts do not come from Qt's
    // translation.
    EXPECT_EQ(ButtonText(*box, QMessageBox::Yes), u"Tak"_s);
    EXPECT_EQ(ButtonText(*box, QMessageBox::No), u"Nie"_s);
    EXPECT_EQ(ButtonText(*box, QMessageBox::Cancel), u"Anuluj"_s);
    const auto error = TMsg::CreateBox(TMsgKind::Error, u"Błąd"_s, nullptr, QMessageBox::Ok);
    EXPECT_EQ(ButtonText(*error, QMessageBox::Ok), u"OK"_s);

    // Qt's own boxes and dialogs read in Polish only with the translation.
    QMessageBox plain(QMessageBox::Question, {}, {}, QMessageBox::Yes | QMessageBox::No);
    // A box built straight from QMessageBox, and a QFileDialog text, change only when Qt's
    // translation is installed.
    EXPECT_EQ(ButtonText(plain, QMessageBox::Yes), GetParam().Installed ? u"Tak"_s : u"Yes"_s);
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:") != u"Look in:"_s, GetParam().Installed);
}

INSTANTIATE_TEST_SUITE_P(Translation, QtPolishCases,
                         ::testing::Values(TTranslationCase{"Installed", true},
                                           TTranslationCase{"Missing", false}),
                         [](const auto &info) { return std::string(info.param.Name); });

TEST_F(QtPolishTest, ABrokenTranslationFileCountsAsMissing)
{
    QTemporaryDir dir;
    // The file has the expected name, but its contents are not a translation.
    QFile file(dir.filePath(u"qtbase_pl.qm"_s));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a translation");
    file.close();
    // A file that fails to load counts as none: the translator is null, and TMsg boxes still read
    // Polish.
    EXPECT_EQ(InstallQtPolish({dir.path()}), nullptr);
    const auto box = TMsg::CreateBox(TMsgKind::Confirm, u"Czy?"_s, nullptr, QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(ButtonText(*box, QMessageBox::No), u"Nie"_s);
}

TEST_F(QtPolishTest, AConfirmationAnswersWithTheButtonPressedUnderTheApplicationTitle)
{
    SetApplicationTitle(u"Lumeno Tervio 38KX - Raporty okresowe"_s);
    QString title;
    // A zero-delay timer fires once Confirm's modal box is running in its event loop. It reads the
    // title and presses No in place of a user.
    QTimer::singleShot(0, [&title] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        title = box->windowTitle();
        box->button(QMessageBox::No)->click();
    });
    // Confirm returns the button pressed, and the box carries the title set above.
    EXPECT_EQ(TMsg::Confirm(u"Czy wygenerować raport?"_s), QMessageBox::No);
    EXPECT_EQ(title, u"Lumeno Tervio 38KX - Raporty okresowe"_s);
}

TEST_F(QtPolishTest, ProgramSetupNamesTheProgramWithoutADisplayNameAndSpeaksPolish)
{
    // The fields are the application name, the desktop file name and the box title, as the
    // expectations below read them.
    SetupProgram({u"Sarvik"_s, u"sarvik"_s, u"Program archiwizujący"_s});
    EXPECT_EQ(QCoreApplication::applicationName(), u"Sarvik"_s);
    EXPECT_EQ(QGuiApplication::desktopFileName(), u"sarvik"_s);
    EXPECT_EQ(ApplicationTitle(), u"Program archiwizujący"_s);
    EXPECT_FALSE(TestSupport::DisplayNameSet());
    // Setup also installs Polish, so Qt's own No text reads Nie.
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&No").remove(u'&'), u"Nie"_s);

    // Without a title of its own, the boxes carry the program's name.
    SetupProgram({u"Lumeno"_s, u"lumeno"_s, {}});
    // An empty title falls back to the application name, still without setting a display name.
    EXPECT_EQ(ApplicationTitle(), u"Lumeno"_s);
    EXPECT_FALSE(TestSupport::DisplayNameSet());
}

} // namespace

namespace {

TEST_F(QtPolishTest, OurOwnPolishGivesThePrintDialogTheTextsQtsLacks)
{
    SetupProgram({u"Lumeno"_s, u"lumeno"_s, {}});
    // Texts the program translates itself for the print dialog's output page.
    const std::pair<const char *, QString> texts[] = {
        {"Pages", u"Strony"_s},
        {"Double Sided Printing", u"Drukowanie dwustronne"_s},
        {"Off", u"Wyłączone"_s},
        {"Long side binding", u"Łączenie wzdłuż dłuższej krawędzi"_s},
        {"Short side binding", u"Łączenie wzdłuż krótszej krawędzi"_s},
    };
    for (const auto &[english, polish] : texts)
        EXPECT_EQ(QCoreApplication::translate("QPrintSettingsOutput", english), polish) << english;
    // Only the print dialog's page: the same word elsewhere is left to Qt.
    EXPECT_EQ(QCoreApplication::translate("QSomeOtherWidget", "Off"), u"Off"_s);
    // Qt's own Polish still answers everything else.
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&No").remove(u'&'), u"Nie"_s);
}

} // namespace
