/*
 * Exercises the options dialog. Two tests fill it directly with Fill and read the controls. The
 * others go through ShowEditor, which shows it modally, while RunEditor's zero-delay timer works
 * the active modal widget and clicks Ok or Cancel. Ports come either from a pseudo terminal or
 * from the name COM3, which no device answers to. Results are read back both from the edited
 * parameters and from fresh ones loaded from the settings file, which shows what was actually
 * stored.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "AppFixture.h"
#include "archiver/app/ArchOptions_form.h"
#include "archiver/app/SarvikVersion.h"

using namespace Qt::Literals::StringLiterals;

namespace {

class OptionsTest : public ::testing::Test
{
protected:
    void SetUp() override { SetProgramVersionInfo(SarvikVersionInfo()); }

    template<typename T>
    T *Control(QWidget &dialog, const QString &name)
    {
        T *control = dialog.findChild<T *>(name);
        EXPECT_NE(control, nullptr) << name.toStdString();
        return control;
    }

    // Shows the editor and lets act work the dialog before it is closed with the named button.
    bool RunEditor(TDF_Params &params, const std::function<void(QWidget &)> &act, const QString &button)
    {
        // Captures act and button by value because the callback runs only after RunEditor has
        // entered ShowEditor's modal loop.
        QTimer::singleShot(0, [&, act, button] {
            QWidget *dialog = QApplication::activeModalWidget();
            ASSERT_NE(dialog, nullptr);
            act(*dialog);
            QTest::mouseClick(Control<QPushButton>(*dialog, button), Qt::LeftButton);
        });
        return TfrmOptions::ShowEditor(params);
    }

    TSettingsFile fSettings;
};

TEST_F(OptionsTest, ShowsSettingsWithPresentPortSelected)
{
    const TPseudoTerminal printer;
    fSettings.Set(u"Options/COM port"_s, printer.PortName());
    fSettings.Set(u"Options/Minimal free disk space"_s, 250);
    const auto params = fSettings.Params();
    // A stale port error is set to show that Fill leaves the label empty when the stored port
    // exists.
    params->SetComPortError(u"stary błąd"_s);
    TfrmOptions dialog(*params);
    dialog.Fill();

    EXPECT_EQ(dialog.windowTitle(), u"Ustawienia"_s);
    EXPECT_EQ(Control<QLabel>(dialog, u"lbVersion"_s)->text(), u"wersja 1.5.2.0"_s);
    EXPECT_EQ(Control<QLabel>(dialog, u"Label1"_s)->text(), u"Folder magazynu:"_s);
    EXPECT_EQ(Control<QLabel>(dialog, u"Label2"_s)->text(), u"Com port do TERVIO-8X:"_s);
    EXPECT_EQ(Control<QLabel>(dialog, u"Label3"_s)->text(), u"Minimalne wolne miejsce na nośniku (w MB):"_s);
    EXPECT_EQ(Control<QPushButton>(dialog, u"Button1"_s)->text(), u"Ok"_s);
    EXPECT_EQ(Control<QPushButton>(dialog, u"Button2"_s)->text(), u"Anuluj"_s);
    auto *edDir = Control<QLineEdit>(dialog, u"edDir"_s);
    EXPECT_EQ(edDir->text(), params->ArchiveDirectory());
    // The archive folder is shown but cannot be changed in this dialog.
    EXPECT_FALSE(edDir->isEnabled());
    EXPECT_FALSE(Control<QToolButton>(dialog, u"spbDir"_s)->isEnabled());
    EXPECT_EQ(Control<QComboBox>(dialog, u"cbxCom"_s)->currentText(), printer.PortName());
    EXPECT_TRUE(Control<QLabel>(dialog, u"lbError"_s)->text().isEmpty());
    EXPECT_EQ(Control<QLineEdit>(dialog, u"edFreeSpace"_s)->text(), u"250"_s);
}

TEST_F(OptionsTest, MissingFrameKeyIsShownEvenWithPortSelected)
{
    const TPseudoTerminal printer;
    fSettings.Set(u"Options/COM port"_s, printer.PortName());
    fSettings.Remove(u"Options/Frame key"_s);
    const auto params = fSettings.Params();
    TfrmOptions dialog(*params);
    dialog.Fill();
    EXPECT_EQ(Control<QComboBox>(dialog, u"cbxCom"_s)->currentText(), printer.PortName());
    // The frame key error fills the label even though the port is found.
    EXPECT_FALSE(params->FrameKeyError().isEmpty());
    EXPECT_EQ(Control<QLabel>(dialog, u"lbError"_s)->text(), params->FrameKeyError());
}

// Shown is the label text for a port that is not present: the stored error if there is one,
// otherwise a prompt to choose a port.
struct TAbsentPortCase
{
    const char16_t *StoredError;
    const char16_t *Shown;
};

class OptionsAbsentPort : public OptionsTest, public ::testing::WithParamInterface<TAbsentPortCase> {};

TEST_P(OptionsAbsentPort, SelectsNothingAndSaysWhy)
{
    fSettings.Set(u"Options/COM port"_s, u"COM3"_s);
    const auto params = fSettings.Params();
    params->SetComPortError(QString::fromUtf16(GetParam().StoredError));
    TfrmOptions dialog(*params);
    dialog.Fill();
    // An absent port leaves the combo with no selection, index -1.
    EXPECT_EQ(Control<QComboBox>(dialog, u"cbxCom"_s)->currentIndex(), -1);
    EXPECT_EQ(Control<QLabel>(dialog, u"lbError"_s)->text(), QString::fromUtf16(GetParam().Shown));
}

INSTANTIATE_TEST_SUITE_P(Reasons, OptionsAbsentPort,
                         ::testing::Values(TAbsentPortCase{u"COM3 nie istnieje.", u"COM3 nie istnieje."},
                                           TAbsentPortCase{u"", u"Wybierz port do komunikacji z TERVIO-8KX"}));

// Typed free-space text and the value stored: a number is kept as typed, while 12a or an empty
// field store 10.
struct TFreeSpaceCase
{
    const char16_t *Typed;
    int Stored;
};

class OptionsFreeSpace : public OptionsTest, public ::testing::WithParamInterface<TFreeSpaceCase> {};

TEST_P(OptionsFreeSpace, OkStoresPortAndFreeSpace)
{
    const TPseudoTerminal printer;
    fSettings.Set(u"Options/COM port"_s, u"COM3"_s);
    const auto params = fSettings.Params();
    params->SetComPortError(u"COM3 nie istnieje."_s);
    const bool confirmed = RunEditor(*params, [&](QWidget &dialog) {
        auto *ports = Control<QComboBox>(dialog, u"cbxCom"_s);
        ports->addItem(printer.PortName());   // as if the adapter had been plugged in
        ports->setCurrentIndex(ports->count() - 1);
        Control<QLineEdit>(dialog, u"edFreeSpace"_s)->setText(QString::fromUtf16(GetParam().Typed));
    }, u"Button1"_s);

    EXPECT_TRUE(confirmed);
    // Choosing a present port clears the error kept in the parameters.
    EXPECT_TRUE(params->ComPortError().isEmpty());
    const auto stored = fSettings.Params();
    EXPECT_EQ(stored->ComPort(), printer.PortName());
    EXPECT_EQ(stored->FreeDiskSpace(), GetParam().Stored);
    // Ok leaves the archive folder as it was.
    EXPECT_EQ(stored->ArchiveDirectory(), params->ArchiveDirectory());
}

INSTANTIATE_TEST_SUITE_P(Texts, OptionsFreeSpace,
                         ::testing::Values(TFreeSpaceCase{u"0", 0}, TFreeSpaceCase{u"1500", 1500},
                                           TFreeSpaceCase{u"12a", 10}, TFreeSpaceCase{u"", 10}));

TEST_F(OptionsTest, OkWithNoPortStoresEmptyPort)
{
    fSettings.Set(u"Options/COM port"_s, u"COM3"_s);
    const auto params = fSettings.Params();
    // With COM3 absent nothing is selected, so Ok stores an empty port rather than keeping COM3.
    EXPECT_TRUE(RunEditor(*params, [](QWidget &) {}, u"Button1"_s));
    EXPECT_EQ(fSettings.Params()->ComPort(), QString());
}

TEST_F(OptionsTest, CancelChangesNothing)
{
    fSettings.Set(u"Options/COM port"_s, u"COM3"_s);
    fSettings.Set(u"Options/Minimal free disk space"_s, 40);
    const auto params = fSettings.Params();
    params->SetComPortError(u"COM3 nie istnieje."_s);
    // Cancel discards the typed 5 both in the parameters and in the file, and keeps the stored
    // port error.
    const bool confirmed = RunEditor(*params, [&](QWidget &dialog) {
        Control<QLineEdit>(dialog, u"edFreeSpace"_s)->setText(u"5"_s);
    }, u"Button2"_s);

    EXPECT_FALSE(confirmed);
    EXPECT_EQ(params->ComPort(), u"COM3"_s);
    EXPECT_EQ(params->FreeDiskSpace(), 40);
    EXPECT_EQ(params->ComPortError(), u"COM3 nie istnieje."_s);
    EXPECT_EQ(fSettings.Params()->FreeDiskSpace(), 40);
}

} // namespace
