// Recovery through the program's own start: a program with a project open dies, a fresh
// main window offers the project at its first show, and restoring it opens the project in
// the navigator as the clerk last saved it.
#include "DrawingSteps.h"
#include "Program.h"
#include "ProgramSteps.h"
#include "app/mainwindow/TformMain.h"
#include "app/mainwindow/TformRecoveryProject.h"
#include "app/mainwindow/TformTips.h"
#include "core/CenterController.h"
#include "core/ProjectFile.h"
#include "core/Settings.h"
#include "core/TPasswordDlg.h"
#include "navigator/TformContent.h"
#include "navigator/WorksheetReader.h"
#include "platform/settings/RegistryStore.h"
#include "support/ScriptedPrompt.h"
#include "support/TestChild.h"
#include "support/TestEnvironment.h"
#include "worksheet/TformDocument.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDockWidget>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <algorithm>
#include <csignal>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Names of the variables through which the parent test tells the child what to do; each test
// checks them and skips when it is not the half meant for this process.
const char childTarget[] = "TOLVANE_RECOVERY_TARGET";
const char childSheets[] = "TOLVANE_RECOVERY_SHEETS";
const char childPassword[] = "TOLVANE_RECOVERY_PASSWORD";
// A project property whose value shows which save came back: 保存时 is written by the normal save,
// 自动保存时 by the auto-save after it.
const QString builder = QStringLiteral("施工单位");

// Returns Rejected for any dialog that is not a TPasswordDlg, so the password is only typed into
// the password dialog.
int answerPassword(QDialog& dialog, const QString& password)
{
    auto* ask = qobject_cast<TPasswordDlg*>(&dialog);
    if (!ask)
        return QDialog::Rejected;
    ask->Password->setText(password);
    return ScriptedPrompt::click(dialog, QStringLiteral("确定(&O)"));
}

// Not a test of its own: the program that the recovery test starts and kills.
// The child takes over the parent's folders (its test main makes folders of its own).
void useParentFolders()
{
    // Copies the RECOVERY_* values back into the variables the program reads, so the files the
    // child leaves behind land where the parent's program looks for them.
    qputenv("TOLVANE_HOME", qgetenv("RECOVERY_HOME"));
    qputenv("HOME", qgetenv("RECOVERY_USER"));
    qputenv("XDG_CONFIG_HOME", qgetenv("RECOVERY_CONFIG"));
}

QProcessEnvironment parentFolders(const QString& temp)
{
    // The environment starts empty and holds only what is inserted here and by the caller; TMPDIR
    // points at the test's temporary folder.
    QProcessEnvironment env;
    env.insert(QStringLiteral("RECOVERY_HOME"), qEnvironmentVariable("TOLVANE_HOME"));
    env.insert(QStringLiteral("RECOVERY_USER"), qEnvironmentVariable("HOME"));
    env.insert(QStringLiteral("RECOVERY_CONFIG"), qEnvironmentVariable("XDG_CONFIG_HOME"));
    env.insert(QStringLiteral("TMPDIR"), temp);
    return env;
}

TEST(RecoveryAtStart, ChildDiesWithItsProjectOpen)
{
    const QString target = qEnvironmentVariable(childTarget);
    if (target.isEmpty())
        GTEST_SKIP() << "run by RestoredAndOpenedInTheNavigator";
    useParentFolders();
    const QString password = qEnvironmentVariable(childPassword);

    Program program;
    ScriptedPrompt prompt;
    prompt.onDialog([](QDialog& dialog) {
        // One discipline is enough.
        QCheckBox* first = dialog.findChild<QCheckBox*>();
        if (first && !first->isChecked())
            QTest::mouseClick(first, Qt::LeftButton, {}, QPoint(6, first->height() / 2));
        return ScriptedPrompt::click(dialog, QStringLiteral("下一步(&N)"));
    });
    prompt.pressButton(QStringLiteral("确定(&O)"));
    ASSERT_TRUE(program.content->NewProject());
    ProjectFile* project = program.content->ActiveProject();
    ASSERT_NE(project, nullptr);
    // The project is saved once with 保存时, then changed to 自动保存时 and auto-saved with Save(true);
    // SetModified(true) gives the auto-save something to write.
    project->SetProperty(builder, QStringLiteral("保存时"));
    project->SetProjectPassword(password);
    prompt.answerFile(target);
    ASSERT_EQ(project->Save(false), 1);
    project->SetProperty(builder, QStringLiteral("自动保存时"));
    project->SetModified(true);
    ASSERT_EQ(project->Save(true), 1);
    // SIGKILL ends the process with no cleanup, leaving the auto-saved state behind as a crash
    // would.
    std::raise(SIGKILL);
}

class RecoveryAtStartTest : public testing::TestWithParam<QString>
{
};

