#include <gtest/gtest.h>

#include <map>

#include <QDir>
#include <QTemporaryDir>

#include "shared/FolderEntries.h"
#include "TestSupport.h"

using namespace Qt::Literals::StringLiterals;

namespace {

std::map<QString, bool> EntriesOf(const QString &folder)
{
    std::map<QString, bool> kinds;
    for (const TFolderEntry &e : ReadFolderEntries(folder))
        kinds[e.Name] = e.IsFolder;
    return kinds;
}

} // namespace

// The walks take a link to a folder for a folder, and anything else that is no folder (a link to
// a file or to nothing, a pipe) for a file their readers then refuse by name.
TEST(ReadFolderEntries, TellsFoldersFromEverythingElseWithoutDots)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString root = dir.path() + u'/';
    TestSupport::WriteFile(root + u"0001.txt"_s, "x");
    TestSupport::WriteFile(root + u".hidden"_s, "x");
    TestSupport::WriteFile(root + u"zażółć.txt"_s, "x");
    ASSERT_TRUE(QDir().mkpath(root + u"2024"_s));
    std::map<QString, bool> expected{{u"0001.txt"_s, false}, {u".hidden"_s, false},
                                     {u"zażółć.txt"_s, false}, {u"2024"_s, true}};
    if (TestSupport::MakeLink(root + u"2024"_s, root + u"linked"_s)) {
        ASSERT_TRUE(TestSupport::MakeLink(root + u"0001.txt"_s, root + u"file-link"_s));
        expected[u"linked"_s] = true;
        expected[u"file-link"_s] = false;
    }
    if (TestSupport::MakeHostileShape(TestSupport::THostileShape::DanglingLink, root + u"nowhere"_s, 0))
        expected[u"nowhere"_s] = false;
    if (TestSupport::MakeHostileShape(TestSupport::THostileShape::Pipe, root + u"pipe"_s, 0))
        expected[u"pipe"_s] = false;

    EXPECT_EQ(EntriesOf(root), expected);
    EXPECT_EQ(EntriesOf(dir.path()), expected) << "a folder given without its separator";
}

TEST(ReadFolderEntries, MissingFolderOrFileGivesNone)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TestSupport::WriteFile(dir.filePath(u"file"_s), "x");
    EXPECT_TRUE(ReadFolderEntries(dir.filePath(u"missing"_s)).empty());
    EXPECT_TRUE(ReadFolderEntries(dir.filePath(u"file"_s)).empty());
}

// A walk opens day folders from their month folder by name: the same entries as by the whole
// path, through a link to a folder too, and none for a name that is no folder.
TEST(OpenFolder, SubFolderByNameGivesWhatItsPathGives)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString root = dir.path() + u'/';
    ASSERT_TRUE(QDir().mkpath(root + u"03/sub"_s));
    TestSupport::WriteFile(root + u"03/0045.txt"_s, "x");
    TestSupport::WriteFile(root + u"file"_s, "x");
    std::vector<QString> names{u"03"_s};
    if (TestSupport::MakeLink(root + u"03"_s, root + u"linked"_s))
        names.push_back(u"linked"_s);

    TOpenFolder month(dir.path());
    for (const QString &name : names) {
        TOpenFolder day(month, name);
        std::map<QString, bool> kinds;
        for (const TFolderEntry &e : day.Entries())
            kinds[e.Name] = e.IsFolder;
        EXPECT_EQ(kinds, EntriesOf(root + name)) << name.toStdString();
        EXPECT_EQ(kinds.size(), 2u) << name.toStdString();
    }
    EXPECT_TRUE(TOpenFolder(month, u"file"_s).Entries().empty());
    EXPECT_TRUE(TOpenFolder(month, u"missing"_s).Entries().empty());
    EXPECT_TRUE(TOpenFolder(TOpenFolder(root + u"missing"_s), u"03"_s).Entries().empty());
}
