/*
 * Tests the archive guards. LiesInsideArchive and RequireInsideArchive decide whether a path lies
 * below the archive folder with no link on the way, the entry itself included. RemoveArchiveTree
 * and RemoveArchiveFile delete only such entries and throw for the rest. The fixture builds an
 * archive with one real medium folder and three links into a sibling folder that stands for the
 * rest of the disk. ExpectOutsideUntouched then checks that the files behind those links keep
 * their content.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "shared/AppError.h"
#include "shared/ArchiveGuard.h"
#include "TestSupport.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// An archive folder beside a folder that stands for the rest of the disk; links in the archive
// point out of it.
class ArchiveGuardTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fTemp.isValid());
        fRoot = fTemp.filePath(u"archiwum"_s);
        fOutside = fTemp.filePath(u"inne"_s);
        TestSupport::WriteFile(fOutside + u"/tajne.txt"_s, "poza archiwum");
        TestSupport::WriteFile(fOutside + u"/folder/dane.txt"_s, "dane");
        // The only real report copy, inside a real medium folder.
        TestSupport::WriteFile(fRoot + u"/ABC_12345678.007/2012/03/05/0001.txt"_s, "raport");
        // A whole medium that is a link to the outside folder, a month folder linking to a folder
        // outside, and a report file linking to a file outside.
        Link(fOutside, u"ABC_12345678.008"_s);
        Link(fOutside + u"/folder"_s, u"ABC_12345678.007/2012/04"_s);
        Link(fOutside + u"/tajne.txt"_s, u"ABC_12345678.007/0012.txt"_s);
    }
    void Link(const QString &target, const QString &below)
    {
        PELVARO_LINK(target, fRoot + u'/' + below);
    }
    void ExpectOutsideUntouched() const
    {
        EXPECT_EQ(TestSupport::ReadFile(fOutside + u"/tajne.txt"_s), "poza archiwum");
        EXPECT_EQ(TestSupport::ReadFile(fOutside + u"/folder/dane.txt"_s), "dane");
    }

    QTemporaryDir fTemp;
    QString fRoot;
    QString fOutside;
};

struct TInsideCase
{
    const char *below;   // path below the archive folder
    bool inside;
};

class LiesInsideArchiveTest : public ArchiveGuardTest, public ::testing::WithParamInterface<TInsideCase> {};

} // namespace

TEST_P(LiesInsideArchiveTest, NoLinkBetweenTheArchiveAndTheEntry)
{
    const TInsideCase c = GetParam();
    const QString path = fRoot + u'/' + QString::fromLatin1(c.below);
    // Inside cases pass the root with a trailing separator to RequireInsideArchive, so a root
    // written either way must be accepted.
    EXPECT_EQ(LiesInsideArchive(fRoot, path), c.inside) << c.below;
    if (c.inside)
        EXPECT_NO_THROW(RequireInsideArchive(fRoot + u'/', path));
    else
        EXPECT_THROW(RequireInsideArchive(fRoot, path), TAppError);
}

// A path need not exist to count as inside, as with .009 and 0012.skt. A ".." that climbs out is
// refused, while one that leads back into the archive is accepted. An empty path and "." are
// refused.
INSTANTIATE_TEST_SUITE_P(
    Paths, LiesInsideArchiveTest,
    ::testing::Values(TInsideCase{"ABC_12345678.007/2012/03/05/0001.txt", true},
                      TInsideCase{"ABC_12345678.007/2012/03/05/0002.txt", true},
                      TInsideCase{"ABC_12345678.009/2012/03/05/0001.txt", true},
                      TInsideCase{"ABC_12345678.007", true},
                      TInsideCase{"ABC_12345678.008", false},
                      TInsideCase{"ABC_12345678.008/tajne.txt", false},
                      TInsideCase{"ABC_12345678.008/2012/03/05/0001.txt", false},
                      TInsideCase{"ABC_12345678.007/2012/04/05/0001.txt", false},
                      TInsideCase{"ABC_12345678.007/0012.txt", false},
                      TInsideCase{"ABC_12345678.007/0012.skt", true},
                      TInsideCase{"ABC_12345678.007/../../inne/tajne.txt", false},
                      TInsideCase{"ABC_12345678.007/2012/../../ABC_12345678.007/x.txt", true},
                      TInsideCase{"", false}, TInsideCase{".", false}));

TEST_F(ArchiveGuardTest, TreeRemovalDeletesLinksAsLinksAndNeverEmptiesALinkedFolder)
{
    const QString medium = fRoot + u"/ABC_12345678.007"_s;
    TestSupport::WriteFile(medium + u"/.ukryty/plik"_s, "x");

    // Even the .008 link named directly is refused rather than removed, and it stays a link
    // afterwards.
    EXPECT_THROW(RemoveArchiveTree(fRoot, fRoot + u"/ABC_12345678.008"_s), TAppError);
    EXPECT_TRUE(QFileInfo(fRoot + u"/ABC_12345678.008"_s).isSymLink());
    EXPECT_THROW(RemoveArchiveTree(fRoot, medium + u"/2012/04"_s), TAppError);
    EXPECT_THROW(RemoveArchiveTree(fRoot, fRoot + u"/ABC_12345678.008/folder"_s), TAppError);
    EXPECT_THROW(RemoveArchiveTree(fRoot, fOutside), TAppError);
    ExpectOutsideUntouched();

    // The real medium goes with all it holds, including a hidden folder and the link files inside
    // it; the targets of those links keep their content.
    EXPECT_TRUE(RemoveArchiveTree(fRoot, medium));
    EXPECT_FALSE(QFileInfo::exists(medium));
    EXPECT_FALSE(QFileInfo(medium).isSymLink());
    ExpectOutsideUntouched();
    // Nothing to delete is no failure.
    EXPECT_TRUE(RemoveArchiveTree(fRoot, medium));
    EXPECT_TRUE(RemoveArchiveTree(fRoot, fRoot + u"/brak/ABC_12345678.007"_s));
}

TEST_F(ArchiveGuardTest, FileRemovalTakesTheLinkItselfAndRefusesAFolderThatIsALink)
{
    const QString medium = fRoot + u"/ABC_12345678.007"_s;
    // The 0012.txt link is removed as a link, and the file it points to stays as it was.
    EXPECT_TRUE(RemoveArchiveFile(fRoot, medium + u"/0012.txt"_s));
    EXPECT_FALSE(QFileInfo(medium + u"/0012.txt"_s).isSymLink());
    EXPECT_THROW(RemoveArchiveFile(fRoot, medium + u"/2012/04/dane.txt"_s), TAppError);
    EXPECT_THROW(RemoveArchiveFile(fRoot, fRoot + u"/ABC_12345678.008/tajne.txt"_s), TAppError);
    EXPECT_THROW(RemoveArchiveFile(fRoot, fOutside + u"/tajne.txt"_s), TAppError);
    ExpectOutsideUntouched();
    EXPECT_TRUE(RemoveArchiveFile(fRoot, medium + u"/2012/03/05/0001.txt"_s));
    // Unlike RemoveArchiveTree, removing a file that is already gone gives false.
    EXPECT_FALSE(RemoveArchiveFile(fRoot, medium + u"/2012/03/05/0001.txt"_s));
}
