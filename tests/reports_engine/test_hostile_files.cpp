#include <functional>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "Fixtures.h"
#include "reports/engine/MediumVerify.h"
#include "reports/engine/ReportText.h"
#include "shared/AppError.h"
#include "shared/TDiskLabel_class.h"
#include "shared/TextReader.h"
#include "TestSupport.h"

using namespace Qt::Literals::StringLiterals;

namespace {

using TShape = TestSupport::THostileShape;

struct THostileCase
{
    const char *name;
    TShape shape;
    QString says;                  // part of the Polish message, after the file's name
    QList<TCopyFault> verify;      // verify's findings with the shape as 0001.skt and 0002.txt
};

// Puts the shape at path; a huge file is twice the limit.
bool MakeShape(TShape shape, const QString &path, qint64 limit)
{
    return TestSupport::MakeHostileShape(shape, path, 2 * limit);
}

class HostileFile : public ::testing::TestWithParam<THostileCase>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fDir.isValid());
        ASSERT_TRUE(QDir().mkpath(Medium()));
    }

    QString Medium() const { return fDir.filePath(u"ABC_12345678.001"_s); }

    // The shape at path, or the test skipped when the system cannot make it.
    bool Place(const QString &path) const { return MakeShape(GetParam().shape, path, 0); }

    // The message of what read throws; fails when it throws nothing or something else.
    static QString ErrorOf(const std::function<void()> &read)
    {
        try {
            read();
        } catch (const TAppError &e) {
            return e.Message();
        } catch (const std::exception &e) {
            ADD_FAILURE() << "not a TAppError: " << e.what();
            return {};
        }
        ADD_FAILURE() << "read without an error";
        return {};
    }

    QTemporaryDir fDir;
};

TEST_P(HostileFile, ReportIsRefusedByNameWithoutBlocking)
{
    const QString path = Medium() + u"/2024/01/02/0001.txt"_s;
    ASSERT_TRUE(QDir().mkpath(Medium() + u"/2024/01/02"_s));
    if (!Place(path))
        GTEST_SKIP() << "shape not available here";
    const QString message = ErrorOf([&] {
        QStringList lines;
        LoadReportFile(path, lines);
    });
    EXPECT_TRUE(message.contains(QDir::toNativeSeparators(path) + GetParam().says)) << message.toStdString();
}

TEST_P(HostileFile, LabelIsRefusedByNameWithoutBlocking)
{
    const QString path = Medium() + u"/etykieta_001.txt"_s;
    if (!Place(path))
        GTEST_SKIP() << "shape not available here";
    const QString message = ErrorOf([&] { TDiskLabel label(path); });
    EXPECT_TRUE(message.contains(QDir::toNativeSeparators(path) + GetParam().says)) << message.toStdString();

    // The folder's labels stop at it the same way.
    TDiskLabelList labels;
    QString device = u"ABC 12345678"_s;
    EXPECT_EQ(ErrorOf([&] { LoadDiskLabels(Medium(), device, labels); }), message);
}

TEST_P(HostileFile, VerifyTellsTheCopyOrDigestFromAGoodOneWithoutBlocking)
{
    const QString day = Medium() + u"/2024/01/02/"_s;
    TestSupport::WriteFile(day + u"0001.txt"_s, "kopia\r\n");
    if (!Place(day + u"0001.skt"_s))
        GTEST_SKIP() << "shape not available here";
    // A link to nothing as a copy is a copy that is not there.
    if (GetParam().shape != TShape::DanglingLink) {
        ASSERT_TRUE(Place(day + u"0002.txt"_s));
        TestSupport::WriteFile(day + u"0002.skt"_s, QByteArray(48, 'x'));
    }

    const TMediumVerifyResult result =
        VerifyMedium(Medium(), u"ABC 12345678"_s, 1, TDiskLabelList(), "VerifyFrameKey01");
    EXPECT_FALSE(result.Intact());
    // The medium holds no label of its own; only the findings of the two copies count here.
    QList<TCopyFault> faults;
    for (const TCopyFinding &f : result.Findings) {
        if (f.Report > 0)
            faults << f.Fault;
    }
    EXPECT_EQ(faults, GetParam().verify);
}

INSTANTIATE_TEST_SUITE_P(
    Table, HostileFile,
    ::testing::Values(
        THostileCase{"Pipe", TShape::Pipe, u": to nie jest zwykły plik"_s,
                     {TCopyFault::BadDigestFile, TCopyFault::Unreadable}},
        THostileCase{"LinkToDevice", TShape::DeviceLink, u": to nie jest zwykły plik"_s,
                     {TCopyFault::BadDigestFile, TCopyFault::Unreadable}},
        // A folder is no report file, so the scan does not list it as one.
        THostileCase{"Folder", TShape::Folder, u": to jest folder."_s, {TCopyFault::BadDigestFile}},
        THostileCase{"DanglingLink", TShape::DanglingLink, u": plik nie istnieje."_s, {TCopyFault::BadDigestFile}}),
    [](const auto &info) { return std::string(info.param.name); });

// Far larger than any real copy: refused by size, without reading or allocating it.
TEST(HugeStoredFile, IsRefusedByNameAndSize)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString report = dir.filePath(u"0001.txt"_s);
    const QString label = dir.filePath(u"etykieta_001.txt"_s);
    ASSERT_TRUE(MakeShape(TShape::Huge, report, MaxReportFileBytes));
    ASSERT_TRUE(MakeShape(TShape::Huge, label, MaxLabelFileBytes));

    struct TRead
    {
        QString path;
        std::function<void()> read;
        QString says;
    };
    const QList<TRead> reads{
        {report, [&] { QStringList lines; LoadReportFile(report, lines); }, u"(512,0 MB, najwyżej 256,0 MB)"_s},
        {label, [&] { TDiskLabel l(label); }, u"(2,0 MB, najwyżej 1,0 MB)"_s},
    };
    for (const TRead &r : reads) {
        SCOPED_TRACE(r.path.toStdString());
        try {
            r.read();
            ADD_FAILURE() << "read";
        } catch (const TAppError &e) {
            EXPECT_TRUE(e.Message().startsWith(u"Plik %1 jest za duży "_s.arg(QDir::toNativeSeparators(r.path))))
                << e.what();
            EXPECT_TRUE(e.Message().contains(r.says)) << e.what();
        }
    }
    // Up to the limit a file is read.
    TestSupport::WriteFile(label, QByteArray("Numer: 001\n"));
    QFile file(label);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite) && file.resize(MaxLabelFileBytes));
    file.close();
    EXPECT_EQ(ReadTextFile(label, MaxLabelFileBytes).value(0), u"Numer: 001"_s);
}

TEST(LabelErrors, KeepTheLineMessageAndNameTheFileAndItsMedium)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString medium = dir.filePath(u"ABC_12345678.002"_s);
    const QString path = medium + u"/etykieta_002.txt"_s;
    TestSupport::WriteFile(path, "Numer nośnika: 000\r\n");
    try {
        TDiskLabel label(path);
        FAIL() << "loaded";
    } catch (const TAppError &e) {
        EXPECT_EQ(e.Message(), u"Błąd w wierszu 1. Numer dysku musi być w zakresie od 1 do 999.\n"
                               u"Plik etykiety: etykieta_002.txt, folder nośnika: %1"_s.arg(
                                   QDir::toNativeSeparators(medium)));
    }
}

} // namespace
