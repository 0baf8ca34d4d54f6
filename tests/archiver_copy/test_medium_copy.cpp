/*
 * Exercises the medium-copy helpers and TMediumCopy on a temporary reports folder whose medium
 * folders are named printer_serial.disk. The free helpers list those folders, split them into
 * printers and media, and clear leftovers from a medium. TMediumCopy is used in a fixed order.
 * PrepareTarget checks the target, OldCopyExists and RemoveOldCopy handle an earlier copy once
 * room is checked, and Copy writes the new one. Free space is passed in as a function, so each
 * test controls how much room the target reports.
 */
#include <gtest/gtest.h>

#include <utility>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "archiver/copy/MediumCopy.h"
#include "TestSupport.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// The medium in which SetUp stores reports, and the one every TMediumCopy here copies.
const QString Medium = u"ABC_12345678.002"_s;

class MediumCopyTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fReports = fTemp.filePath(u"raporty"_s) + QDir::separator();
        // Among these folders, notatki has no medium name and AB _12345678.004 has a space in its
        // printer part. ABC_12345678.003 below is a file, so the listing must skip it.
        for (const QString &folder : {u"XYZ_00000001.001"_s, u"ABC_12345678.001"_s, Medium, u"AB _12345678.004"_s,
                                      u"notatki"_s})
            ASSERT_TRUE(QDir().mkpath(fReports + folder));
        TestSupport::WriteFile(fReports + u"ABC_12345678.003"_s, "a file, not a medium");
        TestSupport::WriteFile(Stored(u"2010/05/31/0007.txt"_s), "raport 7");
        TestSupport::WriteFile(Stored(u"2010/05/31/0007.skt"_s), QByteArray(48, 's'));
    }

    QString Stored(const QString &relative) const { return fReports + Medium + u'/' + relative; }
    QString Target(const QString &relative = {}) const { return fTemp.filePath(u"cel/"_s + relative); }
    // The printer name and disk are turned into the folder name; for example, "ABC 12345678" and
    // "002" give ABC_12345678.002 followed by a separator.
    TMediumCopy Copy(const QString &target, TFreeSpaceFn freeSpace = [](const QString &) { return qint64(-1); }) const
    {
        return TMediumCopy(fReports, CopyMediumFolderName(u"ABC 12345678"_s, u"002"_s), target, std::move(freeSpace));
    }

    QTemporaryDir fTemp;
    QString fReports;
};

} // namespace

TEST_F(MediumCopyTest, ListsPrintersAndTheirMediaFromFolderNames)
{
    const QStringList folders = StoredMediumFolders(fReports);
    // Results are sorted, so "AB _" comes before "ABC_" because a space sorts before C; notatki
    // and the .003 file are left out.
    EXPECT_EQ(folders, (QStringList{u"AB _12345678.004"_s, u"ABC_12345678.001"_s, Medium, u"XYZ_00000001.001"_s}));
    // The underscore becomes a space again, so AB _12345678 gives a printer name with two spaces.
    EXPECT_EQ(PrintersOfMedia(folders), (QStringList{u"AB  12345678"_s, u"ABC 12345678"_s, u"XYZ 00000001"_s}));
    EXPECT_EQ(MediaOfPrinter(folders, u"ABC 12345678"_s), (QStringList{u"001"_s, u"002"_s}));
    EXPECT_EQ(MediaOfPrinter(folders, u"AB  12345678"_s), QStringList{u"004"_s});
    // The reverse mapping replaces the space at the fourth position with an underscore and ends
    // the name with a native separator.
    EXPECT_EQ(CopyMediumFolderName(u"AB  12345678"_s, u"004"_s), u"AB _12345678.004"_s + QDir::separator());
    // A missing reports folder gives an empty list rather than an error.
    EXPECT_TRUE(StoredMediumFolders(fTemp.filePath(u"brak"_s)).isEmpty());
}

TEST_F(MediumCopyTest, LeftoversGoButTheReportInTransferStays)
{
    // These top-level files test the cleanup: 0008.txt and its .skt are leftovers, 9999.TXT shows
    // the extension is matched regardless of case, 0009.txt is the report being transferred, and
    // notatki.txt is not a report number.
    TestSupport::WriteFile(Stored(u"0008.txt"_s), "niedokończony");
    TestSupport::WriteFile(Stored(u"0008.skt"_s), "skrót");
    TestSupport::WriteFile(Stored(u"9999.TXT"_s), "bez numeru");
    TestSupport::WriteFile(Stored(u"0009.txt"_s), "przesyłany teraz");
    TestSupport::WriteFile(Stored(u"notatki.txt"_s), "nie kopia");

    // The report in transfer named by another spelling of the same path.
    CleanMediumLeftovers(fReports + Medium, fReports + u"./"_s + Medium + u"/../"_s + Medium + u"/0009.txt"_s);
    // The report in transfer was kept although its path was spelled with ./ and .., so the
    // comparison must normalise both paths first. Reports in date subfolders are not touched.
    EXPECT_FALSE(QFileInfo::exists(Stored(u"0008.txt"_s)));
    EXPECT_FALSE(QFileInfo::exists(Stored(u"0008.skt"_s)));
    EXPECT_FALSE(QFileInfo::exists(Stored(u"9999.TXT"_s)));
    EXPECT_TRUE(QFileInfo::exists(Stored(u"0009.txt"_s)));
    EXPECT_TRUE(QFileInfo::exists(Stored(u"notatki.txt"_s)));
    EXPECT_TRUE(QFileInfo::exists(Stored(u"2010/05/31/0007.txt"_s)));
}

