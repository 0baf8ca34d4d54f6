/*
 * Checks how the program recognises media folders and how it titles periodic PDFs. The first test
 * places decoy folders beside medium 1 whose names only begin like a medium folder. It also copies
 * medium 1 under a printer with a blank third letter, written AB _12345678 in the folder name and
 * AB  12345678 in its labels. Only whole names may be listed, and info, periodic and verify must
 * accept that printer in either spelling. The second test looks for the month title inside the PDF
 * bytes.
 */
#include <QDir>
#include <QDirIterator>

#include "CliFixture.h"
#include "TestSupport.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// Copies the tree under source to target, replacing text in its label files.
void CopyMedium(const QString &source, const QString &target, const QByteArray &from, const QByteArray &to)
{
    // Only files named etykieta_*.txt get the replacement; all other files are copied byte for
    // byte.
    QDirIterator it(source, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QByteArray bytes = TestSupport::ReadFile(path);
        if (it.fileName().startsWith(u"etykieta_"_s) && it.fileName().endsWith(u".txt"_s))
            bytes.replace(from, to);
        // The relative path is appended directly, so target must end with a separator.
        TestSupport::WriteFile(target + QDir(source).relativeFilePath(path), bytes);
    }
}

TEST_F(CliTest, MediaFoldersAreMatchedWholeAndABlankThirdLetterIsListed)
{
    // The first twelve characters are the printer part before the dot and the medium number, as in
    // AB _12345678.001.
    const QString folderForm = QDir(Medium(1).Folder).dirName().left(12);
    // A trailing newline and an extra .old suffix produce names that only start like media
    // folders, so media must list neither 003 nor 004.
    QDir().mkpath(Root() + u"/"_s + folderForm + u".003\n"_s);
    QDir().mkpath(Root() + u"/"_s + folderForm + u".004.old"_s);
    CopyMedium(Medium(1).Folder, Root() + u"/AB _12345678.001/"_s, Device().toLatin1(), "AB  12345678");

    const TCliRun media = Run({u"media"_s});
    ASSERT_EQ(media.Status, 0) << media.Err.toStdString();
    QStringList rows;
    // The first 20 characters hold the printer, three spaces, the three-digit medium number and
    // two spaces.
    for (const QString &line : media.OutLines()) {
        if (line.startsWith(u"AB  12345678"_s) || line.startsWith(Device()))
            rows << line.left(20);
    }
    // Both lists are sorted, so the order in which media prints its rows does not matter.
    rows.sort();
    QStringList expected{u"AB  12345678   001  "_s, Device() + u"   001  "_s, Device() + u"   002  "_s};
    expected.sort();
    EXPECT_EQ(rows, expected);

    // Both spellings must reach the copy: blanks as stored in the labels, and lowercase with the
    // underscore of the folder name.
    for (const QString &printer : {u"AB  12345678"_s, u"ab _12345678"_s}) {
        const TCliRun info = Run({u"info"_s, u"--printer"_s, printer, u"--medium"_s, u"1"_s});
        ASSERT_EQ(info.Status, 0) << info.Err.toStdString();
        EXPECT_TRUE(info.Out.contains(u"Drukarka fiskalna: AB  12345678\n"_s)) << info.Out.toStdString();
        EXPECT_FALSE(info.Out.contains(u"Brak informacji o nośnikach"_s)) << info.Out.toStdString();
    }

    const TCliRun periodic = Run({u"periodic"_s, u"--printer"_s, u"AB  12345678"_s, u"--medium"_s, u"1"_s});
    EXPECT_EQ(periodic.Status, 0) << periodic.Err.toStdString();

    // Its labels now differ from their digests; verify reads the medium and says so.
    const TCliRun verify = Run({u"verify"_s, u"--printer"_s, u"AB  12345678"_s, u"--medium"_s, u"1"_s});
    // Status 3 because the rewritten labels no longer match their digests.
    EXPECT_EQ(verify.Status, 3) << verify.Err.toStdString();
    EXPECT_TRUE(verify.Out.contains(u"Drukarka fiskalna: AB  12345678\n"_s)) << verify.Out.toStdString();
    EXPECT_TRUE(verify.Out.contains(u"Kopia zmieniona: etykieta"_s)) << verify.Out.toStdString();
}

// Text as Qt's PDF writer stores a document title: UTF-16 big-endian, with the bytes "(", ")" and
// a backslash escaped.
QByteArray PdfText(const QString &text)
{
    // Each character gives its high byte, then its low byte. For example, '[' (U+005B) gives 0x00
    // 0x5B, and '(' gives 0x00 followed by an escaped 0x28.
    QByteArray bytes;
    for (const QChar ch : text) {
        for (const char b : {static_cast<char>(ch.unicode() >> 8), static_cast<char>(ch.unicode() & 0xFF)}) {
            if (b == '(' || b == ')' || b == '\\')
                bytes += '\\';
            bytes += b;
        }
    }
    return bytes;
}

// The month is titled as the selector's month list titles it, on every platform.
TEST_F(CliTest, PeriodicReportTitlesTheMonthAsTheScreenDoes)
{
    const QString pdf = Path(u"miesiac.pdf"_s);
    const TCliRun run = Run({u"periodic"_s, u"--medium"_s, u"1"_s, u"--month"_s, u"2024-01"_s, u"--pdf"_s, pdf});
    ASSERT_EQ(run.Status, 0) << run.Err.toStdString();
    const QByteArray bytes = TestSupport::ReadFile(pdf);
    // The C++ literal's double backslash is a single backslash in the title, and PdfText escapes
    // it again. The title must never contain the slashed form 2024/01.
    EXPECT_TRUE(bytes.contains(PdfText(u"[001]: 2024\\01"_s)));
    EXPECT_FALSE(bytes.contains(PdfText(u"2024/01"_s)));
}

} // namespace
