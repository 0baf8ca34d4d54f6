/*
 * Generates a small sample archive into a temporary folder and checks it from outside. The shared
 * scanners must find consecutive reports and dates on each medium, every text file must have a
 * digest file sealing its SHA-1, closed media must carry a key over their report digests, and the
 * labels must match the media. SealedDigest, DigestOf and TreeOf read the generated files back
 * without going through the generator. SmallOptions fixes one printer with 3 media of 5 days, and
 * the counts below follow that shape. Further tests cover seeding, several printers, file sizes
 * and refused options.
 */
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDirIterator>
#include <QTemporaryDir>

#include "sample-archive/SampleArchive.h"
#include "shared/AppError.h"
#include "shared/ArchiveLayout.h"
#include "shared/ArchiveScan.h"
#include "shared/TBlowfish_cipher_class.h"
#include "shared/TDiskLabel_class.h"
#include "TestSupport.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// The key the digest files are enciphered with; the same value goes into the generator's options,
// so both sides must change together.
const QByteArray FrameKey = "0123456789ABCDEF";

QByteArray Sha1(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha1);
}

// The digest a 48-byte digest file vouches for: its second half deciphered, zeros checked.
QByteArray SealedDigest(const QString &path)
{
    QByteArray bytes = TestSupport::ReadFile(path);
    // A wrong size yields an empty result, which never equals a 20-byte SHA-1, so the comparison
    // fails.
    if (bytes.size() != 48)
        return {};
    // The last 24 bytes are the sealed part; once deciphered they must be a 20-byte SHA-1 followed
    // by 4 zero bytes.
    QByteArray sealed = bytes.mid(24);
    TBlowfish_cipher(FrameKey).Execute(blf_decode, sealed.data(), sealed.size());
    // A readable marker instead of an empty result lets the failing assertion show why it failed.
    return sealed.endsWith(QByteArray(4, '\0')) ? sealed.left(20) : QByteArray("zeros missing");
}

QString DigestOf(const QString &textPath)
{
    // Swaps the last three characters for the digest extension: a.txt becomes a.skt.
    return textPath.chopped(3) + u"skt"_s;
}

TSampleArchiveOptions SmallOptions(const QString &root)
{
    TSampleArchiveOptions options;
    options.Root = root;
    // One printer with 3 media of 5 days and one report a day, as the scan test counts, gives 15
    // reports numbered 1 to 15 over 15 days.
    options.Printers = 1;
    options.MediaPerPrinter = 3;
    options.DaysPerMedium = 5;
    options.ReceiptsPerDay = 3;
    options.FrameKey = FrameKey;
    return options;
}

// Every file path of a tree with its bytes.
QMap<QString, QByteArray> TreeOf(const QString &root)
{
    QMap<QString, QByteArray> tree;
    QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Keys are relative, so trees generated under different temporary roots can compare equal.
        tree.insert(QDir(root).relativeFilePath(path), TestSupport::ReadFile(path));
    }
    return tree;
}

class SampleArchiveTree : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fDir.isValid());
        // Every test of this fixture starts from a freshly generated archive; the size check stops
        // early if the generator made a different number of media.
        fArchive = GenerateSampleArchive(SmallOptions(fDir.path()));
        ASSERT_EQ(fArchive.Media.size(), 3);
    }

    QTemporaryDir fDir;
    TSampleArchive fArchive;
};

