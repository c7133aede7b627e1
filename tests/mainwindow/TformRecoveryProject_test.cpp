/*
 * Tests the recovery window against the entries that projects leave for their working copies. One
 * test runs this same test program as a child that saves a project, auto-saves a newer state into
 * its working copy and kills itself, so its entry survives as it would after a crash. The parent
 * then restores from that entry. Other tests build entries in the current process, or write one
 * directly with RegistryStore, and check refusals, removal, the file shown on each row and the
 * save dialog offered for a project without a file.
 */
#include "core/ProjectFixture.h"

#include "app/mainwindow/TformRecoveryProject.h"
#include "core/RecoveryEntry.h"
#include "core/UserFolders.h"
#include "support/TestChild.h"

#include <QPushButton>
#include <QTableWidget>
#include <csignal>

namespace {

// Its presence marks the child run, and its value is the project file the child saves to.
const char recoveryChildVariable[] = "TOLVANE_RECOVERY_CHILD";

class ProjectRecoveryTest : public ProjectFixture
{
protected:
    // Runs the child below in a process of its own, which dies without closing its project.
    void runKilledChild(const QString& target)
    {
        QProcessEnvironment env;
        env.insert(QString::fromLatin1(recoveryChildVariable), target);
        // The child's temporary folders land in the fixture folder, where the parent later finds
        // the dead run's tolvane-* folder.
        env.insert(QStringLiteral("TMPDIR"), dir.path());
        // The child's test main makes its own folders; it takes over these.
        env.insert(QStringLiteral("RECOVERY_HOME"), qEnvironmentVariable("TOLVANE_HOME"));
        env.insert(QStringLiteral("RECOVERY_CONFIG"), qEnvironmentVariable("XDG_CONFIG_HOME"));
        const pid_t child =
            StartTestChild(QStringLiteral("ProjectRecoveryTest.ChildLeavesProjectOpen"), env);
        ASSERT_GT(child, 0);
        // The child has to end by its own SIGKILL; a normal exit would mean it failed before
        // reaching the kill.
        EXPECT_TRUE(TestChildKilled(child));
    }
};

// Not a test of its own: the process that the recovery test starts and kills.
TEST_F(ProjectRecoveryTest, ChildLeavesProjectOpen)
{
    const QString target = qEnvironmentVariable(recoveryChildVariable);
    // Skipped in an ordinary run, because only runKilledChild sets the variable.
    if (target.isEmpty())
        GTEST_SKIP() << "run by RestoredFromTheWorkingCopyAfterAKill";
    qputenv("TOLVANE_HOME", qgetenv("RECOVERY_HOME"));
    qputenv("XDG_CONFIG_HOME", qgetenv("RECOVERY_CONFIG"));
    ProjectFile* project = createProject(QStringLiteral("崩溃"));
    ASSERT_NE(project, nullptr);
    addRecord(*project, 1, 0, QStringLiteral("表"), QStringLiteral("W1"));
    WriteAll(project->GetWorkDir() + QStringLiteral("W1.cll"), "saved");
    {
        ScriptedPrompt prompt;
        prompt.answerFile(target);
        // A plain save through the answered file dialog writes saved into the target.
        ASSERT_EQ(project->Save(false), 1);
    }
    WriteAll(project->GetWorkDir() + QStringLiteral("W1.cll"), "auto-saved");
    project->SetModified(true);
    // Auto-save of the modified project puts the newer content into the working copy only; the
    // parent later finds that the target still holds saved.
    ASSERT_EQ(project->Save(true), 1);
    // The kill ends the process before any destructor or close runs, so the entry stays behind.
    std::raise(SIGKILL);
}

TEST_F(ProjectRecoveryTest, RestoredFromTheWorkingCopyAfterAKill)
{
    // Skipped in the child process, which has to run only the child test.
    if (!qEnvironmentVariableIsEmpty(recoveryChildVariable))
        GTEST_SKIP();
    const QString target = path(QStringLiteral("crashed.kpj"));
    runKilledChild(target);
    ASSERT_EQ(entries(target).at("W1.cll"), "saved");

    QString openedName;
    TformRecoveryProject window;
    // The window opens a restored project through this callback; here it records the name and
    // opens the project through the fixture.
    window.openProject = [&](const QString& fileName) {
        openedName = fileName;
        return openProject(fileName) != nullptr;
    };
    ASSERT_EQ(window.strgridProjects->rowCount(), 1);
    EXPECT_EQ(window.strgridProjects->item(0, 0)->text(), target);
    EXPECT_NE(window.strgridProjects->item(0, 1)->text(), QStringLiteral("N/A"));
    // The third column holds the entry's key, found in the registry store under openingKey().
    const QString key = window.strgridProjects->item(0, 2)->text();
    RegistryStore registry;
    ASSERT_TRUE(registry.openKey(openingKey() + QLatin1Char('\\') + key, false));
    const QString workingCopy =
        registry.readString(QStringLiteral("TempFileName")).value_or(QString());
    ASSERT_TRUE(QFileInfo::exists(workingCopy));
    // The dead run's own work folder, which its entry holds until the restore settles it.
    const QStringList runFolders =
        QDir(dir.path()).entryList({QStringLiteral("tolvane-*")}, QDir::Dirs | QDir::Hidden);
    ASSERT_EQ(runFolders.size(), 1);
    ASSERT_TRUE(registry.readString(QStringLiteral("WorkDir"))
                    .value_or(QString())
                    .startsWith(dir.filePath(runFolders[0]) + QLatin1Char('/')));

    ScriptedPrompt prompt;
    // Answers yes to the question the restore shows.
    prompt.pressButton(QStringLiteral("是(&Y)"));
    QTest::mouseClick(window.OKBtn, Qt::LeftButton);
    EXPECT_EQ(openedName, target);
    // After the restore the target holds the auto-saved state, and the working copy, the entry,
    // the dead run's folder and the row are all gone. The project is open in the controller with
    // the same content.
    EXPECT_EQ(entries(target).at("W1.cll"), "auto-saved");
    EXPECT_FALSE(QFileInfo::exists(workingCopy));
    EXPECT_FALSE(recoveryEntryExists(key));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(runFolders[0])));
    EXPECT_EQ(window.strgridProjects->rowCount(), 0);
    ASSERT_EQ(main->controller->ProjectCount(), 1);
    EXPECT_EQ(ReadAll(main->controller->GetProject(0)->GetWorkDir() + QStringLiteral("W1.cll")),
              "auto-saved");
}

