/*
 * Checks the guard that lets one program instance claim a folder. tryStart claims the folder and
 * serves a local socket under serverName(). A second claimant in the same folder is refused until
 * the first is destroyed, and separate folders get separate names. A lock file whose process is
 * gone does not block, and refuse() shows the running message and returns -1.
 */
#include "app/mainwindow/SingleInstance.h"
#include "core/PromptAnswers.h"

#include <QLocalSocket>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(SingleInstance, SecondStartIsRefusedUntilTheFirstEnds)
{
    QTemporaryDir folder;
    {
        SingleInstance first(folder.path());
        ASSERT_TRUE(first.tryStart());
        EXPECT_TRUE(first.isRunningInstance());
        QLocalSocket socket;
        socket.connectToServer(first.serverName());
        // Connecting proves that the first instance really listens under the name it reports, not
        // only that tryStart returned true.
        EXPECT_TRUE(socket.waitForConnected(1000));

        SingleInstance second(folder.path());
        EXPECT_FALSE(second.tryStart());
        EXPECT_FALSE(second.isRunningInstance());
    }
    // Leaving the inner scope destroyed both first and second, so a new instance may claim the
    // same folder again.
    SingleInstance later(folder.path());
    EXPECT_TRUE(later.tryStart());
}

TEST(SingleInstance, OtherFoldersDoNotMeet)
{
    QTemporaryDir a;
    QTemporaryDir b;
    SingleInstance first(a.path());
    SingleInstance other(b.path());
    EXPECT_TRUE(first.tryStart());
    EXPECT_TRUE(other.tryStart());
    EXPECT_NE(first.serverName(), other.serverName());
}

TEST(SingleInstance, StaleLockOfAGoneProcessDoesNotBlock)
{
    QTemporaryDir folder;
    // A lock written by a process that no longer exists.
    QFile lock(folder.filePath(QStringLiteral("TolvaneHook.lock")));
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    // The first line holds a process id expected not to exist, and the last line holds this
    // machine's own host name.
    lock.write("999999999\ntolvane\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    lock.close();
    SingleInstance instance(folder.path());
    EXPECT_TRUE(instance.tryStart());
}

TEST(SingleInstance, RefusalSaysTheProgramRuns)
{
    ScriptedPrompt prompt;
    QString text;
    // answerMessage makes the scripted prompt store the text of the next message box in text.
    answerMessage(prompt, text);
    EXPECT_EQ(SingleInstance::refuse(), -1);
    EXPECT_EQ(text, QStringLiteral("程序已经运行！"));
}

} // namespace
