/*
 * Drives the copy-disk dialog through its widgets against a temporary reports folder. SetUp lays
 * out three medium folders named printer_number.medium and gives the middle one a dated report,
 * its .skt companion and a label file. Each test opens the dialog with Open, which takes fresh
 * parameters from the settings and a free-space function that by default returns -1. It then fills
 * the target field and presses Ok through CopyTo. Finally it checks the recorded messages, the
 * dialog's result and which files exist in the source and the target. Every target path lies under
 * the cel subfolder of the temporary directory, so a test can seed an old copy there beforehand.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "AppFixture.h"
#include "archiver/app/CopyDisk_form.h"
#include "archiver/copy/CardCopy.h"
#include "archiver/copy/MediumCopy.h"
#include "shared/ui/FolderPicker.h"
#include "TestSupport.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// The medium that SetUp fills with files; its printer prefix ABC_12345678 is shared with the empty
// .001 medium, so that printer lists two media.
const QString Medium = u"ABC_12345678.002"_s;

class CopyDiskTest : public ::testing::Test
{
protected:
    // Points the reports setting at a raporty folder inside the temporary directory; Open reads
    // parameters from the settings when called, so this must happen first.
    void SetUp() override
    {
        // The trailing separator lets folder names be appended directly, as fReports + Medium does
        // throughout the tests.
        fReports = fDir.filePath(u"raporty"_s) + QDir::separator();
        fSettings.Set(u"Directories/Reports"_s, fReports);
        // Two printers result: ABC with media 001 and 002, and XYZ with 001 only, which the
        // listing test expects as the combo contents.
        for (const QString &folder : {u"ABC_12345678.001"_s, Medium, u"XYZ_00000001.001"_s})
            QDir().mkpath(fReports + folder);
        // The report sits in a dated subtree, so the copy must be recursive; the 48-byte .skt is
        // later compared byte for byte.
        TestSupport::WriteFile(fReports + Medium + u"/2010/05/31/0007.txt"_s, "raport 7");
        TestSupport::WriteFile(fReports + Medium + u"/2010/05/31/0007.skt"_s, QByteArray(48, 's'));
        TestSupport::WriteFile(fReports + Medium + u"/etykieta_002.txt"_s, "etykieta");
    }

    // Parameters are reread on each call, so settings changed before Open take effect. They are
    // kept in the fixture so the object handed to the dialog lives as long as the test.
    std::unique_ptr<TfrmCopyDisk> Open(TFreeSpaceFn freeSpace = [](const QString &) { return qint64(-1); })
    {
        fParams = fSettings.Params();
        return std::make_unique<TfrmCopyDisk>(nullptr, *fParams, freeSpace);
    }

    // Reads a combo box's entries in order by object name, so tests compare whole lists including
    // their order.
    static QStringList Items(QWidget &dialog, const QString &name)
    {
        auto *combo = dialog.findChild<QComboBox *>(name);
        QStringList items;
        for (int i = 0; i < combo->count(); ++i)
            items << combo->itemText(i);
        return items;
    }

    // Typing the path and clicking Ok is the whole copy request; the tests check results right
    // after the click returns.
    static void CopyTo(QWidget &dialog, const QString &target)
    {
        dialog.findChild<QLineEdit *>(u"edDo"_s)->setText(target);
        QTest::mouseClick(dialog.findChild<QPushButton *>(u"Button1"_s), Qt::LeftButton);
    }

    // With no argument it returns the cel folder itself, which no test creates beforehand, so
    // NoMediaClosesWithoutCopying can check that it stays absent.
    QString Target(const QString &relative = {}) const { return fDir.filePath(u"cel/"_s + relative); }

    QTemporaryDir fDir;
    TSettingsFile fSettings;
    QString fReports;
    std::unique_ptr<TDF_Params> fParams;
};

TEST_F(CopyDiskTest, ListsPrintersAndTheirMedia)
{
    const auto dialog = Open();
    EXPECT_EQ(dialog->windowTitle(), u"Kopiuj dysk"_s);
    EXPECT_EQ(dialog->findChild<QLabel *>(u"Label2"_s)->text(), u"Numer unikatowy drukarki:"_s);
    EXPECT_EQ(dialog->findChild<QLabel *>(u"Label3"_s)->text(), u"Numer nośnika danych:"_s);
    EXPECT_EQ(dialog->findChild<QLabel *>(u"Label1"_s)->text(), u"Do:"_s);
    EXPECT_EQ(dialog->findChild<QLineEdit *>(u"edDo"_s)->toolTip(), u"Wybierz napęd lub inny folder"_s);
    EXPECT_EQ(dialog->findChild<QToolButton *>(u"SpeedButton1"_s)->text(), u"..."_s);
    EXPECT_EQ(dialog->findChild<QPushButton *>(u"Button1"_s)->text(), u"Ok"_s);
    EXPECT_EQ(dialog->findChild<QPushButton *>(u"Button2"_s)->text(), u"Anuluj"_s);

    auto *printers = dialog->findChild<QComboBox *>(u"cbxFiscalDevice"_s);
    auto *media = dialog->findChild<QComboBox *>(u"cbxDisc"_s);
    // Printer entries show the folder prefix with its underscore turned into a space, one entry
    // per printer however many media it has.
    EXPECT_EQ(Items(*dialog, u"cbxFiscalDevice"_s), (QStringList{u"ABC 12345678"_s, u"XYZ 00000001"_s}));
    EXPECT_EQ(Items(*dialog, u"cbxDisc"_s), (QStringList{u"001"_s, u"002"_s}));
    // With two media, 002, the last listed, is preselected rather than the first.
    EXPECT_EQ(media->currentText(), u"002"_s);

    // Switching printers refills the media list; switching back restores both media and the same
    // preselection.
    printers->setCurrentIndex(1);
    EXPECT_EQ(Items(*dialog, u"cbxDisc"_s), QStringList{u"001"_s});
    printers->setCurrentIndex(0);
    EXPECT_EQ(Items(*dialog, u"cbxDisc"_s), (QStringList{u"001"_s, u"002"_s}));
    EXPECT_EQ(media->currentText(), u"002"_s);
}

// The archiver stores a printer number whose third character is a blank as "AB _12345678.004";
// both copy dialogs list such a medium, shown as "AB  12345678".
TEST_F(CopyDiskTest, PrinterWithABlankThirdLetterIsListedByBothDialogs)
{
    // The blank third character leaves a space right before the underscore in the folder name.
    QDir().mkpath(fReports + u"AB _12345678.004"_s);
    const auto dialog = Open();
    EXPECT_EQ(Items(*dialog, u"cbxFiscalDevice"_s),
              (QStringList{u"AB  12345678"_s, u"ABC 12345678"_s, u"XYZ 00000001"_s}));
    dialog->findChild<QComboBox *>(u"cbxFiscalDevice"_s)->setCurrentIndex(0);
    EXPECT_EQ(Items(*dialog, u"cbxDisc"_s), QStringList{u"004"_s});
    // CopyMediumFolderName maps the displayed pair back to the stored folder: the separating space
    // becomes an underscore, the blank stays, and a separator is appended.
    EXPECT_EQ(CopyMediumFolderName(u"AB  12345678"_s, u"004"_s), u"AB _12345678.004"_s + QDir::separator());

    const QString card = fDir.filePath(u"karta/"_s);
    QDir().mkpath(card + u"AB _12345678.001"_s);
    // Card media folders are recognised by the same name pattern in a folder outside the reports
    // tree.
    EXPECT_EQ(CardMediumFolders(card), QStringList{u"AB _12345678.001"_s});
}

TEST_F(CopyDiskTest, CopiesToNewTargetAfterRemovingLeftovers)
{
    // Four loose files at the medium's top level: 0008.txt with its .skt, an upper-case 9999.TXT,
    // and 0009.txt, which the settings then mark as the report in transfer.
    TestSupport::WriteFile(fReports + Medium + u"/0008.txt"_s, "niedokończony");
    TestSupport::WriteFile(fReports + Medium + u"/0008.skt"_s, "skrót");
    TestSupport::WriteFile(fReports + Medium + u"/9999.TXT"_s, "bez numeru");
    TestSupport::WriteFile(fReports + Medium + u"/0009.txt"_s, "przesyłany teraz");
    fSettings.Set(u"Current cash register/Report file"_s, QString(fReports + Medium + u"/0009.txt"_s));
    const auto dialog = Open();
    // An empty log after the copy means no confirmation was asked, because the target holds no old
    // copy.
    const TMessageLog messages;
    CopyTo(*dialog, Target(u"kopie"_s));

    EXPECT_TRUE(messages.Entries.isEmpty());
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    // The copy lands in a folder named after the medium inside the chosen target.
    const QString copied = Target(u"kopie/"_s) + Medium;
    EXPECT_EQ(TestSupport::ReadFile(copied + u"/2010/05/31/0007.txt"_s), "raport 7");
    EXPECT_EQ(TestSupport::ReadFile(copied + u"/2010/05/31/0007.skt"_s), QByteArray(48, 's'));
    EXPECT_TRUE(QFile::exists(copied + u"/etykieta_002.txt"_s));
    // The leftovers are deleted from the source, not just left out of the copy, while the dated
    // report and the report in transfer survive.
    EXPECT_FALSE(QFile::exists(fReports + Medium + u"/0008.txt"_s));
    EXPECT_FALSE(QFile::exists(fReports + Medium + u"/0008.skt"_s));
    EXPECT_FALSE(QFile::exists(fReports + Medium + u"/9999.TXT"_s));
    EXPECT_TRUE(QFile::exists(fReports + Medium + u"/0009.txt"_s)) << "the report in transfer stays";
    EXPECT_TRUE(QFile::exists(fReports + Medium + u"/2010/05/31/0007.txt"_s));
}

TEST_F(CopyDiskTest, SecondCopyReplacesTheFirstWhenConfirmed)
{
    // An old copy exists in the target, so the copy asks once for confirmation, and the log
    // answers Yes.
    TestSupport::WriteFile(Target(Medium + u"/tylko_w_starej_kopii.txt"_s), "x");
    const auto dialog = Open();
    const TMessageLog messages(QMessageBox::Yes);
    CopyTo(*dialog, Target());

    ASSERT_EQ(messages.Entries.size(), 1);
    EXPECT_EQ(messages.Entries[0].Kind, TMsgKind::Confirm);
    // Replacing removes the old copy as a whole, so a file present only in it disappears.
    EXPECT_FALSE(QFile::exists(Target(Medium + u"/tylko_w_starej_kopii.txt"_s)));
    EXPECT_TRUE(QFile::exists(Target(Medium + u"/2010/05/31/0007.txt"_s)));
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
}

TEST_F(CopyDiskTest, DeclinedReplacementKeepsOldCopy)
{
    TestSupport::WriteFile(Target(Medium + u"/stara.txt"_s), "x");
    const auto dialog = Open();
    const TMessageLog messages(QMessageBox::No);
    CopyTo(*dialog, Target());

    EXPECT_TRUE(QFile::exists(Target(Medium + u"/stara.txt"_s)));
    // Declining stops before anything is copied: the 2010 subtree never appears and the dialog is
    // not accepted.
    EXPECT_FALSE(QFile::exists(Target(Medium + u"/2010"_s)));
    EXPECT_NE(dialog->result(), QDialog::Accepted);
}

TEST_F(CopyDiskTest, FullTargetKeepsOldCopy)
{
    TestSupport::WriteFile(Target(Medium + u"/stara.txt"_s), "x");
    // The free-space function reports 10 for any path, which the dialog finds too little, so an
    // error follows the confirmation.
    const auto dialog = Open([](const QString &) { return qint64(10); });
    const TMessageLog messages(QMessageBox::Yes);
    CopyTo(*dialog, Target());

    ASSERT_EQ(messages.Entries.size(), 2);
    EXPECT_EQ(messages.Entries[1].Kind, TMsgKind::Error);
    EXPECT_TRUE(messages.Entries[1].Text.startsWith(u"Zawartość dysku nie została skopiowana."_s));
    // The old copy is still there, so the space check comes before the old copy is removed.
    EXPECT_TRUE(QFile::exists(Target(Medium + u"/stara.txt"_s)));
}

// One invalid target: Target builds the path from the reports folder and a plain file made by the
// test, and Message is the expected start of the single error shown.
struct TBadTargetCase
{
    const char *Name;
    QString (*Target)(const QString &reports, const QString &other);
    const char16_t *Message;
};

class CopyDiskBadTarget : public CopyDiskTest, public ::testing::WithParamInterface<TBadTargetCase> {};

TEST_P(CopyDiskBadTarget, ReportsAndCopiesNothing)
{
    // A plain file named plik, which the UnderAFile case uses as a parent that cannot hold a
    // folder.
    TestSupport::WriteFile(fDir.filePath(u"plik"_s), "nie folder");
    const auto dialog = Open();
    const TMessageLog messages(QMessageBox::Yes);
    const QString target = GetParam().Target(fReports, fDir.filePath(u"plik"_s));
    CopyTo(*dialog, target);

    ASSERT_EQ(messages.Entries.size(), 1);
    EXPECT_EQ(messages.Entries[0].Kind, TMsgKind::Error);
    EXPECT_TRUE(messages.Entries[0].Text.startsWith(QString::fromUtf16(GetParam().Message)))
        << messages.Entries[0].Text.toStdString();
    // The source is left intact in every case, including those that aim the copy inside the
    // reports tree.
    EXPECT_TRUE(QFile::exists(fReports + Medium + u"/2010/05/31/0007.txt"_s));
    EXPECT_NE(dialog->result(), QDialog::Accepted);
}

// Two groups of cases: an empty path or a path under a file fails when the folder is created,
// while the reports folder itself or a folder inside the medium gets the not-copied message; the
// last lambda turns each Name into the test name.
INSTANTIATE_TEST_SUITE_P(
    Targets, CopyDiskBadTarget,
    ::testing::Values(
        TBadTargetCase{"Empty", [](const QString &, const QString &) -> QString { return QString(); },
                       u"Nieudana próba utworzenia folderu "},
        TBadTargetCase{"UnderAFile", [](const QString &, const QString &file) -> QString { return file + u"/kopie"_s; },
                       u"Nieudana próba utworzenia folderu "},
        TBadTargetCase{"ReportsFolderItself", [](const QString &reports, const QString &) -> QString { return reports; },
                       u"Zawartość dysku nie została skopiowana."},
        TBadTargetCase{"InsideTheMedium",
                       [](const QString &reports, const QString &) -> QString { return reports + Medium + u"/kopia"_s; },
                       u"Zawartość dysku nie została skopiowana."}),
    [](const auto &info) { return std::string(info.param.Name); });

TEST_F(CopyDiskTest, FolderBrowserFillsTarget)
{
    const auto dialog = Open();
    QString caption;
    // Replaces the folder chooser while picker lives, recording the caption and answering with the
    // karta folder as if the user had picked it.
    const TFolderPickerOverride picker([&](const QString &title, const QString &) {
        caption = title;
        return std::optional<QString>(Target(u"karta"_s));
    });
    QTest::mouseClick(dialog->findChild<QToolButton *>(u"SpeedButton1"_s), Qt::LeftButton);
    EXPECT_EQ(caption, u"Wybierz napęd lub folder"_s);
    // The field shows the pick with a trailing separator, in native separators.
    EXPECT_EQ(dialog->findChild<QLineEdit *>(u"edDo"_s)->text(), QDir::toNativeSeparators(Target(u"karta/"_s)));
}

TEST_F(CopyDiskTest, NoMediaClosesWithoutCopying)
{
    // The reports setting points at a folder nobody creates, so both lists come out empty.
    fSettings.Set(u"Directories/Reports"_s, fDir.filePath(u"pusty"_s));
    const auto dialog = Open();
    EXPECT_TRUE(Items(*dialog, u"cbxFiscalDevice"_s).isEmpty());
    EXPECT_TRUE(Items(*dialog, u"cbxDisc"_s).isEmpty());
    const TMessageLog messages;
    // Ok with nothing to copy still accepts the dialog, shows no message and creates no target.
    CopyTo(*dialog, Target());
    EXPECT_TRUE(messages.Entries.isEmpty());
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_FALSE(QFile::exists(Target()));
}

} // namespace