TEST_F(ProjectRecoveryTest, RefusedWhileTheProjectIsOpenAndRemovedOnRequest)
{
    if (!qEnvironmentVariableIsEmpty(recoveryChildVariable))
        GTEST_SKIP();
    // Entries left by an earlier run: one whose project is open now, one of a new project.
    ProjectFile* open = createProject(QStringLiteral("开着"));
    ASSERT_NE(open, nullptr);
    {
        ScriptedPrompt prompt;
        prompt.answerFile(path(QStringLiteral("open.kpj")));
        ASSERT_EQ(open->Save(false), 1);
    }
    // Has no name and no file, so it is known only by its working copy.
    ProjectFile* unsaved = createProject(QString());
    ASSERT_NE(unsaved, nullptr);
    const QString unsavedCopy = unsaved->GetWorkingCopy();
    TformRecoveryProject window;
    ASSERT_EQ(window.strgridProjects->rowCount(), 2);
    EXPECT_TRUE(window.btnRemoveFromList->isEnabled());

    // Two rows at once: refused.
    window.strgridProjects->selectAll();
    ScriptedPrompt prompt;
    prompt.pressButton(QStringLiteral("确定(&O)"));
    QTest::mouseClick(window.OKBtn, Qt::LeftButton);

    // The open project is not overwritten.
    const QByteArray before = ReadAll(path(QStringLiteral("open.kpj")));
    window.strgridProjects->clearSelection();
    // Row 0 is the open project; restoring it is refused, its file stays byte for byte the same
    // and both rows remain.
    window.strgridProjects->selectRow(0);
    prompt.pressButton(QStringLiteral("确定(&O)"));
    QTest::mouseClick(window.OKBtn, Qt::LeftButton);
    EXPECT_EQ(ReadAll(path(QStringLiteral("open.kpj"))), before);
    EXPECT_EQ(window.strgridProjects->rowCount(), 2);

    // Removing the second entry deletes its working copy and its entry.
    const QString key = window.strgridProjects->item(1, 2)->text();
    window.strgridProjects->clearSelection();
    window.strgridProjects->selectRow(1);
    // Removal asks for confirmation and then shows a message, so the two answers are queued in
    // that order.
    prompt.pressButton(QStringLiteral("是(&Y)"));
    prompt.pressButton(QStringLiteral("确定(&O)"));
    QTest::mouseClick(window.btnRemoveFromList, Qt::LeftButton);
    EXPECT_EQ(window.strgridProjects->rowCount(), 1);
    EXPECT_FALSE(recoveryEntryExists(key));
    EXPECT_FALSE(QFileInfo::exists(unsavedCopy));
}

