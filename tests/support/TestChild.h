#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Starts this test program again as a child process that runs only the test `test`, with
// `extra` added to this environment and its standard output on /dev/null. A plain fork and
// exec: ThreadSanitizer loses track of locks after QProcess's spawn. Everything the child
// needs is built before the fork; inChild runs in the child before the exec and may only
// make async-signal-safe calls (closing descriptors). With wrapper (a program and its
// arguments, strace for one), the test program runs under it. Returns the child's pid, -1 on
// failure.
inline pid_t StartTestChild(const QString& test, const QProcessEnvironment& extra,
                            const std::function<void()>& inChild = {},
                            const QStringList& wrapper = {})
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(extra);
    std::vector<QByteArray> strings;
    for (const QString& entry : env.toStringList())
        strings.push_back(entry.toLocal8Bit());
    std::vector<char*> envp;
    for (QByteArray& entry : strings)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    QByteArray program = QFile::encodeName(QCoreApplication::applicationFilePath());
    QByteArray filter = "--gtest_filter=" + test.toLocal8Bit();
    std::vector<QByteArray> wrapperArgs;
    for (const QString& arg : wrapper)
        wrapperArgs.push_back(arg.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& arg : wrapperArgs)
        argv.push_back(arg.data());
    argv.insert(argv.end(), {program.data(), filter.data(), nullptr});
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (inChild)
            inChild();
        if (null >= 0)
            ::dup2(null, STDOUT_FILENO);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    if (null >= 0)
        ::close(null);
    return pid;
}

// Waits for the child `pid`; whether it ended by a signal (a kill or a crash).
inline bool TestChildKilled(pid_t pid)
{
    int status = 0;
    pid_t ended = -1;
    do
        ended = ::waitpid(pid, &status, 0);
    while (ended < 0 && errno == EINTR);
    return ended == pid && WIFSIGNALED(status);
}
