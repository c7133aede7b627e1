/*
 * Tests closing a project through ProjectFile::Close and through the controller's CloseAll and
 * SaveAll, with each dialog answered in advance by a ScriptedPrompt. The worksheet's question
 * comes before the project's, so answers are queued in that order. openWithWindow builds a saved
 * project with one worksheet window, optionally marking the project modified as well. closeAndLook
 * records the project's paths and keys, calls Close, and then looks at what survived.
 * ExpectLeftOpen requires the project, its work folder, working copy and recovery entry to be
 * either all there or all gone.
 */
#include "ProjectFixture.h"

#include "support/FileSizeLimit.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QRandomGenerator>

namespace {

// What a close leaves behind.
struct Leftovers
{
    // Starts at a value Close is not expected to return, so a result of 0 or 1 in ExpectLeftOpen
    // can only come from Close.
    int result = -9;
    bool projectOpen = false;
    // Counted only while the controller still lists the project; otherwise it stays 0.
    size_t windows = 0;
    bool workDir = false;
    bool workingCopy = false;
    bool recoveryEntry = false;
    QStringList recent;
};

// After a close that stopped (open) or went through: the project with its work folder, working
// copy and recovery entry is all there or all gone.
void ExpectLeftOpen(const Leftovers& after, bool open)
{
    // Close returns 1 when it went through and 0 when it stopped.
    EXPECT_EQ(after.result, open ? 0 : 1);
    EXPECT_EQ(after.projectOpen, open);
    EXPECT_EQ(after.workDir, open);
    EXPECT_EQ(after.workingCopy, open);
    EXPECT_EQ(after.recoveryEntry, open);
}

class ProjectCloseTest : public ProjectFixture
{
protected:
    // A saved project "close.kpj" with one open, modified worksheet window.
    ProjectFile* openWithWindow(bool modifyProject)
    {
        const QString target = path(QStringLiteral("close.kpj"));
        ProjectFile* project = createProject(QStringLiteral("关闭"));
        if (!project)
            return nullptr;
        addRecord(*project, 2, 0, QStringLiteral("表"), QStringLiteral("W2"));
        {
            // The block ends this prompt, so its file answer is used by this Save alone and not by
            // the test's own prompt.
            ScriptedPrompt prompt;
            prompt.answerFile(target);
            // A failed first save gives nullptr, which the tests' ASSERT_NE catches.
            if (project->Save(false) != 1)
                return nullptr;
        }
        // Opens record 2, the "W2" worksheet added above. The window is kept through a QPointer so
        // tests can see whether it was deleted.
        window = static_cast<FakeWorksheet*>(project->OpenDocument(2, nullptr, 0));
        if (!window)
            return nullptr;
        // A modified window makes Close ask about the worksheet before anything else.
        window->modified = true;
        // Marks the project dirty so Close also asks whether to save the project.
        if (modifyProject)
            project->SetModified(true);
        return project;
    }

    Leftovers closeAndLook(ProjectFile* project)
    {
        // Paths and key are read before Close; afterwards the project is queried only while the
        // controller still lists it.
        const QString fileName = project->GetFileName();
        const QString workDir = project->GetWorkDir();
        const QString workingCopy = project->GetWorkingCopy();
        const QString key = project->GetRecoveryKey();
        Leftovers after;
        after.result = project->Close();
        // The hourglass of the close is gone on every way out.
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        // A negative index means the controller no longer holds the project.
        after.projectOpen = main->controller->IndexOfProject(fileName) >= 0;
        after.windows = after.projectOpen ? project->Documents().size() : 0;
        after.workDir = QFileInfo::exists(workDir);
        after.workingCopy = QFileInfo::exists(workingCopy);
        after.recoveryEntry = recoveryEntryExists(key);
        after.recent = recentProjects();
        return after;
    }

