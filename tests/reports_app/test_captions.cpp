#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include <QCoreApplication>
#include <QSettings>
#include <QTemporaryDir>

#include "CaptionSupport.h"
#include "QtPrint.h"
#include "reports/app/LumenoVersion.h"
#include "reports/app/Main_form.h"
#include "reports/app/PrintPreviewFrm.h"
#include "reports/app/Wait_form.h"
#include "shared/ui/About_form.h"
#include "shared/ui/Msg.h"
#include "shared/ui/ProgramSetup.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// The reports program set up as its main() sets it up; the application name and Qt's Polish texts
// go back as they were at the end.
class LumenoCaptions : public ::testing::Test
{
protected:
    void SetUp() override { SetupProgram(LumenoProgramSetup()); }
    void TearDown() override { TestSupport::UndoProgramSetup(fName); }

    TParamsEnvironment Env() const
    {
        TParamsEnvironment env;
        const QString ini = fDir.filePath(u"settings.ini"_s);
        env.Open = [ini] { return std::make_unique<QSettings>(ini, QSettings::IniFormat); };
        env.ExecutableDir = fDir.path();
        return env;
    }

    const QString fName = QCoreApplication::applicationName();
    QTemporaryDir fDir;
};

TEST_F(LumenoCaptions, EveryWindowReadsExactlyItsCaptionAndBoxesCarryTheMainCaption)
{
    const std::pair<std::function<std::unique_ptr<QWidget>()>, QString> windows[] = {
        {[this] { return std::make_unique<TformMain>(DefaultScreenFactories(), Env()); },
         u"Lumeno Tervio 38KX"_s},
        {[] { return std::make_unique<TfrmPrintPreview>(); }, u"Podgląd wydruku..."_s},
        {[] { return std::make_unique<TfrmWait>(); }, u"Czekaj..."_s},
        {[] { return std::make_unique<TAboutBox>(nullptr, 128); }, u"About"_s},
    };
    for (const auto &[make, caption] : windows) {
        const auto window = make();
        EXPECT_EQ(window->windowTitle(), caption);
    }
    // Nothing is appended to those captions by the window system; the main window's caption is
    // the title of the message boxes.
    EXPECT_FALSE(TestSupport::DisplayNameSet());
    EXPECT_EQ(TMsg::CreateBox(TMsgKind::Info, u"Informacja"_s, nullptr, QMessageBox::Ok)->windowTitle(),
              u"Lumeno Tervio 38KX"_s);
}

} // namespace
