#include "platform/paths/CheckedCopy.h"

#include "support/FileBytes.h"

#include <QDir>
#include <QTemporaryDir>
#include <cerrno>
#include <gtest/gtest.h>

// A source that cannot be read leaves the target as it was and says why; a readable one
// replaces it whole, and only once committed.
TEST(CheckedCopy, ReplacesTheTargetOnlyWithAWholeCopy)
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("source"));
    const QString target = dir.filePath(QStringLiteral("target"));
    ASSERT_TRUE(WriteAll(target, "old"));
    {
        CheckedCopy copy(source, target);
        EXPECT_FALSE(copy.Run());
        EXPECT_EQ(copy.Error(), ENOENT);
        EXPECT_EQ(copy.Reason(), qt_error_string(ENOENT));
        EXPECT_FALSE(copy.NoSpace());
        EXPECT_FALSE(copy.Commit()) << "nothing was written to commit";
    }
    EXPECT_EQ(ReadAll(target), "old");

    const QByteArray fresh(70000, 'n');
    ASSERT_TRUE(WriteAll(source, fresh));
    {
        CheckedCopy copy(source, target);
        ASSERT_TRUE(copy.Write());
        EXPECT_EQ(ReadAll(target), "old");
        ASSERT_TRUE(copy.Commit());
        EXPECT_EQ(copy.Error(), 0);
    }
    EXPECT_EQ(ReadAll(target), fresh);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{QStringLiteral("source"), QStringLiteral("target")}));
}
