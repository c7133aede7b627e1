#include "AutoSaveFixture.h"

#include "PromptAnswers.h"

namespace {

class AutoSaveTest : public AutoSaveFixture
{
protected:
    static QByteArray entry(const QString& archive, const QString& name)
    {
        const auto all = entries(archive);
        const auto found = all.find(name.toStdString());
        return found == all.end() ? QByteArray() : QByteArray::fromStdString(found->second);
    }

    // The keys of the project table inside an archive, unpacked into the folder into.
    static QList<double> archivedKeys(const QString& archive, const QString& tableName,
                                      const QString& into)
    {
        QList<double> keys;
        if (!WriteAll(into + QLatin1Char('/') + tableName, entry(archive, tableName)))
            return keys;
        Table table(into, tableName);
        table.Open();
        for (table.First(); !table.Eof(); table.Next())
            keys << table.FieldByName(QStringLiteral("Pt")).AsFloat();
        return keys;
    }
};

TEST_F(AutoSaveTest, CloseWaitsForTheAutoSaveAndClosesCleanly)
{
    ProjectFile* project = generatedProject(20, 4096);
    ASSERT_NE(project, nullptr);
    main->EnableProjectActions(true);
    const QString copy = project->GetWorkingCopy();
    const QString workDir = project->GetWorkDir();
    const QString key = project->GetRecoveryKey();
    ASSERT_EQ(project->StartAutoSave(), 1);
    ASSERT_TRUE(project->IsAutoSaving());
    QList<bool> busy;
    QObject::connect(main->controller.get(), &CenterController::WaitingForAutoSave, main.get(),
                     [&](bool) { busy << main->IsBusy(); });
    ScriptedPrompt prompt;
    prompt.pressButton(QStringLiteral("否(&N)")); // 文件还没有保存,是否保存?
    main->FileCloseAction->trigger();
    // It waited with the busy indicator, then closed with nothing left behind: the writer
    // ended before the working copy was removed.
    EXPECT_EQ(busy, (QList<bool>{true, false}));
    EXPECT_EQ(main->controller->ProjectCount(), 0);
    EXPECT_FALSE(QFileInfo::exists(copy));
    EXPECT_FALSE(QFileInfo::exists(workDir));
    EXPECT_FALSE(recoveryEntryExists(key));
    EXPECT_TRUE(leftovers().isEmpty());
    EXPECT_TRUE(QDir(QFileInfo(copy).path())
                    .entryList({QStringLiteral(".tolvane-*")}, QDir::AllEntries | QDir::Hidden)
                    .isEmpty());
}

TEST_F(AutoSaveTest, WorksheetSavedDuringAnAutoSaveIsInTheNextWorkingCopy)
{
    ProjectFile* project = generatedProject(5, 1024);
    ASSERT_NE(project, nullptr);
    auto* window = static_cast<FakeWorksheet*>(project->OpenDocument(2, nullptr, 0));
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(project->StartAutoSave(), 1);
    ASSERT_TRUE(project->IsAutoSaving());
    window->content = "saved meanwhile";
    window->modified = true;
    ASSERT_EQ(window->SaveDocument(false), 1);
    ASSERT_TRUE(waitForAutoSaves());
    EXPECT_EQ(entry(project->GetWorkingCopy(), QStringLiteral("W2.cll")), "saved meanwhile");
    EXPECT_TRUE(leftovers().isEmpty());
}

// The working copy takes the table as last committed: a transaction still open on another
// cursor is not half in it, and is in the next one once committed.
TEST_F(AutoSaveTest, AutoSaveTakesTheCommittedTable)
{
    ProjectFile* project = generatedProject(3, 1024);
    ASSERT_NE(project, nullptr);
    Table other(project->GetWorkDir(), project->GetTableName());
    other.Open();
    auto transaction = std::make_unique<TableTransaction>(other);
    other.Append();
    other.FieldByName(QStringLiteral("Pt")).SetFloat(99);
    other.Post();

    ASSERT_EQ(project->StartAutoSave(), 1);
    ASSERT_TRUE(waitForAutoSaves());
    EXPECT_FALSE(project->LastSaveFailed());
    const QString copy = project->GetWorkingCopy();
    QTemporaryDir unpacked;
    EXPECT_EQ(archivedKeys(copy, project->GetTableName(), unpacked.path()),
              (QList<double>{1, 2, 3}));

    transaction->Commit();
    transaction.reset();
    ASSERT_EQ(project->StartAutoSave(), 1);
    ASSERT_TRUE(waitForAutoSaves());
    QTemporaryDir again;
    EXPECT_EQ(archivedKeys(copy, project->GetTableName(), again.path()),
              (QList<double>{1, 2, 3, 99}));
}

TEST_F(AutoSaveTest, FailingAutoSaveIsReportedAndLosesNothing)
{
    ProjectFile* project = generatedProject(4, 1024);
    ASSERT_NE(project, nullptr);
    const QString copy = project->GetWorkingCopy();
    // A folder where the working copy was: nothing can replace it, not even as root.
    ASSERT_TRUE(QFile::remove(copy));
    ASSERT_TRUE(QDir().mkdir(copy));
    {
        ScriptedPrompt prompt;
        QString text;
        answerMessage(prompt, text);
        main->controller->OnAutoSaveTimer();
        ASSERT_TRUE(waitForAutoSaves());
        EXPECT_EQ(text, QStringLiteral("保存工程失败，原文件没有改变。"));
    }
    EXPECT_TRUE(project->LastSaveFailed());
    EXPECT_TRUE(project->IsModified());
    EXPECT_TRUE(QFileInfo(copy).isDir());
    EXPECT_TRUE(QDir(QFileInfo(copy).path())
                    .entryList({QStringLiteral(".tolvane-*")}, QDir::AllEntries | QDir::Hidden)
                    .isEmpty());
    EXPECT_TRUE(leftovers().isEmpty());

    // Once the target can be written again, the next auto-save has every worksheet.
    ASSERT_TRUE(QDir().rmdir(copy));
    main->controller->OnAutoSaveTimer();
    ASSERT_TRUE(waitForAutoSaves());
    EXPECT_FALSE(project->LastSaveFailed());
    const auto saved = entries(copy);
    for (int k = 1; k <= 4; ++k)
        EXPECT_EQ(saved.count(QStringLiteral("W%1.cll").arg(k).toStdString()), 1u) << k;
    EXPECT_EQ(saved.count(project->GetTableName().toStdString()), 1u);
}

} // namespace