TEST_P(RecoveryAtStartTest, RestoredAndOpenedInTheNavigator)
{
    // In the child this test has nothing to do; only the child test runs there.
    if (!qEnvironmentVariableIsEmpty(childTarget))
        GTEST_SKIP();
    const QString password = GetParam();
    TestEnvironment::installLibrary();
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("中断.kpj"));

    QProcessEnvironment env = parentFolders(dir.path());
    env.insert(QString::fromLatin1(childTarget), target);
    env.insert(QString::fromLatin1(childPassword), password);
    const pid_t child =
        StartTestChild(QStringLiteral("RecoveryAtStart.ChildDiesWithItsProjectOpen"), env);
    ASSERT_GT(child, 0);
    // The project file must exist afterwards because the child's normal save wrote it before the
    // kill.
    ASSERT_TRUE(TestChildKilled(child));
    ASSERT_TRUE(QFileInfo::exists(target));

    // The tip of the day at start waits until recovery is done.
    Settings().write(SettingKeys::ViewTipAtStart, true);
    const auto visibleTips = [](const Program& program) {
        const QList<TformTips*> tips = program.main->findChildren<TformTips*>();
        return std::count_if(tips.begin(), tips.end(), [](auto* t) { return t->isVisible(); });
    };
    Program program;
    auto* recovery = program.main->findChild<TformRecoveryProject*>();
    ASSERT_NE(recovery, nullptr) << "offered at the first show";
    EXPECT_TRUE(recovery->isVisible());
    EXPECT_EQ(visibleTips(program), 0);
    ASSERT_EQ(recovery->strgridProjects->rowCount(), 1);
    EXPECT_EQ(recovery->strgridProjects->item(0, 0)->text(), target);
    const QTableWidgetItem* time = recovery->strgridProjects->item(0, 1);
    // The time column is at least as wide as its text, and the viewport as wide as both columns
    // together, so neither the time nor the path is cut.
    EXPECT_GE(recovery->strgridProjects->columnWidth(1),
              recovery->strgridProjects->fontMetrics().horizontalAdvance(time->text()))
        << "the time column shows its text whole";
    EXPECT_GE(recovery->strgridProjects->viewport()->width(),
              recovery->strgridProjects->columnWidth(0) +
                  recovery->strgridProjects->columnWidth(1));
    {
        ScriptedPrompt prompt;
        // The question of the stay-on-top window opens over it.
        prompt.onDialog([recovery](QDialog& dialog) {
            EXPECT_EQ(dialog.parentWidget(), recovery);
            EXPECT_TRUE(dialog.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
            return ScriptedPrompt::click(dialog, QStringLiteral("是(&Y)"));
        });
        // The password dialog is only expected when the project was saved with a password.
        if (!password.isEmpty())
            prompt.onDialog([&](QDialog& dialog) { return answerPassword(dialog, password); });
        // As the click of a user makes it: the recovery window is the active one.
        recovery->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(recovery));
        QTest::mouseClick(recovery->OKBtn, Qt::LeftButton);
        // Deletes the closed recovery window, so findChild no longer finds it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_EQ(program.main->findChild<TformRecoveryProject*>(), nullptr);
    EXPECT_EQ(visibleTips(program), 1);
    ProjectFile* project = program.content->ActiveProject();
    ASSERT_NE(project, nullptr);
    // Canonical paths are compared, so a temporary folder reached through a symbolic link still
    // matches.
    EXPECT_EQ(QFileInfo(project->GetFileName()).canonicalFilePath(),
              QFileInfo(target).canonicalFilePath());
    // 自动保存时 proves the restore used the auto-saved state, not the last normal save.
    EXPECT_EQ(project->GetProperty(builder), QStringLiteral("自动保存时"));
    EXPECT_EQ(project->HasProjectPassword(), !password.isEmpty());
    EXPECT_TRUE(program.main->FileCloseAction->isEnabled());
    EXPECT_TRUE(program.main->panelLeft->isVisible());
    ASSERT_EQ(project->Close(), 1);
}

// gtest test names may only hold letters, digits and underscores, so the parameters are named None
// and Set rather than by their text.
INSTANTIATE_TEST_SUITE_P(Password, RecoveryAtStartTest,
                         testing::Values(QString(), QStringLiteral("口令9")),
                         [](const testing::TestParamInfo<QString>& info) {
                             return info.param.isEmpty() ? std::string("None") : std::string("Set");
                         });

const QString typedInTheNewSheet = QStringLiteral("kept 12.5");

