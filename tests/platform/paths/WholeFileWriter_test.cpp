#include "platform/paths/WholeFileWriter.h"

#include "platform/paths/WholeFileBatch.h"
#include "support/FileBytes.h"
#include "support/TestChild.h"
#include "support/TmpfsDisk.h"

#include <QDir>
#include <QMap>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cerrno>
#include <gtest/gtest.h>
#include <sys/wait.h>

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

namespace {

const char* syncChildVariable = "WHOLE_FILE_SYNC_CHILD";

// The syncs strace logged, by what they synced: "<folder>" for a folder, "<folder>/" for a
// file in it.
QMap<QString, int> syncsByFolder(const QString& log, const QStringList& folders)
{
    static const QRegularExpression call(QStringLiteral(
        "\\b(fsync|fdatasync|sync_file_range|syncfs|sync|msync)\\((?:[0-9]+<([^>]*)>)?"));
    QMap<QString, int> syncs;
    for (const QString& line : QString::fromLocal8Bit(ReadAll(log)).split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch match = call.match(line);
        if (!match.hasMatch())
            continue;
        const QString path = match.captured(2);
        QString key = QStringLiteral("other: ") + match.captured(1);
        for (const QString& folder : folders) {
            if (path == folder)
                key = folder;
            else if (path.startsWith(folder + QLatin1Char('/')))
                key = folder + QLatin1Char('/');
        }
        // Syncs of the test program's own start and end are not the writer's.
        if (key.startsWith(QStringLiteral("other: ")) && !path.isEmpty())
            continue;
        ++syncs[key];
    }
    return syncs;
}

} // namespace

// Not a test of its own: the writes SyncsEachFileOnceAndEachFolderOnce counts.
TEST(WholeFileWriter, ChildWritesFiles)
{
    const QString dir = qEnvironmentVariable(syncChildVariable);
    if (dir.isEmpty())
        GTEST_SKIP() << "run by SyncsEachFileOnceAndEachFolderOnce";
    const QByteArray bytes(20000, 'n');
    {
        WholeFileBatch batch;
        for (const char* name : {"a/W1.cll", "a/W2.cll", "b/W1.cll", "a/W3.cll", "b/W2.cll"})
            ASSERT_TRUE(
                WholeFileWriter(dir + QLatin1Char('/') + QLatin1String(name), &batch).Save(bytes));
    }
    ASSERT_TRUE(WholeFileWriter(dir + QStringLiteral("/c/W1.cll")).Save(bytes));
}

// Each file is synced once; a batch syncs each of its folders once, a writer alone its folder.
TEST(WholeFileWriter, SyncsEachFileOnceAndEachFolderOnce)
{
    if (!qEnvironmentVariableIsEmpty(syncChildVariable))
        GTEST_SKIP();
    const QString strace = QStandardPaths::findExecutable(QStringLiteral("strace"));
    if (strace.isEmpty())
        GTEST_SKIP() << "needs strace";
    QTemporaryDir dir;
    const QString base = QFileInfo(dir.path()).canonicalFilePath();
    const QStringList folders = {base + QStringLiteral("/a"), base + QStringLiteral("/b"),
                                 base + QStringLiteral("/c")};
    // Replacing a file and making a new one.
    ASSERT_TRUE(WriteAll(base + QStringLiteral("/a/W1.cll"), "old"));
    ASSERT_TRUE(WriteAll(base + QStringLiteral("/b/W1.cll"), "old"));
    ASSERT_TRUE(QDir().mkpath(folders[2]));
    const QString log = base + QStringLiteral("/strace.log");
    QProcessEnvironment env;
    env.insert(QString::fromLatin1(syncChildVariable), base);
    // LeakSanitizer cannot stop the threads of a traced process.
    env.insert(QStringLiteral("ASAN_OPTIONS"),
               qEnvironmentVariable("ASAN_OPTIONS") + QStringLiteral(":detect_leaks=0"));
    const pid_t child =
        StartTestChild(QStringLiteral("WholeFileWriter.ChildWritesFiles"), env, {},
                       {strace, QStringLiteral("-f"), QStringLiteral("-qq"), QStringLiteral("-y"),
                        QStringLiteral("-e"),
                        QStringLiteral("trace=fsync,fdatasync,sync_file_range,syncfs,sync,msync"),
                        QStringLiteral("-o"), log});
    ASSERT_GT(child, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    const QMap<QString, int> expected = {{folders[0] + QLatin1Char('/'), 3}, {folders[0], 1},
                                         {folders[1] + QLatin1Char('/'), 2}, {folders[1], 1},
                                         {folders[2] + QLatin1Char('/'), 1}, {folders[2], 1}};
    EXPECT_EQ(syncsByFolder(log, folders), expected) << ReadAll(log).constData();
    EXPECT_EQ(ReadAll(base + QStringLiteral("/a/W1.cll")), QByteArray(20000, 'n'));
}

// A file of a batch that fails keeps its old bytes and says why; the files before it keep
// their new ones; nothing temporary stays.
TEST(WholeFileBatch, FullDiskFailsOneFileOnly)
{
    QTemporaryDir dir;
    TmpfsDisk disk(dir.path());
    if (!disk.Mounted())
        GTEST_SKIP() << "needs root to mount a small file system";
    const QString first = dir.filePath(QStringLiteral("W1.cll"));
    const QString second = dir.filePath(QStringLiteral("W2.cll"));
    ASSERT_TRUE(WriteAll(first, "old first"));
    ASSERT_TRUE(WriteAll(second, "old second"));
    {
        WholeFileBatch batch;
        EXPECT_TRUE(WholeFileWriter(first, &batch).Save(QByteArray(3000, '1')));
        ASSERT_TRUE(disk.Fill());
        WholeFileWriter file(second, &batch);
        EXPECT_FALSE(file.Save(QByteArray(5000, '2')));
        EXPECT_EQ(file.Error(), ENOSPC);
        EXPECT_EQ(file.Reason(), qt_error_string(ENOSPC));
        EXPECT_TRUE(batch.Sync());
    }
    disk.Free();
    EXPECT_EQ(ReadAll(first), QByteArray(3000, '1'));
    EXPECT_EQ(ReadAll(second), "old second");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{QStringLiteral("W1.cll"), QStringLiteral("W2.cll")}));
}
