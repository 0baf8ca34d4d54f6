/*
 * Runs the CLI verify command against the sample media the CliTest fixture builds, changing files
 * on disk before each run and checking the exit status and the text printed. Each table case calls
 * SetUp again, applies its change through the VerifyTest helpers, then verifies one medium. In
 * these tests status 0 means nothing was found, 3 means faults were listed on stdout, and 1 means
 * nothing could be checked at all. The last test seals a digest and a disk key with the archiver's
 * own code and expects verify to accept both.
 */
#include <functional>

#include <QDir>
#include <QFile>
#include <QSettings>

#include "archiver/link/TThreadFunc.h"
#include "CliFixture.h"
#include "shared/ArchiveLayout.h"
#include "shared/DigestSeal.h"
#include "shared/TDF_Params_class.h"
#include "TestSupport.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// Adds one byte to the end of a file, so its content no longer matches the digest kept for it.
void AppendByte(const QString &path)
{
    QFile file(path);
    // ASSERT_TRUE inside a helper returns only from the helper, not from the calling test.
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write("x");
}

// Deletes a file and fails the test, naming the path, when the file is not there to remove.
void Remove(const QString &path)
{
    ASSERT_TRUE(QFile::remove(path)) << path.toStdString();
}

} // namespace

class VerifyTest : public CliTest
{
public:
    // ReportFiles is indexed from the medium's first report. With medium 2 starting at report 9,
    // report 12 is element 3.
    QString Report(int medium, int number) const
    {
        const TSampleMedium &m = Medium(medium);
        return m.ReportFiles.at(number - m.ReportFrom);
    }
    // Key file path built from the medium's folder, the fixture's device and the medium number.
    QString KeyFile(int medium) const { return KeyFilePath(Medium(medium).Folder, Device(), medium); }
    const TSampleMedium &MediumOf(int number) const { return Medium(number); }
    // Builds a path for a medium whose folder the fixture does not write. It assumes medium 1's
    // folder ends in a three-digit number followed by a separator.
    QString EmptyMediumFolder(int number) const
    {
        QString folder = Medium(1).Folder;
        // Drops the trailing separator so the three digits come last.
        folder.chop(1);
        // Replaces those digits with the new number padded to three, so 3 gives 003. The result
        // has no trailing separator.
        return folder.left(folder.size() - 3) + u"%1"_s.arg(number, 3, 10, QLatin1Char('0'));
    }

protected:
    // Runs the CLI as "verify --medium N" and returns its status and both output streams.
    TCliRun Verify(int medium) const { return Run({u"verify"_s, u"--medium"_s, QString::number(medium)}); }
};

