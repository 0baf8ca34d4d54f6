#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "shared/AppError.h"
#include "shared/DurableFile.h"
#include "TestSupport.h"

using namespace Qt::Literals::StringLiterals;

TEST(DurableFile, DigestAndLabelFilesAreReplacedWholeOrNotAtAll)
{
    // An older file in the way is replaced in one step; nothing of the temporary name stays.
    const QTemporaryDir temp;
    const QString folder = temp.filePath(u"durable"_s);
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString target = folder + u"/digest.skt"_s;
    TestSupport::WriteFile(target, "older content of another size");
    WriteFileDurably(target, QByteArray(48, 'k'));
    EXPECT_EQ(TestSupport::ReadFile(target), QByteArray(48, 'k'));
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList({u"digest.skt"_s}));

    // A write that cannot finish leaves the older file as it was.
    ASSERT_TRUE(QDir().mkpath(folder + u"/.digest.skt.tmp"_s));
    EXPECT_THROW(WriteFileDurably(target, QByteArray(48, 'n')), TAppError);
    EXPECT_EQ(TestSupport::ReadFile(target), QByteArray(48, 'k'));
}
