#include "platform/paths/FollowingCopy.h"
#include "platform/paths/SyncBehind.h"
#include "support/SyncRecord.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cerrno>
#include <gtest/gtest.h>

namespace {

QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden);
}

} // namespace

// The copy is a temporary file beside its target, taken only when it holds every byte it was
// given and as many as the file it follows; otherwise, or when never taken, it is gone.
TEST(FollowingCopy, TakenOnlyWhenCompleteAndElseLeavesNothing)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("copy"));
    QByteArray bytes(5 * 1024 * 1024 + 3, '\0');
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 31 / 7);
    const auto fill = [&bytes](FollowingCopy& copy) {
        for (qsizetype at = 0; at < bytes.size(); at += 700001)
            copy.Append(bytes.constData() + at, size_t(qMin<qsizetype>(700001, bytes.size() - at)));
    };
    {
        FollowingCopy copy(target);
        fill(copy);
        const QString taken = copy.Take(quint64(bytes.size()));
        ASSERT_FALSE(taken.isEmpty());
        EXPECT_EQ(QFileInfo(taken).absolutePath(), dir.path());
        EXPECT_NE(taken, target);
        EXPECT_EQ(contentOf(taken), bytes);
        ASSERT_TRUE(QFile::remove(taken));
    }
    for (const qint64 size : {qint64(bytes.size()) - 1, qint64(bytes.size()) + 1}) {
        FollowingCopy copy(target);
        fill(copy);
        EXPECT_TRUE(copy.Take(quint64(size)).isEmpty());
        EXPECT_EQ(filesIn(dir.path()), QStringList());
    }
    {
        FollowingCopy copy(target);
        fill(copy);
    }
    EXPECT_EQ(filesIn(dir.path()), QStringList());

    FollowingCopy nowhere(dir.filePath(QStringLiteral("no/such/folder/copy")));
    nowhere.Append(bytes.constData(), 10);
    EXPECT_TRUE(nowhere.Take(10).isEmpty());
}

// A flush that fails is told when the flushing ends: the sync after it may not tell it again.
// With less written than one step nothing is flushed and nothing fails.
TEST(SyncBehind, AFailedFlushIsToldAtTheEnd)
{
    SyncBehind failing(QStringLiteral("/dev/null"), 1);
    failing.Written(1);
    EXPECT_EQ(failing.Finish(), ESPIPE);
    EXPECT_EQ(failing.Finish(), ESPIPE);

    SyncBehind idle(QStringLiteral("/dev/null"), 1024);
    idle.Written(1023);
    EXPECT_EQ(idle.Finish(), 0);
}

// The file goes to the disk behind its writer without a data sync of its own: the one data
// sync of the file is its writer's, at the end.
TEST(SyncBehind, FlushesWithoutADataSync)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("written"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    const QByteArray block(64 * 1024, 'x');
    const SyncRecord record;
    {
        SyncBehind flushing(path, block.size());
        for (qint64 written = block.size(); written <= 8 * block.size(); written += block.size()) {
            ASSERT_EQ(file.write(block), block.size());
            ASSERT_TRUE(file.flush());
            flushing.Written(quint64(written));
        }
        EXPECT_EQ(flushing.Finish(), 0);
    }
    EXPECT_TRUE(record.Names().empty());
}
