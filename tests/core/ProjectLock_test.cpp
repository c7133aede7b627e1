// The project lock between processes: who holds it, when a holder counts as gone, and
// processes that race to take over one stale lock.
#include "core/ProjectLock.h"
#include "platform/paths/FileReplace.h"
#include "support/TestChild.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

const char lockChildVariable[] = "TOLVANE_LOCK_RACE_CHILD";
const char holdChildVariable[] = "TOLVANE_LOCK_HOLD_CHILD";

bool writeLock(const QString& project, const QString& owner)
{
    QFile file(ProjectLock::LockFileName(project));
    const QByteArray text = QStringLiteral("user=wang\nhost=h\npid=%1\nowner=%2\n")
                                .arg(owner.section(QLatin1Char('.'), 0, 0), owner)
                                .toUtf8();
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

// Our own tag with another process part or another place part.
QString tagWith(const QString& process, const QString& place = QString())
{
    const QString own = FileReplace::OwnerTag();
    return process + QLatin1Char('@') +
           (place.isEmpty() ? own.section(QLatin1Char('@'), 1) : place);
}

QString deadProcess()
{
    const pid_t pid = ::fork();
    if (pid == 0)
        ::_exit(0);
    EXPECT_EQ(::waitpid(pid, nullptr, 0), pid);
    return QString::number(pid);
}

// Run in a child before its exec: the process that execs becomes the first of a pid
// namespace of its own with its own /proc, as in a container, and with a host name of its
// own when asked; the process in between passes on its exit status. Exit status 126: the
// machine allows no such namespace. Async-signal-safe calls only.
void enterContainer(bool ownHostName)
{
    if (::unshare(CLONE_NEWPID | CLONE_NEWNS | (ownHostName ? CLONE_NEWUTS : 0)) != 0)
        ::_exit(126);
    const pid_t inner = ::fork();
    if (inner < 0)
        ::_exit(126);
    if (inner > 0) {
        int status = 0;
        while (::waitpid(inner, &status, 0) < 0 && errno == EINTR) {
        }
        ::_exit(WIFEXITED(status) ? WEXITSTATUS(status) : 125);
    }
    static const char name[] = "container2";
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("proc", "/proc", "proc", MS_NOSUID | MS_NODEV | MS_NOEXEC, nullptr) != 0 ||
        (ownHostName && ::sethostname(name, sizeof name - 1) != 0))
        ::_exit(126);
}

class ProjectLockTest : public ::testing::Test
{
protected:
    QString project() const { return dir.filePath(QStringLiteral("site.kpj")); }
    QTemporaryDir dir;
};

