/*
 * Checks that the archiver, set up the way its main sets it up, gives each window exactly its own
 * caption and gives its message boxes the application title. The fixture applies
 * SarvikProgramSetup before each test. Afterwards it restores the application name and Polish
 * texts, using the name captured when the fixture was built.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include <QCoreApplication>

#include "AppFixture.h"
#include "archiver/app/ArchOptions_form.h"
#include "archiver/app/CopyCard_form.h"
#include "archiver/app/CopyDisk_form.h"
#include "archiver/app/SarvikVersion.h"
#include "archiver/copy/RemovableDrives.h"
#include "CaptionSupport.h"
#include "shared/ui/About_form.h"
#include "shared/ui/Msg.h"
#include "shared/ui/ProgramSetup.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// The archiver set up as its main() sets it up; the application name and Qt's Polish texts go back
// as they were at the end.
class SarvikCaptions : public ::testing::Test
{
protected:
    void SetUp() override { SetupProgram(SarvikProgramSetup()); }
    void TearDown() override { TestSupport::UndoProgramSetup(fName); }

    // The name is captured at construction, before SetUp renames the application, so TearDown can
    // put the original back.
    const QString fName = QCoreApplication::applicationName();
    TSettingsFile fSettings;
    std::unique_ptr<TDF_Params> fParams = fSettings.Params();
};

TEST_F(SarvikCaptions, EveryWindowReadsExactlyItsCaptionAndBoxesCarryTheProductName)
{
    const auto noDrives = [] { return QList<TRemovableDrive>{}; };
    const auto noSpace = [](const QString &) { return qint64(-1); };
    // Each window is built by its factory and destroyed at the end of its loop turn, so only one
    // exists at a time.
    const std::pair<std::function<std::unique_ptr<QWidget>()>, QString> windows[] = {
        {[&] { return std::make_unique<TfrmOptions>(*fParams); }, u"Ustawienia"_s},
        {[&] { return std::make_unique<TfrmCardToArch>(nullptr, *fParams, noDrives, noSpace); },
         u"Kopiowanie zawartości nośnika do folderu archiwizacji"_s},
        {[&] { return std::make_unique<TfrmCopyDisk>(nullptr, *fParams, noSpace); }, u"Kopiuj dysk"_s},
        {[] { return std::make_unique<TAboutBox>(nullptr, 128); }, u"About"_s},
    };
    for (const auto &[make, caption] : windows) {
        const auto window = make();
        EXPECT_EQ(window->windowTitle(), caption);
    }
    // Nothing is appended to those captions by the window system.
    EXPECT_FALSE(TestSupport::DisplayNameSet());
    // The box caption comes from ApplicationTitle, which SetUp set from the program's setup.
    EXPECT_EQ(TMsg::CreateBox(TMsgKind::Error, u"Błąd"_s, nullptr, QMessageBox::Ok)->windowTitle(),
              u"Program archiwizujący do drukarki fiskalnej Vorn Tervio 38KX"_s);
}

} // namespace