    // Becomes null once the window object is deleted; FailedWorksheetSaveKeepsWindowAndProject
    // relies on this.
    QPointer<FakeWorksheet> window;
};

TEST_F(ProjectCloseTest, Unmodified)
{
    ProjectFile* project = openWithWindow(false);
    ASSERT_NE(project, nullptr);
    // With neither the window nor the project modified, Close asks nothing, so the prompt has no
    // answers queued.
    window->modified = false;
    ScriptedPrompt prompt;
    const Leftovers after = closeAndLook(project);
    ExpectLeftOpen(after, false);
    // A completed close puts the file in the recent list, and it is the only entry.
    EXPECT_EQ(after.recent, QStringList{path(QStringLiteral("close.kpj"))});
    EXPECT_EQ(main->controller->DocButtonCount(), 0);
    EXPECT_FALSE(main->FileSaveAction->isEnabled());
}

TEST_F(ProjectCloseTest, YesSavesWorksheetAndProject)
{
    ProjectFile* project = openWithWindow(true);
    ASSERT_NE(project, nullptr);
    // Record 3 exists only in memory, so the project has unsaved content when Yes is pressed.
    addRecord(*project, 3, 0, QStringLiteral("新表"), QStringLiteral("W3"));
    ScriptedPrompt prompt;
    prompt.pressButton(QStringLiteral("是(&Y)")); // the worksheet
    prompt.pressButton(QStringLiteral("是(&Y)")); // the project
    const Leftovers after = closeAndLook(project);
    ExpectLeftOpen(after, false);
    const auto saved = entries(path(QStringLiteral("close.kpj")));
    // The archive holds the fake worksheet's saved content, so the worksheet was saved before the
    // project was written.
    EXPECT_EQ(saved.at("W2.cll"), "sheet 2");
}

TEST_F(ProjectCloseTest, NoKeepsTheFile)
{
    ProjectFile* project = openWithWindow(true);
    ASSERT_NE(project, nullptr);
    const QByteArray before = ReadAll(path(QStringLiteral("close.kpj")));
    ScriptedPrompt prompt;
    // No to the worksheet and No to the project: the close goes through without touching the file.
    prompt.pressButton(QStringLiteral("否(&N)"));
    prompt.pressButton(QStringLiteral("否(&N)"));
    const Leftovers after = closeAndLook(project);
    ExpectLeftOpen(after, false);
    EXPECT_EQ(ReadAll(path(QStringLiteral("close.kpj"))), before);
}

TEST_F(ProjectCloseTest, CancelKeepsEverything)
{
    ProjectFile* project = openWithWindow(true);
    ASSERT_NE(project, nullptr);
    ScriptedPrompt prompt;
    prompt.pressButton(QStringLiteral("否(&N)"));
    // Cancel at the project question undoes the close even though the worksheet was already
    // answered No.
    prompt.pressButton(QStringLiteral("取消(&C)"));
    const Leftovers after = closeAndLook(project);
    ExpectLeftOpen(after, true);
    EXPECT_EQ(after.windows, 1u);
    EXPECT_TRUE(after.recent.isEmpty());
}

TEST_F(ProjectCloseTest, NewProjectWithCancelledSaveDialog)
{
    ProjectFile* project = createProject(QStringLiteral("新"));
    ASSERT_NE(project, nullptr);
    addRecord(*project, 2, 0, QStringLiteral("表"), QStringLiteral("W2"));
    window = static_cast<FakeWorksheet*>(project->OpenDocument(2, nullptr, 0));
    ASSERT_TRUE(window);
    ScriptedPrompt prompt;
    prompt.pressButton(QStringLiteral("是(&Y)"));
    // An empty file name stands for a cancelled save-as dialog, so the unnamed project cannot be
    // saved.
    prompt.answerFile(QString());
    const Leftovers after = closeAndLook(project);
    ExpectLeftOpen(after, true);
    // The windows close only with the project.
    EXPECT_EQ(after.windows, 1u);
    EXPECT_TRUE(after.recent.isEmpty());
    EXPECT_TRUE(project->IsModified());
    EXPECT_FALSE(project->IsNamed());
}

TEST_F(ProjectCloseTest, FailedArchiveWriteStopsTheClose)
{
    ProjectFile* project = openWithWindow(true);
    ASSERT_NE(project, nullptr);
    // Only the project question remains, answered Yes, so the failure comes from the archive
    // write.
    window->modified = false;
    const QString target = path(QStringLiteral("close.kpj"));
    const QByteArray before = ReadAll(target);
    // A large worksheet file meets a file-size limit while the archive is written.
    QByteArray big(300000, '\0');
    // A fixed seed fills 300000 bytes (75000 random 32-bit words), which do not compress below the
    // 200000-byte limit.
    QRandomGenerator random(42);
    random.fillRange(reinterpret_cast<quint32*>(big.data()), big.size() / 4);
    ASSERT_TRUE(WriteAll(project->GetWorkDir() + QStringLiteral("big.cll"), big));
    ScriptedPrompt prompt;
    prompt.pressButton(QStringLiteral("是(&Y)"));
    // One box tells of the failed save; no question for each entry.
    prompt.pressButton(QStringLiteral("确定(&O)"));
    // Set after the big file is written, so only the close's writes meet the limit.
    FileSizeLimit limit(200000);
    const Leftovers after = closeAndLook(project);
    // ASSERT stops here if the close went through, since the later checks assume the project is
    // still open.
    ASSERT_EQ(after.result, 0);
    ExpectLeftOpen(after, true);
    EXPECT_TRUE(project->IsModified());
    EXPECT_TRUE(project->LastSaveFailed());
    EXPECT_EQ(ReadAll(target), before);
    // No temporary file is left beside the project file, only the open project's lock.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{".~lock.close.kpj#", "close.kpj"}));
}

TEST_F(ProjectCloseTest, FailedWorksheetSaveKeepsWindowAndProject)
{
    ProjectFile* project = openWithWindow(true);
    ASSERT_NE(project, nullptr);
    // Makes the fake worksheet's save fail, so Yes cannot complete and the close must stop.
    window->saveResult = 0;
    ScriptedPrompt prompt;
    prompt.pressButton(QStringLiteral("是(&Y)"));
    const Leftovers after = closeAndLook(project);
    ExpectLeftOpen(after, true);
    EXPECT_EQ(after.windows, 1u);
    EXPECT_TRUE(window);
    EXPECT_TRUE(window->modified);
}

TEST_F(ProjectCloseTest, CloseAllStopsAtACancelAndSaveAllGoesPastUnmodified)
{
    ProjectFile* first = createProject(QStringLiteral("一"));
    ASSERT_NE(first, nullptr);
    {
        ScriptedPrompt prompt;
        prompt.answerFile(path(QStringLiteral("one.kpj")));
        ASSERT_EQ(first->Save(false), 1);
    }
    ProjectFile* second = createProject(QStringLiteral("二"));
    ASSERT_NE(second, nullptr);
    const QByteArray copyBefore = ReadAll(second->GetWorkingCopy());
    // Only the second project is modified; the first was just saved.
    second->SetProperty(QStringLiteral("甲"), QStringLiteral("乙"));
    // The first project has nothing to save; the second is still auto-saved.
    EXPECT_EQ(main->controller->SaveAll(true), 1);
    // Waits so the working copy is read after the auto-save has written it.
    second->WaitForAutoSave();
    EXPECT_NE(ReadAll(second->GetWorkingCopy()), copyBefore);

    ScriptedPrompt prompt;
    // One answer is enough: the first project is unmodified and closes without a question, and the
    // second one's Cancel stops CloseAll.
    prompt.pressButton(QStringLiteral("取消(&C)"));
    EXPECT_EQ(main->controller->CloseAll(), 0);
    EXPECT_EQ(main->controller->ProjectCount(), 1);
    EXPECT_EQ(main->controller->GetProject(0), second);
}

TEST_F(ProjectCloseTest, FirstSaveRefusesATargetOpenInAnotherTab)
{
    ProjectFile* first = createProject(QStringLiteral("一"));
    ASSERT_NE(first, nullptr);
    const QString target = path(QStringLiteral("taken.kpj"));
    {
        ScriptedPrompt prompt;
        prompt.answerFile(target);
        ASSERT_EQ(first->Save(false), 1);
    }
    const QByteArray before = ReadAll(target);
    ProjectFile* second = createProject(QStringLiteral("二"));
    ASSERT_NE(second, nullptr);
    ScriptedPrompt prompt;
    // The target is the file the first project holds, and OK dismisses the refusal box; Save
    // returns 0 and the file keeps its bytes.
    prompt.answerFile(target);
    prompt.pressButton(QStringLiteral("确定(&O)"));
    EXPECT_EQ(second->Save(false), 0);
    EXPECT_TRUE(second->IsModified());
    EXPECT_FALSE(second->IsNamed());
    EXPECT_EQ(ReadAll(target), before);
}

} // namespace