// Whether sheet 0 of the worksheet of node holds text in a cell, as its file in the work
// folder is.
bool worksheetHolds(ProjectFile& project, QTreeWidgetItem* node, const QString& text)
{
    CellDocument doc;
    // Returns false for a null node or a file that cannot be read; otherwise it scans every cell
    // of sheet 0 with column first and row second.
    if (!node || !WorksheetReader::OpenFile(project, GetNodeRec(node).Pt, doc))
        return false;
    for (int row = 0; row < doc.GetRows(0); ++row) {
        for (int col = 0; col < doc.GetCols(0); ++col) {
            if (doc.GetCellString(col, row, 0) == text)
                return true;
        }
    }
    return false;
}

// Not a test of its own: the program that WorksheetsComeBackAsTheClerkLastSavedThem starts
// and kills. After 保存工程, the clerk removes the first worksheet for good, adds one from a
// template, types into it and saves it in its window only.
TEST(RecoveryAtStart, ChildDiesWithAWorksheetSavedInItsWindow)
{
    const QString target = qEnvironmentVariable(childSheets);
    if (target.isEmpty())
        GTEST_SKIP() << "run by WorksheetsComeBackAsTheClerkLastSavedThem";
    useParentFolders();
    Program program;
    TformDocument* first = openSavedWorksheet(program, target);
    ASSERT_NE(first, nullptr);
    ProjectFile* project = program.content->ActiveProject();
    {
        // The three answers are queued in the order the dialogs come: into the bin, clear the bin,
        // then the success message.
        ScriptedPrompt prompt;
        answerQuestion(prompt, QStringLiteral("确实要把工作表放入回收站？"),
                       QStringLiteral("是(&Y)"));
        answerQuestion(prompt, QStringLiteral("是否清除本工程中所有已经删除的工作表？"),
                       QStringLiteral("是(&Y)"));
        answerQuestion(prompt, QStringLiteral("成功清除1个已经删除的工作表。"),
                       QStringLiteral("确定(&O)"));
        selectNode(program, first->pt);
        program.content->mnuDeleteDoc->trigger();
        // Pending deletions run after the move to the bin and before the bin is cleared.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        program.content->mnuClearDeletedDoc->trigger();
        EXPECT_EQ(prompt.dialogsShown, 3);
    }
    ASSERT_EQ(worksheetNode(program, excavation), nullptr);
    TformDocument* added = addFromTemplate(program, lotTemplate);
    ASSERT_NE(added, nullptr);
    const QList<QPoint> cells = plainCells(*added, 1);
    ASSERT_EQ(cells.size(), 1);
    type(*added, cells[0].x(), cells[0].y(), typedInTheNewSheet);
    added->docSaveAction->trigger();
    // The window is saved while the project is still modified: the worksheet is saved only in its
    // window, which is the state the recovery must bring back.
    ASSERT_FALSE(added->IsModified());
    ASSERT_TRUE(project->IsModified());
    std::raise(SIGKILL);
}

// A worksheet saved only in its window comes back with its node; one removed for good
// before it does not come back.
TEST(RecoveryAtStart, WorksheetsComeBackAsTheClerkLastSavedThem)
{
    if (!qEnvironmentVariableIsEmpty(childSheets))
        GTEST_SKIP();
    TestEnvironment::installLibrary();
    // Tips are turned off so no tip window appears beside the recovery window.
    Settings().write(SettingKeys::ViewTipAtStart, false);
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("竣工.kpj"));
    QProcessEnvironment env = parentFolders(dir.path());
    env.insert(QString::fromLatin1(childSheets), target);
    const pid_t child = StartTestChild(
        QStringLiteral("RecoveryAtStart.ChildDiesWithAWorksheetSavedInItsWindow"), env);
    ASSERT_GT(child, 0);
    ASSERT_TRUE(TestChildKilled(child));

    Program program;
    auto* recovery = program.main->findChild<TformRecoveryProject*>();
    ASSERT_NE(recovery, nullptr);
    ASSERT_EQ(recovery->strgridProjects->rowCount(), 1);
    {
        ScriptedPrompt prompt;
        answerQuestion(prompt, QStringLiteral("确定需要恢复工程"), QStringLiteral("是(&Y)"));
        // Row 0 is selected before 确定 is clicked, so the restore has a project to act on.
        recovery->strgridProjects->selectRow(0);
        QTest::mouseClick(recovery->OKBtn, Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    ProjectFile* project = program.content->ActiveProject();
    ASSERT_NE(project, nullptr);
    EXPECT_EQ(QFileInfo(project->GetFileName()).canonicalFilePath(),
              QFileInfo(target).canonicalFilePath());
    QTreeWidgetItem* added = worksheetNode(program, lotTemplate);
    ASSERT_NE(added, nullptr) << "the worksheet saved in its window has its node";
    EXPECT_TRUE(worksheetHolds(*project, added, typedInTheNewSheet));
    EXPECT_EQ(worksheetNode(program, excavation), nullptr) << "removed for good";
    // Cleared so that Close does not ask about saving.
    project->SetModified(false);
    ASSERT_EQ(project->Close(), 1);
}

} // namespace
