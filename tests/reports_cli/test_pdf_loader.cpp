/*
 * Checks that LoadPdfModule finds the built PDF module in either place an installation keeps it,
 * and that its absence is reported with the folders searched. The file name depends on the
 * platform. The private folder is given relative to the program's folder, so a program in X/bin
 * looks in X/lib/pelvaro.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "reports/cli/CliPdfLoader.h"
#include "shared/AppError.h"

using namespace Qt::Literals::StringLiterals;

namespace {

#ifdef Q_OS_WIN
constexpr auto ModuleFile = u"lumeno-cli-pdf.dll";
#else
constexpr auto ModuleFile = u"lumeno-cli-pdf.so";
#endif
constexpr auto PrivateFolder = u"../lib/pelvaro";

// Path of the module the build produced, under the PELVARO_BIN_DIR set at compile time.
QString BuiltModule()
{
    return QStringLiteral(PELVARO_BIN_DIR) + u"/src/reports/cli/"_s + QString::fromUtf16(ModuleFile);
}

} // namespace

// The built module, put where an installation keeps it: beside the program, or in the private
// folder found from the program's folder.
TEST(PdfLoaderTest, TakesTheModuleBesideTheProgramOrFromThePrivateFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString name = QString::fromUtf16(ModuleFile);
    for (const QString &place : {u"beside/bin"_s, u"private/lib/pelvaro"_s}) {
        SCOPED_TRACE(place.toStdString());
        ASSERT_TRUE(QDir().mkpath(dir.filePath(place)));
        ASSERT_TRUE(QFile::copy(BuiltModule(), dir.filePath(place + u'/' + name)));
        // For beside/bin the program folder holds the copy itself. For private/lib/pelvaro it is
        // private/bin, whose ../lib/pelvaro holds the copy.
        const QString programFolder = dir.filePath(place.section(u'/', 0, 0) + u"/bin"_s);
        const TPdfModule module = LoadPdfModule(programFolder, QString::fromUtf16(PrivateFolder), name);
        // Both entry points of the module must resolve.
        EXPECT_NE(module.MakeApplication, nullptr);
        EXPECT_NE(module.Write, nullptr);
    }
}

TEST(PdfLoaderTest, MissingModuleNamesItAndTheFoldersLookedIn)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString programFolder = dir.filePath(u"bin"_s);
    ASSERT_TRUE(QDir().mkpath(programFolder));
    try {
        LoadPdfModule(programFolder, QString::fromUtf16(PrivateFolder), QString::fromUtf16(ModuleFile));
        FAIL() << "no error";
    } catch (const TAppError &e) {
        // The message names the file and both folders with native separators, the private folder
        // resolved to dir/lib/pelvaro.
        EXPECT_EQ(e.Message(), u"Brak modułu zapisu PDF %1 (szukano w %2 i %3). Zainstaluj Pelvaro ponownie "
                               u"albo wypisz raport bez opcji --pdf."_s.arg(
                                   QString::fromUtf16(ModuleFile), QDir::toNativeSeparators(programFolder),
                                   QDir::toNativeSeparators(dir.filePath(u"lib/pelvaro"_s))));
    }
}