TEST_F(SampleArchiveTree, MediaHoldConsecutiveReportsThatTheScannersFind)
{
    int nextReport = 1;
    QDate lastDate;
    for (const TSampleMedium &medium : std::as_const(fArchive.Media)) {
        QStringList entries;
        // The bounds start from opposite extremes, so ScanMedium can only narrow them to the real
        // values.
        int minReport = 10000, maxReport = 0;
        QDate minDate(9999, 12, 31), maxDate(2000, 1, 1);
        ScanMedium(medium.Folder, entries, &minReport, &maxReport, &minDate, &maxDate);
        ASSERT_EQ(entries.size(), 5) << medium.Folder.toStdString();
        EXPECT_EQ(minReport, nextReport);
        // Each medium holds 5 consecutive reports: 1-5, 6-10 and 11-15.
        EXPECT_EQ(maxReport, nextReport + 4);
        EXPECT_EQ(minReport, medium.ReportFrom);
        EXPECT_EQ(maxReport, medium.ReportTo);
        EXPECT_EQ(minDate, medium.DateFrom);
        EXPECT_EQ(maxDate, medium.DateTo);
        // Dates must rise strictly from medium to medium, so no day is shared by two media.
        EXPECT_TRUE(!lastDate.isValid() || minDate > lastDate);
        nextReport += 5;
        lastDate = maxDate;

        QStringList files;
        // A search over the scanned date range must return exactly the files the generator
        // recorded, in the same order.
        FindReportFiles(medium.Folder, files, minDate, maxDate);
        EXPECT_EQ(files, medium.ReportFiles);
    }
    // Medium folder names carry the medium number with three digits.
    EXPECT_TRUE(fArchive.Media[0].Folder.contains(u".001"_s));
}

TEST_F(SampleArchiveTree, EveryDigestFileSealsTheSha1OfItsFile)
{
    int checked = 0;
    QDirIterator it(fDir.path(), {u"*.txt"_s}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        EXPECT_EQ(SealedDigest(DigestOf(path)), Sha1(TestSupport::ReadFile(path))) << path.toStdString();
        ++checked;
    }
    // A digest file whose text file was never written is not visited, so the count also catches
    // text files that are missing.
    EXPECT_EQ(checked, 15 + 1 + 2 + 3) << "reports and the labels of media 1, 1-2 and 1-3";
}

TEST_F(SampleArchiveTree, ClosedMediaCarryAKeyOverTheirReportDigests)
{
    for (const TSampleMedium &medium : std::as_const(fArchive.Media)) {
        // The key file name is the unique number's first three characters, an underscore, the rest
        // from index 4 on (index 3 is dropped), and the medium number padded to three digits.
        const QString keyFile = medium.Folder + medium.UniqueNumber.left(3) + u'_' + medium.UniqueNumber.mid(4) +
                                u"_%1.skt"_s.arg(medium.Number, 3, 10, QChar(u'0'));
        if (!medium.Closed) {
            EXPECT_FALSE(QFile::exists(keyFile));
            continue;
        }
        // The key seals the SHA-1 of the report SHA-1s concatenated in ReportFiles order, so
        // reordering the files changes it.
        QByteArray digests;
        for (const QString &report : medium.ReportFiles)
            digests += Sha1(TestSupport::ReadFile(report));
        EXPECT_EQ(SealedDigest(keyFile), Sha1(digests)) << keyFile.toStdString();
    }
    // Of the three media, the second is closed and the last is still open.
    EXPECT_TRUE(fArchive.Media[1].Closed);
    EXPECT_FALSE(fArchive.Media[2].Closed);
}

TEST_F(SampleArchiveTree, LabelsDescribeTheirMediaWithBothCurrencies)
{
    const TSampleMedium &last = fArchive.Media[2];
    QString cashRegister;
    TDiskLabelList labels;
    // The last medium's folder holds the labels of all three media.
    LoadDiskLabels(last.Folder, cashRegister, labels);
    EXPECT_EQ(cashRegister, last.UniqueNumber);
    ASSERT_EQ(labels.Count(), 3);
    for (int i = 0; i < 3; ++i) {
        const TDiskLabel &label = labels.Items(i);
        const TSampleMedium &medium = fArchive.Media[i];
        EXPECT_EQ(label.Number, medium.Number);
        EXPECT_EQ(label.ReportFrom, medium.ReportFrom);
        EXPECT_EQ(label.ReportFromDate, medium.DateFrom);
        EXPECT_EQ(label.IsClosed(), medium.Closed);
        // Final report fields are compared only for closed media; an open medium's label need not
        // carry them.
        if (medium.Closed) {
            EXPECT_EQ(label.ReportTo, medium.ReportTo);
            EXPECT_EQ(label.ReportToDate, medium.DateTo);
        }
    }
    // The currency changes halfway through the 15 days, inside the second medium.
    ASSERT_EQ(labels.Items(0).DiskSums.size(), 1);
    // Currency names are padded with spaces to 10 characters.
    EXPECT_EQ(labels.Items(0).DiskSums[0].Currency, u"PLN       "_s);
    ASSERT_EQ(labels.Items(1).DiskSums.size(), 2);
    EXPECT_EQ(labels.Items(1).DiskSums[1].Currency, u"EUR       "_s);
    EXPECT_GT(labels.Items(1).DiskSums[1].Sum, 0);
}