TEST_F(VerifyTest, ListsEveryFaultOfTheMedium)
{
    // One case: the medium checked, a change made before the run, the expected status, and texts
    // that must each appear somewhere on stdout.
    struct TCase
    {
        const char *Name;
        int Medium;
        std::function<void(VerifyTest &)> Spoil;
        int Status;
        QStringList Shows;
    };
    // Altering one copy of closed medium 1 counts two problems: the changed copy itself and the
    // medium key no longer matching reports 0001-0008.
    const QList<TCase> cases{
        {"intact closed medium", 1, [](VerifyTest &) {}, 0,
         {u"Klucz nośnika: zgodny"_s, u"Wynik: nośnik nienaruszony."_s}},
        {"intact open medium", 2, [](VerifyTest &) {}, 0,
         {u"Raporty od 0009 do 0016, sprawdzone kopie: 8, etykiety: 2"_s, u"nie jest zamknięty"_s}},
        {"altered copy", 1, [](VerifyTest &t) { AppendByte(t.Report(1, 3)); }, 3,
         {u"Kopia zmieniona: raport 0003, "_s + QDir::toNativeSeparators(u"2024/01/24/0003.txt"_s),
          u"Klucz nośnika: NIEZGODNY z raportami 0001-0008"_s, u"Wynik: NOŚNIK NARUSZONY (problemy: 2)."_s}},
        {"missing report", 1,
         [](VerifyTest &t) {
             // The copy and its digest both go, so nothing of report 4 is left. The key check is
             // then expected to be reported as not done.
             Remove(t.Report(1, 4));
             Remove(DigestFilePath(t.Report(1, 4)));
         },
         3, {u"Brak kopii: raport 0004"_s, u"Klucz nośnika: nie sprawdzony"_s}},
        {"missing last report of a closed medium", 1,
         [](VerifyTest &t) {
             Remove(t.Report(1, 8));
             Remove(DigestFilePath(t.Report(1, 8)));
         },
         3, {u"Brak kopii: raport 0008"_s}},
        {"missing first report of an open medium", 2, [](VerifyTest &t) { Remove(t.Report(2, 9)); }, 3,
         {u"Brak kopii: raport 0009"_s}},
        {"copy without digest", 2, [](VerifyTest &t) { Remove(DigestFilePath(t.Report(2, 12))); }, 3,
         {u"Bez pliku skrótu: raport 0012"_s}},
        {"cut digest file", 2,
         [](VerifyTest &t) { TestSupport::WriteFile(DigestFilePath(t.Report(2, 10)), QByteArray(30, '\0')); }, 3,
         {u"Nieczytelny plik skrótu: raport 0010"_s}},
        {"altered label", 2, [](VerifyTest &t) { AppendByte(t.MediumOf(2).LabelFile); }, 3,
         {u"Kopia zmieniona: etykieta, etykieta_002.txt"_s}},
        {"key file gone from a closed medium", 1, [](VerifyTest &t) { Remove(t.KeyFile(1)); }, 3,
         {u"Klucz nośnika: brak pliku"_s}},
        {"label without its digest", 1, [](VerifyTest &t) { Remove(LabelDigestPath(t.MediumOf(1).Folder, u"etykieta_001.txt"_s)); },
         3, {u"Bez pliku skrótu: etykieta, etykieta_001.txt"_s, u"Wynik: NOŚNIK NARUSZONY (problemy: 1)."_s}},
        {"own label gone with its digest", 2,
         [](VerifyTest &t) {
             Remove(t.MediumOf(2).LabelFile);
             Remove(LabelDigestPath(t.MediumOf(2).Folder, u"etykieta_002.txt"_s));
         },
         3, {u"Brak kopii: etykieta, etykieta_002.txt"_s}},
        {"reports in the middle of a closed range gone", 1,
         [](VerifyTest &t) {
             // Two adjacent reports inside the closed range are removed with their digests. The
             // summary is expected to count three problems.
             for (int n : {5, 6}) {
                 Remove(t.Report(1, n));
                 Remove(DigestFilePath(t.Report(1, n)));
             }
         },
         3, {u"Brak kopii: raport 0005"_s, u"Brak kopii: raport 0006"_s, u"NOŚNIK NARUSZONY (problemy: 3)."_s}},
        {"medium with no copies at all", 3,
         [](VerifyTest &t) { ASSERT_TRUE(QDir().mkpath(t.EmptyMediumFolder(3))); }, 3,
         {u"Na nośniku nie ma żadnej kopii"_s, u"Wynik: NOŚNIK NARUSZONY"_s}},
    };
    // SCOPED_TRACE tags every failure with the case name. SetUp runs again so each case begins
    // from the files the fixture writes.
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        SetUp();
        c.Spoil(*this);
        const TCliRun run = Verify(c.Medium);
        // stderr is shown only to explain an unexpected status.
        EXPECT_EQ(run.Status, c.Status) << run.Err;
        for (const QString &text : c.Shows)
            EXPECT_TRUE(run.Out.contains(text)) << text << "\n" << run.Out;
    }
}