// Each row shows the file its project is in now: after 工程另存为 the new one, and projects of
// one name by their files; a project never saved by its name.
TEST_F(ProjectRecoveryTest, RowsShowEachProjectsFileAsItIsNow)
{
    if (!qEnvironmentVariableIsEmpty(recoveryChildVariable))
        GTEST_SKIP();
    const QString name = QStringLiteral("同名");
    ScriptedPrompt prompt;
    ProjectFile* saved = createProject(name);
    ASSERT_NE(saved, nullptr);
    prompt.answerFile(path(QStringLiteral("opened.kpj")));
    ASSERT_EQ(saved->Save(false), 1);
    ASSERT_EQ(saved->Close(), 1);
    ProjectFile* first = createProject(name);
    ASSERT_NE(first, nullptr);
    prompt.answerFile(path(QStringLiteral("first.kpj")));
    ASSERT_EQ(first->Save(false), 1);
    prompt.answerFile(path(QStringLiteral("moved.kpj")));
    // Save-as moves first to moved.kpj, so its row must show the new file and not first.kpj.
    main->FileSaveAsActionExecute();
    ASSERT_EQ(first->GetFileName(), path(QStringLiteral("moved.kpj")));
    ASSERT_NE(openProject(path(QStringLiteral("opened.kpj"))), nullptr);
    // A third project of the same name that is never saved; its row shows the name.
    ASSERT_NE(createProject(name), nullptr);

    TformRecoveryProject window;
    QStringList shown;
    for (int row = 0; row < window.strgridProjects->rowCount(); ++row)
        shown << window.strgridProjects->item(row, 0)->text();
    // Row order is not fixed, so both lists are sorted before comparing.
    shown.sort();
    QStringList expected = {path(QStringLiteral("moved.kpj")), path(QStringLiteral("opened.kpj")),
                            name};
    expected.sort();
    EXPECT_EQ(shown, expected);
}

TEST_F(ProjectRecoveryTest, AProjectWithoutAFileIsOfferedInTheProjectFolderUnderItsName)
{
    if (!qEnvironmentVariableIsEmpty(recoveryChildVariable))
        GTEST_SKIP();
    // The name a run recorded: a new project's name, or the file of one saved once and gone.
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("三号楼"), QStringLiteral("三号楼.kpj")},
        {QStringLiteral("1.2标段"), QStringLiteral("1.2标段.kpj")},
        {path(QStringLiteral("gone/五号楼.kpj")), QStringLiteral("五号楼.kpj")},
    };
    // One backup file serves every case; the key is reused and its entry is deleted at the end of
    // each pass.
    const QString copy = path(QStringLiteral("~ABCDEFG.kpt"));
    WriteAll(copy, "backup");
    // 1.2标段 keeps its dot and gains .kpj. The absolute path gives only its file name, which is
    // offered in the project folder rather than in its gone folder.
    for (const auto& [recorded, offered] : cases) {
        const QString key = QStringLiteral("ABCDEFGH");
        std::vector<std::pair<QString, RegistryStore::Value>> values = {
            {QStringLiteral("ProjectName"), recorded}, {QStringLiteral("TempFileName"), copy}};
        // Only an absolute name is also written as FileName, as in the entry of a project saved
        // once.
        if (QFileInfo(recorded).isAbsolute())
            values.emplace_back(QStringLiteral("FileName"), recorded);
        ASSERT_TRUE(RegistryStore().writeKey(RecoveryEntry::KeyPath(key), values));
        TformRecoveryProject window;
        ASSERT_EQ(window.strgridProjects->rowCount(), 1);
        ScriptedPrompt prompt;
        // An empty answer cancels the save dialog.
        prompt.answerFile(QString());
        QTest::mouseClick(window.OKBtn, Qt::LeftButton);
        ASSERT_EQ(prompt.fileRequests.size(), 1);
        const FileRequest& request = prompt.fileRequests.first();
        EXPECT_EQ(request.title, QStringLiteral("备份另存为"));
        EXPECT_EQ(request.directory, UserFolders::projectDialogDir()) << recorded.toStdString();
        EXPECT_FALSE(request.directory.isEmpty());
        EXPECT_EQ(request.fileName, offered);
        // Cancelled: the backup is kept.
        EXPECT_TRUE(recoveryEntryExists(key));
        EXPECT_TRUE(QFileInfo::exists(copy));
        RegistryStore().deleteKey(RecoveryEntry::KeyPath(key));
    }
}

} // namespace