// Who may still run: a process of another computer always may, even under our host
// name; a process number taken again by a later process, or one of an earlier boot,
// names a process that has ended.
TEST_F(ProjectLockTest, HolderIdentityTellsLiveLocksFromStaleOnes)
{
    const QString place = FileReplace::OwnerTag().section(QLatin1Char('@'), 1);
    const QString host = place.section(QLatin1Char('+'), 0, 0);
    const QString machine = place.section(QLatin1Char('+'), 1, 1);
    const QString boot = place.section(QLatin1Char('+'), 2, 2);
    ASSERT_FALSE(machine.isEmpty()) << "this machine has no machine id";
    const QString live = QStringLiteral("1.%1").arg(FileReplace::ProcessStart(1));
    const QString dead = deadProcess();
    const QString reused = QStringLiteral("1.%1").arg(FileReplace::ProcessStart(1) + 1);
    struct Case
    {
        const char* what;
        QString owner;
        ProjectLock::Result expected;
        bool elsewhere;
    };
    const Case cases[] = {
        {"another computer with our host name",
         tagWith(dead + QStringLiteral(".5"), host + QStringLiteral("+0123456789ab+") + boot),
         ProjectLock::Result::Busy, true},
        {"a live process", tagWith(live), ProjectLock::Result::Busy, false},
        // Containers of this computer: its machine and boot, their own names and numbers.
        {"another host name on this machine",
         tagWith(dead + QStringLiteral(".5"), QStringLiteral("box2+") + machine + QLatin1Char('+') +
                                                  boot + QStringLiteral("+4026532001")),
         ProjectLock::Result::Busy, true},
        {"another pid namespace under our host name",
         tagWith(dead + QStringLiteral(".5"), host + QLatin1Char('+') + machine + QLatin1Char('+') +
                                                  boot + QStringLiteral("+1")),
         ProjectLock::Result::Busy, true},
        {"a process number used again", tagWith(reused), ProjectLock::Result::Taken, false},
        {"an earlier boot",
         tagWith(QStringLiteral("1.%1").arg(FileReplace::ProcessStart(1)),
                 host + QLatin1Char('+') + machine + QStringLiteral("+00000000")),
         ProjectLock::Result::Taken, false},
        {"a process that ended", tagWith(dead + QStringLiteral(".7")), ProjectLock::Result::Taken,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(writeLock(project(), c.owner));
        ProjectLock lock;
        ProjectLock::Holder holder;
        EXPECT_EQ(lock.Acquire(project(), holder), c.expected);
        EXPECT_EQ(lock.StillHeld(), c.expected == ProjectLock::Result::Taken);
        if (c.expected == ProjectLock::Result::Busy) {
            EXPECT_EQ(holder.elsewhere, c.elsewhere);
            EXPECT_TRUE(holder.since.isValid());
            ProjectLock::Holder again;
            EXPECT_TRUE(ProjectLock::HeldByOther(project(), again));
        }
        lock.Release();
        QFile::remove(ProjectLock::LockFileName(project()));
    }
}

// A lock taken over by someone else is not removed by its former holder.
TEST_F(ProjectLockTest, TakeOverReplacesOnlyTheLockThatWasRead)
{
    ProjectLock mine;
    ProjectLock::Holder holder;
    ASSERT_EQ(mine.Acquire(project(), holder), ProjectLock::Result::Taken);
    QFile file(ProjectLock::LockFileName(project()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    holder.text = file.readAll();
    file.close();

    ProjectLock theirs;
    ProjectLock::Holder stale = holder;
    stale.text += "changed since";
    EXPECT_EQ(theirs.TakeOver(project(), stale), ProjectLock::Result::Busy);
    EXPECT_TRUE(mine.StillHeld());
    EXPECT_EQ(theirs.TakeOver(project(), holder), ProjectLock::Result::Taken);
    EXPECT_FALSE(mine.StillHeld());
    mine.Release();
    EXPECT_TRUE(theirs.StillHeld());
}

// Where the folder takes no links, a claim is made empty and then written: a kill in
// between leaves one that names no one. Its maker may still be writing it at first; once
// it had the time, the claim goes, both when the project is opened and at the clean-up of
// ended runs, and the stale lock is taken over.
TEST_F(ProjectLockTest, AnEmptyClaimGoesOnceItsMakerHadTheTimeToWriteIt)
{
    const QString lockFile = ProjectLock::LockFileName(project());
    for (const bool opening : {true, false}) {
        SCOPED_TRACE(opening ? "opening" : "the clean-up of ended runs");
        ASSERT_TRUE(writeLock(project(), tagWith(deadProcess())));
        QFile lock(lockFile);
        ASSERT_TRUE(lock.open(QIODevice::ReadOnly));
        const QString claim = FileReplace::ClaimName(lockFile, lock.readAll());
        lock.close();
        QFile made(claim);
        ASSERT_TRUE(made.open(QIODevice::WriteOnly));
        made.close();
        // Opening takes the stale lock over; the clean-up removes the claim.
        const auto claimGoes = [&] {
            if (!opening)
                return FileReplace::RemoveDeadTemporaries(dir.path()) == 1;
            ProjectLock taker;
            ProjectLock::Holder holder;
            return taker.Acquire(project(), holder) == ProjectLock::Result::Taken &&
                   taker.StillHeld();
        };
        EXPECT_FALSE(claimGoes()) << "a claim made just now may still be written";
        EXPECT_TRUE(QFileInfo::exists(claim));

        const struct timespec minuteAgo[2] = {{::time(nullptr) - 60, 0}, {::time(nullptr) - 60, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(claim).constData(), minuteAgo, 0), 0);
        EXPECT_TRUE(claimGoes());
        EXPECT_FALSE(QFileInfo::exists(claim));
        QFile::remove(lockFile);
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

// Not a test of its own: the holder the container test starts. It takes the lock, tells the
// parent whether it got it and holds it until told to end.
TEST_F(ProjectLockTest, ChildHoldsTheLock)
{
    const QString target = qEnvironmentVariable(holdChildVariable);
    if (target.isEmpty())
        GTEST_SKIP() << "run by LiveHolderInAnotherContainerIsNotTakenForDead";
    ProjectLock lock;
    ProjectLock::Holder holder;
    const char got = lock.Acquire(target, holder) == ProjectLock::Result::Taken ? 'T' : 'B';
    ASSERT_EQ(::write(qEnvironmentVariableIntValue("LOCK_RESULT_FD"), &got, 1), 1);
    char byte = 0;
    while (::read(qEnvironmentVariableIntValue("LOCK_RELEASE_FD"), &byte, 1) < 0 &&
           errno == EINTR) {
    }
}

// A program in another container of this computer shares its machine and boot ids; its
// process number means nothing here. Its live lock is asked about, as one of another
// computer, and never taken over in silence.
TEST_F(ProjectLockTest, LiveHolderInAnotherContainerIsNotTakenForDead)
{
    if (!qEnvironmentVariableIsEmpty(holdChildVariable))
        GTEST_SKIP();
    for (const bool ownHostName : {true, false}) {
        SCOPED_TRACE(ownHostName ? "another host name" : "our host name");
        int result[2], release[2];
        ASSERT_EQ(::pipe(result), 0);
        ASSERT_EQ(::pipe(release), 0);
        QProcessEnvironment env;
        env.insert(QString::fromLatin1(holdChildVariable), project());
        env.insert(QStringLiteral("LOCK_RESULT_FD"), QString::number(result[1]));
        env.insert(QStringLiteral("LOCK_RELEASE_FD"), QString::number(release[0]));
        const pid_t child =
            StartTestChild(QStringLiteral("ProjectLockTest.ChildHoldsTheLock"), env, [&] {
                ::close(result[0]);
                ::close(release[1]);
                enterContainer(ownHostName);
            });
        ASSERT_GT(child, 0);
        ::close(result[1]);
        ::close(release[0]);
        char got = 0;
        const bool answered = ::read(result[0], &got, 1) == 1;
        ProjectLock::Result mine = ProjectLock::Result::FolderReadOnly;
        ProjectLock::Holder holder;
        ProjectLock lock;
        if (answered)
            mine = lock.Acquire(project(), holder);
        ::close(release[1]);
        ::close(result[0]);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        if (!answered && WIFEXITED(status) && WEXITSTATUS(status) == 126)
            GTEST_SKIP() << "this machine allows no pid namespace of our own";
        ASSERT_TRUE(answered);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        ASSERT_EQ(got, 'T');
        EXPECT_EQ(mine, ProjectLock::Result::Busy);
        EXPECT_TRUE(holder.elsewhere);
        EXPECT_FALSE(lock.Held());
        EXPECT_EQ(holder.pid, 1);
        // The holder's lock went with it.
        EXPECT_FALSE(QFileInfo::exists(ProjectLock::LockFileName(project())));
    }
}

// Not a test of its own: one of the processes the race test starts. It stops right after
// reading the stale lock until every racer has read it, then takes it over, tells the
// parent whether it got it and holds it until told to end.
TEST_F(ProjectLockTest, ChildRacesForTheLock)
{
    const QString target = qEnvironmentVariable(lockChildVariable);
    if (target.isEmpty())
        GTEST_SKIP() << "run by OneOfManyRacersTakesAStaleLock";
    const int ready = qEnvironmentVariableIntValue("LOCK_READY_FD");
    const int go = qEnvironmentVariableIntValue("LOCK_GO_FD");
    const int result = qEnvironmentVariableIntValue("LOCK_RESULT_FD");
    const int release = qEnvironmentVariableIntValue("LOCK_RELEASE_FD");
    bool first = true;
    ProjectLock::SetTakeOverHook([&] {
        if (!first)
            return;
        first = false;
        char byte = 'r';
        ASSERT_EQ(::write(ready, &byte, 1), 1);
        // Blocks until the parent closes its end.
        while (::read(go, &byte, 1) < 0 && errno == EINTR) {
        }
    });
    ProjectLock lock;
    ProjectLock::Holder holder;
    const char got = lock.Acquire(target, holder) == ProjectLock::Result::Taken ? 'T' : 'B';
    ASSERT_EQ(::write(result, &got, 1), 1);
    char byte = 0;
    while (::read(release, &byte, 1) < 0 && errno == EINTR) {
    }
}

TEST_F(ProjectLockTest, OneOfManyRacersTakesAStaleLock)
{
    if (!qEnvironmentVariableIsEmpty(lockChildVariable))
        GTEST_SKIP();
    constexpr int racers = 4;
    constexpr int rounds = 3;
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        ASSERT_TRUE(writeLock(project(), tagWith(deadProcess())));
        int ready[2], go[2], result[2], release[2];
        ASSERT_EQ(::pipe(ready), 0);
        ASSERT_EQ(::pipe(go), 0);
        ASSERT_EQ(::pipe(result), 0);
        ASSERT_EQ(::pipe(release), 0);
        QProcessEnvironment env;
        env.insert(QString::fromLatin1(lockChildVariable), project());
        env.insert(QStringLiteral("LOCK_READY_FD"), QString::number(ready[1]));
        env.insert(QStringLiteral("LOCK_GO_FD"), QString::number(go[0]));
        env.insert(QStringLiteral("LOCK_RESULT_FD"), QString::number(result[1]));
        env.insert(QStringLiteral("LOCK_RELEASE_FD"), QString::number(release[0]));
        std::vector<pid_t> children;
        for (int i = 0; i < racers; ++i) {
            // The child keeps only its own ends, so closing ours is seen by every child.
            const pid_t pid =
                StartTestChild(QStringLiteral("ProjectLockTest.ChildRacesForTheLock"), env, [&] {
                    ::close(ready[0]);
                    ::close(go[1]);
                    ::close(result[0]);
                    ::close(release[1]);
                });
            ASSERT_GT(pid, 0);
            children.push_back(pid);
        }
        for (int fd : {ready[1], go[0], result[1], release[0]})
            ::close(fd);
        // Every racer has read the stale lock before any goes on.
        char byte = 0;
        for (int i = 0; i < racers; ++i)
            ASSERT_EQ(::read(ready[0], &byte, 1), 1);
        ::close(go[1]);
        int taken = 0;
        for (int i = 0; i < racers; ++i) {
            ASSERT_EQ(::read(result[0], &byte, 1), 1);
            taken += byte == 'T';
        }
        ::close(release[1]);
        for (const pid_t child : children) {
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
        ::close(ready[0]);
        ::close(result[0]);
        EXPECT_EQ(taken, 1);
        // The winner's lock went with it; no claim or temporary stays behind.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }
}

} // namespace