// The medium's own label is the one whose first line holds its number, whatever its file is
// called; a medium with its label and no copy yet was just started.
TEST_F(VerifyTest, OwnLabelIsFoundByItsFirstLine)
{
    // Gives medium 2's label and its digest a new base name in the same folder, keeping .txt and
    // .skt. Only the label's first line can then identify it.
    const auto renameLabel = [](VerifyTest &t, const QString &to) {
        const QString folder = t.MediumOf(2).Folder;
        ASSERT_TRUE(QFile::rename(t.MediumOf(2).LabelFile, folder + to + u".txt"_s));
        ASSERT_TRUE(QFile::rename(LabelDigestPath(folder, u"etykieta_002.txt"_s), folder + to + u".skt"_s));
    };
    // Removes every folder under medium 2 whose name starts with 20, which takes away all report
    // copies but keeps the label files in the medium folder.
    const auto dropReports = [](VerifyTest &t) {
        for (const QString &year : QDir(t.MediumOf(2).Folder).entryList({u"20*"_s}, QDir::Dirs))
            ASSERT_TRUE(QDir(t.MediumOf(2).Folder + year).removeRecursively());
    };
    // Hides lists texts that must not appear. Warns is text expected in a warning on stderr.
    struct TCase
    {
        const char *Name;
        std::function<void(VerifyTest &)> Change;
        int Status;
        QStringList Shows;
        QStringList Hides;
        QString Warns;   // on stderr, before the check
    };
    const QList<TCase> cases{
        {"label renamed", [&](VerifyTest &t) { renameLabel(t, u"etykieta_005"_s); }, 0,
         {u"etykiety: 2"_s, u"Wynik: nośnik nienaruszony."_s}, {u"Brak kopii: etykieta"_s}, {}},
        {"medium just started", dropReports, 0,
         {u"Brak kopii raportów: nośnik dopiero rozpoczęty, etykiety: 2"_s,
          u"Wynik: nośnik nienaruszony, jeszcze bez kopii raportów."_s},
         {u"Brak kopii: raport"_s, u"Na nośniku nie ma żadnej kopii"_s}, {}},
        {"just started, label renamed",
         [&](VerifyTest &t) {
             dropReports(t);
             renameLabel(t, u"etykieta_009"_s);
         },
         0, {u"jeszcze bez kopii raportów"_s}, {}, {}},
        {"no label of its own, only another medium's",
         [&](VerifyTest &t) {
             dropReports(t);
             Remove(t.MediumOf(2).LabelFile);
             Remove(LabelDigestPath(t.MediumOf(2).Folder, u"etykieta_002.txt"_s));
         },
         3, {u"Brak kopii: etykieta, etykieta_002.txt"_s}, {u"nośnik dopiero rozpoczęty"_s}, {}},
        {"own label's first line is no number",
         [](VerifyTest &t) {
             // Replaces everything before the first line feed, the CR included, with "abc\r". The
             // CR LF ending stays, but the first line no longer holds medium 2's number and the
             // label no longer matches its digest.
             QByteArray text = TestSupport::ReadFile(t.MediumOf(2).LabelFile);
             text.replace(0, text.indexOf('\n'), "abc\r");
             TestSupport::WriteFile(t.MediumOf(2).LabelFile, text);
         },
         3,
         {u"Brak etykiety nośnika: etykieta_002.txt nie ma w pierwszym wierszu numeru tego nośnika"_s,
          u"Kopia zmieniona: etykieta, etykieta_002.txt"_s, u"Raporty od 0009 do 0016"_s},
         {u"Wynik: nośnik nienaruszony"_s}, u"etykieta_002.txt"_s},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_TRUE(QDir(Root()).removeRecursively());   // renamed labels would stay beside new ones
        SetUp();
        c.Change(*this);
        const TCliRun run = Verify(2);
        EXPECT_EQ(run.Status, c.Status) << run.Err;
        for (const QString &text : c.Shows)
            EXPECT_TRUE(run.Out.contains(text)) << text << "\n" << run.Out;
        for (const QString &text : c.Hides)
            EXPECT_FALSE(run.Out.contains(text)) << text << "\n" << run.Out;
        // The check works both ways. With Warns set, stderr must start with the warning prefix and
        // contain Warns. With Warns empty, contains() is always true, so stderr must not start
        // with the prefix.
        EXPECT_EQ(run.Err.startsWith(u"Uwaga: "_s) && run.Err.contains(c.Warns), !c.Warns.isEmpty()) << run.Err;
    }
}

