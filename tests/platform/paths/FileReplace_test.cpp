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
#include <vector>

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

// A work folder of a run that ended goes with its contents; a folder of the same name that
// is not private to this user, that of a run still going, one held by a recovery, a link and
// a look-alike name stay.
TEST(FileReplace, OnlyPrivateWorkFoldersOfEndedRunsAreRemoved)
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ASSERT_EQ(::waitpid(child, nullptr, 0), child);
    const QString own = FileReplace::OwnerTag();
    const QString dead = QString::number(child) + QLatin1Char('@') + own.section(u'@', 1);
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    enum Kind { Private, Open, Link };
    struct Case
    {
        const char* what;
        QString name;
        Kind kind;
        bool removed;
    };
    const std::vector<Case> cases = {
        {"an ended run's", QStringLiteral("tolvane-%1-Ab3dEf").arg(dead), Private, true},
        {"open to others", QStringLiteral("tolvane-%1-Ab3dEg").arg(dead), Open, false},
        {"a running one's", QStringLiteral("tolvane-%1-Ab3dEh").arg(own), Private, false},
        {"held by a recovery", QStringLiteral("tolvane-%1-Ab3dEi").arg(dead), Private, false},
        {"a link", QStringLiteral("tolvane-%1-Ab3dEj").arg(dead), Link, false},
        {"a longer name", QStringLiteral("tolvane-%1-Ab3dEfg").arg(dead), Private, false},
    };
    const QString target = temp.filePath(QStringLiteral("target"));
    ASSERT_TRUE(QDir().mkpath(target));
    ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0700), 0);
    for (const Case& c : cases) {
        const QString at = temp.filePath(c.name);
        if (c.kind == Link) {
            ASSERT_TRUE(QFile::link(target, at)) << c.what;
            continue;
        }
        ASSERT_TRUE(QDir().mkpath(at)) << c.what;
        ASSERT_EQ(::chmod(QFile::encodeName(at).constData(), c.kind == Private ? 0700 : 0755), 0);
        ASSERT_TRUE(writeAll(at + QStringLiteral("/W1.cll"), "sheet")) << c.what;
    }
    const QString held = temp.filePath(cases[3].name) + QStringLiteral("/W1.cll");
    EXPECT_EQ(FileReplace::RemoveDeadWorkFolders(temp.path(), {held}), 1);
    for (const Case& c : cases) {
        const QFileInfo info(temp.filePath(c.name));
        EXPECT_EQ(!info.exists() && !info.isSymLink(), c.removed) << c.what;
    }
    EXPECT_TRUE(QFileInfo(target).isDir());
}
