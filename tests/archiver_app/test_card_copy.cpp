/*
 * Tests the dialog that copies a printer's medium from a removable card into the archive folder.
 * The fixture gives the dialog a drive list it owns in fDrives, read again on every refresh, and a
 * free-space function. Each test builds card roots in a temporary folder and opens the dialog,
 * then presses buttons and reads the labels or the archive files. Boxes are caught by a
 * TMessageLog created just before the click, so only that click's boxes are counted.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "AppFixture.h"
#include "archiver/app/CopyCard_form.h"
#include "archiver/copy/RemovableDrives.h"
#include "TestSupport.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// These are the total and free sizes reported for each card added without a size of its own.
constexpr qint64 CardBytes = 2'000'000'000;
constexpr qint64 CardFree = 1'500'000'000;
const QString Medium = u"ABC_12345678.001"_s;

class CardDialogTest : public ::testing::Test
{
protected:
    QString Root(const QString &name)
    {
        // A drive root ends with the separator, so a name can be appended directly, as in one +
        // Medium.
        const QString root = fDir.filePath(name) + QDir::separator();
        QDir().mkpath(root);
        return root;
    }
    void AddCard(const QString &root, qint64 total = CardBytes) { fDrives.append({root, total, CardFree}); }

    std::unique_ptr<TfrmCardToArch> Open(TFreeSpaceFn freeSpace = [](const QString &) { return qint64(-1); })
    {
        // Params are created when the dialog opens, after any settings the test changed, and are
        // kept so that ArchiveFile can reach the archive directory.
        fParams = fSettings.Params();
        // The drive function returns a copy of fDrives at call time, so a test changes fDrives and
        // clicks btnRefresh to change what the dialog lists.
        return std::make_unique<TfrmCardToArch>(nullptr, *fParams, [this] { return fDrives; }, freeSpace);
    }

    static QString Text(QWidget &dialog, const QString &label) { return dialog.findChild<QLabel *>(label)->text(); }
    static void Click(QWidget &dialog, const QString &button)
    {
        QTest::mouseClick(dialog.findChild<QPushButton *>(button), Qt::LeftButton);
    }

    QString ArchiveFile(const QString &relative) const { return fParams->ArchiveDirectory() + relative; }

    QTemporaryDir fDir;
    TSettingsFile fSettings;
    std::unique_ptr<TDF_Params> fParams;
    QList<TRemovableDrive> fDrives;
};

TEST_F(CardDialogTest, TextsSayWhatTheCardHolds)
{
    const QString one = Root(u"one"_s);
    QDir().mkpath(one + Medium);
    QDir().mkpath(one + u"System Volume Information"_s);
    TestSupport::WriteFile(one + u"XYZ_00000001.001"_s, "a file, not a medium");
    const QString two = Root(u"two"_s);
    QDir().mkpath(two + u"ABC_12345678.001"_s);
    QDir().mkpath(two + u"ABC_12345678.002"_s);
    const QString none = Root(u"none"_s);
    const QString small = Root(u"small"_s);
    QDir().mkpath(small + Medium);

    // Even with a medium folder this drive is not listed, so the combo stays empty.
    AddCard(small, 64 * 1024 * 1024);   // too small to be a printer's card
    const auto dialog = Open();
    EXPECT_EQ(dialog->windowTitle(), u"Kopiowanie zawartości nośnika do folderu archiwizacji"_s);
    EXPECT_EQ(dialog->findChild<QLabel *>(u"Label1"_s)->text(), u"Nośnik:"_s);
    EXPECT_EQ(dialog->findChild<QPushButton *>(u"btnRefresh"_s)->text(), u"Odśwież"_s);
    EXPECT_EQ(dialog->findChild<QPushButton *>(u"btnCopy"_s)->text(), u"Kopiuj"_s);
    EXPECT_EQ(dialog->findChild<QPushButton *>(u"btnHelp"_s)->text(), u"Pomoc"_s);
    auto *drives = dialog->findChild<QComboBox *>(u"cbxDrive"_s);
    EXPECT_EQ(drives->count(), 0);
    EXPECT_EQ(Text(*dialog, u"Label2"_s), u"Brak nośnika."_s);
    EXPECT_EQ(Text(*dialog, u"Label3"_s), QString());

    // There are three drives: one holds a single medium folder, a system folder and a plain file
    // with a medium-like name; two holds two medium folders; none holds nothing. The first is
    // selected after the refresh.
    fDrives = {{one, CardBytes, CardFree}, {two, CardBytes, CardFree}, {none, CardBytes, CardFree}};
    Click(*dialog, u"btnRefresh"_s);
    ASSERT_EQ(drives->count(), 3);
    EXPECT_EQ(drives->currentText(), one);
    EXPECT_EQ(Text(*dialog, u"Label2"_s), CardCapacityText(CardBytes, CardFree));
    // Only the medium folder is named; neither the system folder nor the file XYZ_00000001.001
    // counts as a medium.
    EXPECT_EQ(Text(*dialog, u"Label3"_s), Medium);

    drives->setCurrentIndex(1);
    // Two medium folders on one card are an error, and no medium is named.
    EXPECT_EQ(Text(*dialog, u"Label2"_s), u"Błąd. Nośnik zawiera danych z więcej niż jedną drukarkę fiskalną."_s);
    EXPECT_EQ(Text(*dialog, u"Label3"_s), QString());

    drives->setCurrentIndex(2);
    EXPECT_EQ(Text(*dialog, u"Label2"_s), u"Brak danych do kopiowania."_s);
    EXPECT_EQ(Text(*dialog, u"Label3"_s), QString());
}

TEST_F(CardDialogTest, CopyReplacesTheArchiveCopyOfTheMedium)
{
    const QString card = Root(u"card"_s);
    TestSupport::WriteFile(card + Medium + u"/2024/01/31/0001.txt"_s, "z karty");
    TestSupport::WriteFile(card + Medium + u"/2024/01/31/0001.skt"_s, QByteArray(48, 'k'));
    TestSupport::WriteFile(card + Medium + u"/etykieta_001.txt"_s, "etykieta");
    AddCard(card);
    const auto dialog = Open();
    // Archive files are written after the dialog opens, since only then does fParams exist to give
    // the archive folder.
    TestSupport::WriteFile(ArchiveFile(Medium + u"/2024/01/31/0001.txt"_s), "stara kopia");
    TestSupport::WriteFile(ArchiveFile(Medium + u"/tylko_w_archiwum.txt"_s), "x");
    TestSupport::WriteFile(ArchiveFile(Medium + u"/2023/12/01/0000.txt"_s), "x");

    const TMessageLog messages;
    Click(*dialog, u"btnCopy"_s);

    ASSERT_EQ(messages.Entries.size(), 1);
    EXPECT_EQ(messages.Entries[0].Kind, TMsgKind::Info);
    EXPECT_EQ(messages.Entries[0].Text, u"Kopiowania zawartości nośnika zakończyło się powodzeniem."_s);
    // The copy replaces the whole medium folder in the archive: card files overwrite older copies,
    // and files or dated folders found only in the archive are gone.
    EXPECT_EQ(TestSupport::ReadFile(ArchiveFile(Medium + u"/2024/01/31/0001.txt"_s)), "z karty");
    EXPECT_EQ(TestSupport::ReadFile(ArchiveFile(Medium + u"/2024/01/31/0001.skt"_s)), QByteArray(48, 'k'));
    EXPECT_TRUE(QFile::exists(ArchiveFile(Medium + u"/etykieta_001.txt"_s)));
    EXPECT_FALSE(QFile::exists(ArchiveFile(Medium + u"/tylko_w_archiwum.txt"_s)));
    EXPECT_FALSE(QFile::exists(ArchiveFile(Medium + u"/2023"_s)));
}

TEST_F(CardDialogTest, CopyWithoutCardOnlyWarns)
{
    const QString card = Root(u"card"_s);
    QDir().mkpath(card + Medium);
    AddCard(card);
    const auto dialog = Open();
    TestSupport::WriteFile(ArchiveFile(Medium + u"/2024/01/31/0001.txt"_s), "kopia");

    fDrives.clear();   // the card is taken out and the list refreshed
    Click(*dialog, u"btnRefresh"_s);
    const TMessageLog messages;
    Click(*dialog, u"btnCopy"_s);

    ASSERT_EQ(messages.Entries.size(), 1);
    EXPECT_EQ(messages.Entries[0].Kind, TMsgKind::Warning);
    EXPECT_EQ(messages.Entries[0].Text, u"Brak danych do kopiowania."_s);
    // The warning leaves the existing archive copy as it was.
    EXPECT_EQ(TestSupport::ReadFile(ArchiveFile(Medium + u"/2024/01/31/0001.txt"_s)), "kopia");
}

struct TFailedCopyCase
{
    const char *Name;
    bool RemoveCard;
    qint64 FreeBytes;
};

// LeavesTheArchiveUntouched runs once per TFailedCopyCase, and each run is named by its Name
// field.
class CardCopyFailure : public CardDialogTest, public ::testing::WithParamInterface<TFailedCopyCase> {};

TEST_P(CardCopyFailure, LeavesTheArchiveUntouched)
{
    const QString card = Root(u"card"_s);
    TestSupport::WriteFile(card + Medium + u"/2024/01/31/0001.txt"_s, QByteArray(4096, 'n'));
    AddCard(card);
    // Every path reports this free size; in the full-drive case, 1000 bytes is less than the
    // 4096-byte file on the card.
    const qint64 free = GetParam().FreeBytes;
    const auto dialog = Open([free](const QString &) { return free; });
    TestSupport::WriteFile(ArchiveFile(Medium + u"/2024/01/30/0001.txt"_s), "kopia");
    if (GetParam().RemoveCard)
        QDir(card).removeRecursively();   // taken out after the list was read

    const TMessageLog messages;
    Click(*dialog, u"btnCopy"_s);

    ASSERT_EQ(messages.Entries.size(), 1);
    EXPECT_EQ(messages.Entries[0].Kind, TMsgKind::Error);
    EXPECT_TRUE(messages.Entries[0].Text.startsWith(
        u"Nie udana próba skopoiowania zawartość nośnika do folderu archiwizacji."_s));
    // The failed copy must neither remove nor replace the medium's older archive copy.
    EXPECT_EQ(TestSupport::ReadFile(ArchiveFile(Medium + u"/2024/01/30/0001.txt"_s)), "kopia");
}

// CardRemoved deletes the card after the list was read, with free space -1; ArchiveDriveFull keeps
// the card but reports 1000 free bytes.
INSTANTIATE_TEST_SUITE_P(Causes, CardCopyFailure,
                         ::testing::Values(TFailedCopyCase{"CardRemoved", true, -1},
                                           TFailedCopyCase{"ArchiveDriveFull", false, 1000}),
                         [](const auto &info) { return std::string(info.param.Name); });

} // namespace
