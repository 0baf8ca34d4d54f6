/*
 * Replaces one fixture file at a time by a hostile shape from TestSupport (a pipe, a link to a
 * device, or a huge sparse file) and runs one command against it. Reading commands must stop with
 * status 1 and a single stderr line that begins with the program's prefix and names the file.
 * Verify instead reports the unreadable copy in stdout and exits with status 3. A last test writes
 * a label whose medium number is out of range and compares the whole error text.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "CliFixture.h"
#include "TestSupport.h"

using namespace Qt::Literals::StringLiterals;

namespace {

using TShape = TestSupport::THostileShape;
// On medium 1, the third report file, at index 2, is the one that verify names as report 0003.
enum class TSpot { ReportOfMedium2, LabelOfMedium2, ReportOfMedium1, DigestOfMedium1, LabelOfMedium1 };

struct THostileCase
{
    const char *name;
    TShape shape;
    TSpot spot;
    QStringList args;
    int status;
    // For status 3 cases the text is searched for in stdout as it stands, with no argument filled
    // in.
    QString says;   // in stderr (status 1, "%1" the file) or in stdout (verify's findings)
};

class CliHostileArchive : public CliTest, public ::testing::WithParamInterface<THostileCase>
{
protected:
    QString PathOf(TSpot spot) const
    {
        switch (spot) {
        case TSpot::ReportOfMedium2:
            return Medium(2).ReportFiles.at(2);
        case TSpot::LabelOfMedium2:
            return Medium(2).LabelFile;
        case TSpot::ReportOfMedium1:
            return Medium(1).ReportFiles.at(2);
        case TSpot::DigestOfMedium1:
            // The digest has the report's name with its last three characters replaced by skt.
            return Medium(1).ReportFiles.at(2).chopped(3) + u"skt"_s;
        case TSpot::LabelOfMedium1:
            return Medium(1).LabelFile;
        }
        // Not reached for any listed value; it gives every path a return.
        return {};
    }

    // Replaces the file at path by the shape (a huge file past every limit, sparse); false when
    // this system cannot make it.
    static bool Replace(const QString &path, TShape shape)
    {
        // remove must succeed first, so a missing file makes the case skip. The size passed is 300
        // MiB.
        return QFile::remove(path) && TestSupport::MakeHostileShape(shape, path, qint64(300) * 1024 * 1024);
    }
};

TEST_P(CliHostileArchive, EndsWithOnePolishMessageNamingTheFile)
{
    const THostileCase &c = GetParam();
    const QString path = PathOf(c.spot);
    if (!Replace(path, c.shape))
        GTEST_SKIP() << "shape not available here";
    const TCliRun run = Run(c.args);
    EXPECT_EQ(run.Status, c.status) << run.Err.toStdString();
    if (c.status == 1) {
        EXPECT_TRUE(run.Err.startsWith(u"lumeno-cli: "_s + c.says.arg(QDir::toNativeSeparators(path))))
            << run.Err.toStdString();
        // Exactly one newline: one error line, with no progress output and no second message.
        EXPECT_EQ(run.Err.count(u'\n'), 1) << run.Err.toStdString();
    } else {
        EXPECT_TRUE(run.Out.contains(c.says)) << run.Out.toStdString();
    }
}

// %1 is filled with the file's path in native separators.
const QString NotARegularFile = u"Nie można otworzyć pliku %1: to nie jest zwykły plik"_s;
const QString TooLarge = u"Plik %1 jest za duży"_s;

// The lambda names each instance after its case, so a failure shows the case's name.
INSTANTIATE_TEST_SUITE_P(
    Table, CliHostileArchive,
    ::testing::Values(
        THostileCase{"PipeAsReport", TShape::Pipe, TSpot::ReportOfMedium2,
                     {u"periodic"_s, u"--medium"_s, u"2"_s, u"--reports"_s, u"9-16"_s}, 1, NotARegularFile},
        THostileCase{"DeviceAsReport", TShape::DeviceLink, TSpot::ReportOfMedium2,
                     {u"browse"_s, u"--medium"_s, u"2"_s, u"--reports"_s, u"9-16"_s}, 1, NotARegularFile},
        THostileCase{"HugeReport", TShape::Huge, TSpot::ReportOfMedium2,
                     {u"search"_s, u"--medium"_s, u"2"_s, u"--symbol"_s, u"A"_s}, 1, TooLarge},
        THostileCase{"PipeAsLabel", TShape::Pipe, TSpot::LabelOfMedium2, {u"info"_s, u"--medium"_s, u"2"_s}, 1,
                     NotARegularFile},
        THostileCase{"DeviceAsLabel", TShape::DeviceLink, TSpot::LabelOfMedium2,
                     {u"periodic"_s, u"--medium"_s, u"2"_s}, 1, NotARegularFile},
        THostileCase{"HugeLabel", TShape::Huge, TSpot::LabelOfMedium2, {u"info"_s, u"--medium"_s, u"2"_s}, 1,
                     TooLarge},
        THostileCase{"PipeAsDigest", TShape::Pipe, TSpot::DigestOfMedium1, {u"verify"_s, u"--medium"_s, u"1"_s}, 3,
                     u"Nieczytelny plik skrótu: raport 0003"_s},
        THostileCase{"DeviceAsReportToVerify", TShape::DeviceLink, TSpot::ReportOfMedium1,
                     {u"verify"_s, u"--medium"_s, u"1"_s}, 3, u"Nie można odczytać kopii: raport 0003"_s},
        THostileCase{"HugeReportToVerify", TShape::Huge, TSpot::ReportOfMedium1,
                     {u"verify"_s, u"--medium"_s, u"1"_s}, 3, u"Nie można odczytać kopii: raport 0003"_s},
        THostileCase{"DeviceAsLabelToVerify", TShape::DeviceLink, TSpot::LabelOfMedium1,
                     {u"verify"_s, u"--medium"_s, u"1"_s}, 3, u"Nie można odczytać kopii: etykieta"_s}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(CliTest, LabelErrorNamesTheLabelFileAndItsMedium)
{
    TestSupport::WriteFile(Medium(2).LabelFile, "Numer nośnika: 000\r\n");
    const TCliRun run = Run({u"info"_s, u"--medium"_s, u"2"_s});
    EXPECT_EQ(run.Status, 1);
    // cleanPath drops any trailing separator. The folder is named whole, while the label appears
    // by file name only.
    const QString folder = QDir::toNativeSeparators(QDir::cleanPath(Medium(2).Folder));
    EXPECT_EQ(run.Err, u"lumeno-cli: Błąd w wierszu 1. Numer dysku musi być w zakresie od 1 do 999. Plik etykiety: "
                       u"%1, folder nośnika: %2\n"_s.arg(QFileInfo(Medium(2).LabelFile).fileName(), folder));
}

} // namespace