// The settings now hold a frame key other than the one the sample digests were sealed with. Verify
// must report that no digest opens with it, and count report 0001's digest as unreadable rather
// than the copy as altered.
TEST_F(VerifyTest, ForeignFrameKeyIsToldApartFromAlteredCopies)
{
    WriteSettings(Root(), "AnotherFrameKey2");
    const TCliRun run = Verify(1);
    EXPECT_EQ(run.Status, 3);
    EXPECT_TRUE(run.Out.contains(u"Żaden plik skrótu nie otwiera się kluczem szyfrowania ramek"_s)) << run.Out;
    EXPECT_FALSE(run.Out.contains(u"Kopia zmieniona"_s));
    EXPECT_TRUE(run.Out.contains(u"Nieczytelny plik skrótu: raport 0001"_s));
}

// With no frame key in the settings, verify stops at once: status 1, empty stdout, and the reason
// on stderr.
TEST_F(VerifyTest, WithoutAFrameKeyNothingIsChecked)
{
    WriteSettings(Root(), {});
    const TCliRun run = Verify(1);
    EXPECT_EQ(run.Status, 1);
    EXPECT_TRUE(run.Out.isEmpty());
    EXPECT_TRUE(run.Err.contains(u"Brak klucza szyfrowania ramek"_s)) << run.Err;
}

// The archiver's own digest writer and disk key task produce what the check accepts.
TEST_F(VerifyTest, AgreesWithTheArchiversDigestAndDiskKey)
{
    // The cipher uses the fixture's frame key, so the digests written below must open under the
    // key verify reads.
    const TBlowfish_cipher cipher{QByteArrayView(FrameKey)};
    const QString rewritten = Report(1, 5);
    // Report 5 gains a CR LF and is resealed by the archiver's digest writer. Verify must accept
    // that writer's output for a changed file.
    TestSupport::WriteFile(rewritten, TestSupport::ReadFile(rewritten) + "\r\n");
    WriteDigestFile(DigestFilePath(rewritten), TEncodedKey{}, *Sha1OfFile(rewritten), cipher);

    const QString settings = Path(u"settings.conf"_s);
    TParamsEnvironment env;
    // The archiver parameters come from the same settings.conf the CLI uses, through an Open hook
    // that returns an INI-format QSettings.
    env.Open = [settings] { return std::make_unique<QSettings>(settings, QSettings::IniFormat); };
    TDF_Params params(true, env);
    // The disk key task gets medium 1's folder, its report range, and its first and last report
    // dates, each split into year, month and day.
    TthrDiskKeyParams key;
    key.DiskDir = Medium(1).Folder;
    key.FiscalReportStart = quint16(Medium(1).ReportFrom);
    key.FiscalReportEnd = quint16(Medium(1).ReportTo);
    const QDate from = Medium(1).DateFrom, to = Medium(1).DateTo;
    key.ReportDateStart = {quint16(from.year()), quint8(from.month()), quint8(from.day())};
    key.ReportDateEnd = {quint16(to.year()), quint8(to.month()), quint8(to.day())};
    {
        // The task runs on its own thread. The test waits at most 30 seconds, and the scope ends
        // the thread object before key.Result is read.
        TThreadFunc task(DiskKeyTask, &key, params, QByteArrayView(FrameKey), {});
        task.start();
        ASSERT_TRUE(task.wait(QDeadlineTimer(std::chrono::seconds(30))));
    }
    ASSERT_EQ(key.Result.load(), ResultDone);
    // The computed key is sealed into medium 1's key file, replacing the fixture's. Verify's key
    // check then compares against archiver output that covers the rewritten report 5.
    WriteDigestFile(KeyFile(1), TEncodedKey{}, key.sha1Key, cipher);

    const TCliRun run = Verify(1);
    EXPECT_EQ(run.Status, 0) << run.Out;
    EXPECT_TRUE(run.Out.contains(u"Klucz nośnika: zgodny"_s));
}
