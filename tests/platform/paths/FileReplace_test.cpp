#include "platform/paths/FileReplace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cerrno>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

// Someone who may write a shared file but may not give a new one its group does not
// replace it: the group's members would lose the file. The file stays as it was.
TEST(FileReplace, CommitRefusesToDropTheGroupOfTheFile)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to give a file a group this user is not in";
    QTemporaryDir dir;
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0777), 0);
    const QString target = dir.filePath(QStringLiteral("shared.kpj"));
    ASSERT_TRUE(writeAll(target, "old"));
    ASSERT_EQ(::chown(QFile::encodeName(target).constData(), 0, 0), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0666), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(2);
        if (FileReplace::MayKeepGroup(target))
            ::_exit(3);
        const QString temp = FileReplace::TempBeside(target);
        if (temp.isEmpty() || !writeAll(temp, "new"))
            ::_exit(4);
        const bool committed = FileReplace::Commit(temp, target);
        ::_exit(!committed && errno == EPERM && !QFileInfo::exists(temp) ? 0 : 5);
    }
    ASSERT_GT(pid, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(readAll(target), "old");
}
