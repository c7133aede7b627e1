#include "platform/paths/WholeFileWriter.h"

#include "support/FileBytes.h"
#include "support/TmpfsDisk.h"

#include <QDir>
#include <QTemporaryDir>
#include <cerrno>
#include <gtest/gtest.h>

// On a full disk nothing is replaced and the system's reason comes back; a write never
// committed leaves nothing behind; with room the file is replaced whole.
TEST(WholeFileWriter, FullDiskKeepsTheFileAndTellsWhy)
{
    QTemporaryDir dir;
    TmpfsDisk disk(dir.path());
    if (!disk.Mounted())
        GTEST_SKIP() << "needs root to mount a small file system";
    const QString target = dir.filePath(QStringLiteral("sheet.cll"));
    const QByteArray old(3000, 'o');
    ASSERT_TRUE(WriteAll(target, old));
    const QByteArray fresh(5000, 'n');
    ASSERT_TRUE(disk.Fill());
    {
        WholeFileWriter file(target);
        EXPECT_FALSE(file.Save(fresh));
        EXPECT_EQ(file.Error(), ENOSPC);
        EXPECT_TRUE(file.NoSpace());
        EXPECT_EQ(file.Reason(), qt_error_string(ENOSPC));
        EXPECT_FALSE(file.Commit());
    }
    EXPECT_EQ(ReadAll(target), old);
    disk.Free();
    {
        WholeFileWriter file(target);
        ASSERT_TRUE(file.Write(fresh));
        EXPECT_EQ(ReadAll(target), old);
    }
    EXPECT_EQ(ReadAll(target), old);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("sheet.cll")});
    WholeFileWriter file(target);
    EXPECT_TRUE(file.Save(fresh));
    EXPECT_EQ(file.Error(), 0);
    EXPECT_EQ(ReadAll(target), fresh);
}