TEST_F(MediumCopyTest, TargetsThatCannotTakeTheCopy)
{
    TestSupport::WriteFile(fTemp.filePath(u"plik"_s), "nie folder");
    // Wine makes no links: the case through a link is then left out there.
    const bool linked = TestSupport::MakeLink(fReports, fTemp.filePath(u"skrót"_s));
#ifndef Q_OS_WIN
    ASSERT_TRUE(linked);
#endif
    struct TCase
    {
        const char *Name;
        QString Target;
        TMediumCopyStep Step;
        QString Reason;
    };
    const QString sameFolder = u"Nie można kopiować nośnika do jego własnego folderu."_s;
    // An empty or relative target and a path under a file are rejected before anything is created.
    // A reason is given only for the relative path. Targets inside the reports folder, including
    // those reached through a link, are refused as the source's own folder.
    const QList<TCase> cases{
        {"nothing entered", QString(), TMediumCopyStep::TargetNotCreated, QString()},
        {"relative path", u"kopie"_s, TMediumCopyStep::TargetNotCreated, u"Podaj pełną ścieżkę napędu lub folderu."_s},
        {"under a file", fTemp.filePath(u"plik/kopie"_s), TMediumCopyStep::TargetNotCreated, QString()},
        {"the reports folder", fReports, TMediumCopyStep::TargetSameAsSource, sameFolder},
        {"inside the medium", Stored(u"kopia"_s), TMediumCopyStep::TargetSameAsSource, sameFolder},
        {"the reports folder through a link", fTemp.filePath(u"skrót"_s), TMediumCopyStep::TargetSameAsSource,
         sameFolder},
    };
    for (const TCase &c : cases) {
        // The link case is skipped where no link could be made.
        if (!linked && c.Target == fTemp.filePath(u"skrót"_s))
            continue;
        SCOPED_TRACE(c.Name);
        // Each case builds a fresh TMediumCopy and runs only PrepareTarget.
        const TMediumCopyResult result = Copy(c.Target).PrepareTarget();
        EXPECT_EQ(result.Step, c.Step);
        EXPECT_EQ(result.Reason, c.Reason);
    }
}

TEST_F(MediumCopyTest, ReplacesAnOldCopyWhoseBytesCountAsRoom)
{
    const QString old = Target(Medium + u"/stara.txt"_s);
    TestSupport::WriteFile(old, QByteArray(100, 'x'));
    // 10 bytes free, and the 100 of the old copy once it is gone.
    const TMediumCopy copy = Copy(Target(), [&old](const QString &) { return qint64(QFileInfo::exists(old) ? 10 : 110); });
    // TargetMedium is the medium's folder inside the target, with native separators and a trailing
    // separator.
    EXPECT_EQ(copy.TargetMedium(), QDir::toNativeSeparators(Target(Medium + u'/')));
    ASSERT_EQ(copy.PrepareTarget().Step, TMediumCopyStep::Done);
    ASSERT_TRUE(copy.OldCopyExists());
    // The stored medium holds 8 + 48 = 56 bytes. That does not fit the 10 free, but it fits once
    // the old copy's 100 bytes count as room, so removal goes ahead.
    ASSERT_EQ(copy.RemoveOldCopy().Step, TMediumCopyStep::Done);
    EXPECT_FALSE(copy.OldCopyExists());
    // After the copy, the old file is gone, which shows the new copy replaced the old one rather
    // than merging into it.
    ASSERT_EQ(copy.Copy().Step, TMediumCopyStep::Done);
    EXPECT_EQ(TestSupport::ReadFile(Target(Medium + u"/2010/05/31/0007.txt"_s)), "raport 7");
    EXPECT_FALSE(QFileInfo::exists(Target(Medium + u"/stara.txt"_s)));
}

TEST_F(MediumCopyTest, RefusesBeforeTouchingTheOldCopy)
{
    // The free space of 10 plus these 1,048,566 bytes gives 1,048,576 available, shown as 1.00 MB.
    TestSupport::WriteFile(Target(Medium + u"/stara.txt"_s), QByteArray(1048576 - 10, 'x'));
    // This file plus the existing 56 bytes makes exactly 3 × 1,048,576 needed, shown as 3.00 MB.
    TestSupport::WriteFile(Stored(u"2010/06/01/0008.txt"_s), QByteArray(3 * 1048576 - 56, 'r'));
    const TMediumCopyResult full = Copy(Target(), [](const QString &) { return qint64(10); }).RemoveOldCopy();
    EXPECT_EQ(full.Step, TMediumCopyStep::CopyFailed);
    EXPECT_EQ(full.Reason, u"Za mało miejsca: potrzeba 3.00 MB, dostępne 1.00 MB."_s);
    // The room check failed before anything was deleted, so the old copy is still intact.
    EXPECT_TRUE(QFileInfo::exists(Target(Medium + u"/stara.txt"_s)));

    // Without a source medium, RemoveOldCopy fails with the source's path and again leaves the old
    // copy in place.
    ASSERT_TRUE(QDir(fReports + Medium).removeRecursively());
    const TMediumCopyResult gone = Copy(Target()).RemoveOldCopy();
    EXPECT_EQ(gone.Step, TMediumCopyStep::CopyFailed);
    EXPECT_EQ(gone.Reason,
              u"Folder nośnika %1 nie istnieje."_s.arg(QDir::toNativeSeparators(fReports + Medium + QDir::separator())));
    EXPECT_TRUE(QFileInfo::exists(Target(Medium + u"/stara.txt"_s)));
}