TEST(SampleArchive, SameSeedMakesTheSameTreeAndAnotherSeedAnother)
{
    QTemporaryDir a, b, c;
    GenerateSampleArchive(SmallOptions(a.path()));
    GenerateSampleArchive(SmallOptions(b.path()));
    TSampleArchiveOptions other = SmallOptions(c.path());
    other.Seed = 2;
    GenerateSampleArchive(other);
    const auto treeA = TreeOf(a.path());
    // 15 reports and 6 label files, each with its digest file, plus 2 key files.
    EXPECT_EQ(treeA.size(), 15 * 2 + (1 + 2 + 3) * 2 + 2);
    EXPECT_TRUE(treeA == TreeOf(b.path()));
    // Only file names are compared, so another seed must change at least one name, not just
    // contents.
    EXPECT_FALSE(treeA.keys() == TreeOf(c.path()).keys());
}

TEST(SampleArchive, SeveralPrintersGetTheirOwnFolders)
{
    QTemporaryDir dir;
    TSampleArchiveOptions options = SmallOptions(dir.path());
    options.Printers = 3;
    options.MediaPerPrinter = 1;
    const TSampleArchive archive = GenerateSampleArchive(options);
    QStringList media;
    // A recursive listing of folders matching the medium pattern; with one medium per printer, 3
    // folders show that each printer got its own.
    ListDirectory(dir.path(), u"*"_s, QString::fromUtf16(MediumFolderPattern), true, media, TEntryKind::Folders);
    EXPECT_EQ(media.size(), 3);
    // The set drops duplicates, so an equal size means no folder was listed twice.
    EXPECT_EQ(QSet<QString>(media.begin(), media.end()).size(), 3);
}

TEST(SampleArchive, FileSizesStayWithinTheGivenRange)
{
    QTemporaryDir dir;
    TSampleArchiveOptions options = SmallOptions(dir.path());
    options.MediaPerPrinter = 1;
    options.DaysPerMedium = 8;
    options.MinFileBytes = 20000;
    options.MaxFileBytes = 30000;
    const TSampleArchive archive = GenerateSampleArchive(options);
    // 8 days on one medium give 8 report files, each checked against both limits.
    for (const QString &path : archive.Media[0].ReportFiles) {
        const qint64 size = QFileInfo(path).size();
        EXPECT_GE(size, 20000) << path.toStdString();
        EXPECT_LE(size, 30000) << path.toStdString();
    }
}

TEST(SampleArchive, RefusesImpossibleOptionsAndStopsWhenAsked)
{
    QTemporaryDir dir;
    TSampleArchiveOptions options = SmallOptions(dir.path());
    // A medium with no days is refused.
    options.DaysPerMedium = 0;
    EXPECT_THROW(GenerateSampleArchive(options), TAppError);
    options = SmallOptions(dir.path());
    options.MediaPerPrinter = 2;
    // 2 × 1101 = 2202 reports go over the limit.
    options.DaysPerMedium = 1101;
    EXPECT_THROW(GenerateSampleArchive(options), TAppError) << "more than 2200 reports";
    options = SmallOptions(dir.path());
    // The progress callback returns false once done reaches 3, and stopping this way must end in
    // an error.
    EXPECT_THROW(GenerateSampleArchive(options, [](int done, int) { return done < 3; }), TAppError);
}

} // namespace
