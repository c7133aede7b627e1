// Windows of the program on a desktop with a window manager: which one is on top and which
// takes the clicks and keys, as a clerk sees it.
#include "ProgramSteps.h"
#include "ProgramTest.h"
#include "app/mainwindow/TformRecoveryProject.h"
#include "app/mainwindow/TformTips.h"
#include "core/CenterController.h"
#include "core/RecoveryEntry.h"
#include "core/Settings.h"
#include "platform/settings/RegistryStore.h"
#include "support/ButtonTexts.h"
#include "support/DesktopPrompt.h"
#include "support/RealDesktop.h"
#include "support/VisibleTexts.h"
#include "support/XvfbRun.h"

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <gtest/gtest.h>

namespace {

// What a run that ended without closing a project leaves: its working copy (here a copy of
// source) and its recovery entry.
void leaveBackup(const QString& key, const QString& projectName, const QString& fileName,
                 const QString& source)
{
    const QString copy = QFileInfo(source).dir().filePath(QStringLiteral("~%1.kpt").arg(key));
    ASSERT_TRUE(QFile::copy(source, copy));
    std::vector<std::pair<QString, RegistryStore::Value>> values = {
        {QStringLiteral("ProjectName"), projectName}};
    if (!fileName.isEmpty())
        values.emplace_back(QStringLiteral("FileName"), fileName);
    values.emplace_back(QStringLiteral("TempFileName"), copy);
    ASSERT_TRUE(RegistryStore().writeKey(RecoveryEntry::KeyPath(key), values));
}

// Waits in an event loop that sleeps between events, as the program's own loop does when it
// waits for the clerk (a poll with processEvents never does), as long as the run allows.
bool waitIdleFor(const std::function<bool()>& condition)
{
    const int ms = XvfbRun::timeLeft();
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (condition())
            loop.quit();
    });
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    poll.start(50);
    loop.exec();
    return condition();
}

// Each test starts the program itself once it runs on its desktop.
class DesktopWindows : public ProgramTest
{
protected:
    void SetUp() override {}

    // Removed after the program has closed.
    QTemporaryDir dir;
};

TEST_F(DesktopWindows, TheStartTipIsOnTopAndGivesWayToAModalDialog)
{
    TOLVANE_ON_REAL_DESKTOP(QSize(1280, 900));
    install();
    Settings().write(SettingKeys::ViewTipAtStart, true);
    start();
    ASSERT_TRUE(RealDesktop::waitExposed(program->main.get()));
    QPointer<TformTips> tip;
    ASSERT_TRUE(RealDesktop::waitFor([&] {
        tip = program->main->findChild<TformTips*>();
        return tip && tip->isVisible();
    }));
    // Seen at start, over the main window.
    ASSERT_TRUE(RealDesktop::waitFor(
        [&] { return QApplication::topLevelAt(tip->frameGeometry().center()) == tip; }));

    // 新建工程: the wizard comes uncovered and takes the keys.
    DesktopPrompt prompt;
    prompt.onDialog([&tip](QDialog& wizard) {
        EXPECT_TRUE(!tip || !tip->isVisible());
        EXPECT_EQ(QApplication::topLevelAt(wizard.frameGeometry().center()), &wizard);
        RealDesktop::key(QStringLiteral("Escape"));
    });
    program->main->FileNewAction->trigger();
    EXPECT_EQ(prompt.dialogsShown, 1);
    EXPECT_TRUE(RealDesktop::waitFor([&] { return !tip; }));
}

TEST_F(DesktopWindows, TheRecoveryWindowGivesWayToTheQuestionsOfOpeningAProject)
{
    TOLVANE_ON_REAL_DESKTOP(QSize(1280, 900));
    install();
    const QString file = dir.filePath(QStringLiteral("三号楼.kpj"));
    {
        start();
        ASSERT_TRUE(newProject(*program->content, tj));
        ScriptedPrompt prompt;
        prompt.answerFile(file);
        ASSERT_EQ(program->content->ActiveProject()->Save(false), 1);
        ASSERT_EQ(program->content->ActiveProject()->Close(), 1);
    }
    stop();
    // Backups of this project and of a new one that was never saved.
    leaveBackup(QStringLiteral("AAAAAAAA"), file, file, file);
    leaveBackup(QStringLiteral("BBBBBBBB"), QStringLiteral("四号楼"), QString(), file);

    start();
    ASSERT_TRUE(RealDesktop::waitExposed(program->main.get()));
    QPointer<TformRecoveryProject> recovery;
    ASSERT_TRUE(RealDesktop::waitFor([&] {
        recovery = program->main->findChild<TformRecoveryProject*>();
        return recovery && recovery->isVisible() &&
               QApplication::topLevelAt(recovery->frameGeometry().center()) == recovery;
    }));
    ASSERT_EQ(recovery->strgridProjects->rowCount(), 2);

    // 打开工程 of the main window, as the clerk clicks it beside the recovery window.
    QWidget* open = program->main->tlbProjectAction->widgetForAction(program->main->FileOpenAction);
    ASSERT_NE(open, nullptr);
    const QPoint openAt = open->mapToGlobal(open->rect().center());
    ASSERT_EQ(QApplication::topLevelAt(openAt), program->main.get());
    const auto uncovered = [&recovery](QDialog& dialog) {
        EXPECT_TRUE(!recovery || !recovery->isVisible() || RealDesktop::above(&dialog, recovery))
            << dialog.windowTitle().toStdString() << " lies beneath the recovery window";
        EXPECT_EQ(QApplication::topLevelAt(dialog.frameGeometry().center()), &dialog);
    };
    DesktopPrompt prompt;
    prompt.onOpenFile(file);
    prompt.onDialog([&](QDialog& question) {
        uncovered(question);
        RealDesktop::click(DesktopPrompt::button(question, ButtonText::no));
    });
    prompt.onDialog([&](QDialog& warning) {
        EXPECT_TRUE(
            visibleTexts(warning).join(QString()).contains(QStringLiteral("丢弃后它将不能恢复。")));
        uncovered(warning);
        RealDesktop::click(DesktopPrompt::button(warning, ButtonText::yes));
    });
    RealDesktop::click(openAt);
    ASSERT_TRUE(
        RealDesktop::waitFor([&] { return program->main->controller->ProjectCount() == 1; }));
    EXPECT_EQ(prompt.dialogsShown, 2);

    // Back over the main window, with the backup that is left.
    ASSERT_TRUE(waitIdleFor([&] { return recovery && recovery->isVisible(); }));
    ASSERT_EQ(recovery->strgridProjects->rowCount(), 1);
    EXPECT_EQ(recovery->strgridProjects->item(0, 0)->text(), QStringLiteral("四号楼"));
    EXPECT_TRUE(
        RealDesktop::waitFor([&] { return RealDesktop::above(recovery, program->main.get()); }));
}

} // namespace
