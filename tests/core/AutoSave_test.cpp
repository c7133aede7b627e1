#include "AutoSaveFixture.h"

#include "PromptAnswers.h"

#include "core/ProjectSaveJob.h"

#include <QPlainTextEdit>
#include <future>
#include <sys/stat.h>
#include <time.h>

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

    // Until the clock the file system stamps changes with has passed the last change of
    // path: a change from now on gives it another change time.
    static void passChangeTimeOf(const QString& path)
    {
        struct stat st = {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
        timespec now = {};
        do
            ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
        while (now.tv_sec < st.st_ctim.tv_sec ||
               (now.tv_sec == st.st_ctim.tv_sec && now.tv_nsec <= st.st_ctim.tv_nsec));
    }
};

// Lets the listed hook of auto-saves run for one test, and holds nothing once it is over.
struct ListedHook
{
    explicit ListedHook(std::function<void(const QString&)> hook)
    {
        ProjectSaveJob::SetListedHook(std::move(hook));
    }
    ~ListedHook() { ProjectSaveJob::SetListedHook({}); }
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

// A worksheet saved (replaced whole) while the auto-save reads its snapshot leaves the
// snapshot as it was: that auto-save writes what it took, and the next the saved worksheet.
TEST_F(AutoSaveTest, WorksheetSavedWhileTheSnapshotIsReadLeavesTheAutoSaveWhole)
{
    ProjectFile* project = generatedProject(5, 1024);
    ASSERT_NE(project, nullptr);
    const QString copy = project->GetWorkingCopy();
    auto* window = static_cast<FakeWorksheet*>(project->OpenDocument(2, nullptr, 0));
    ASSERT_NE(window, nullptr);
    // An edit the working copy does not hold yet.
    ASSERT_TRUE(WriteAll(project->GetWorkDir() + QStringLiteral("W1.cll"), "edited before"));
    project->SetModified(true);

    std::promise<QString> listed;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    int jobs = 0;
    QByteArray firstWritten;
    const ListedHook hook([&](const QString& snapshot) {
        if (++jobs == 1) {
            listed.set_value(snapshot);
            released.wait();
        } else {
            // What the first auto-save left in the working copy.
            firstWritten = entry(copy, QStringLiteral("W1.cll"));
        }
    });
    ScriptedPrompt prompt;
    ASSERT_EQ(project->StartAutoSave(), 1);
    {
        const std::unique_ptr<std::promise<void>, void (*)(std::promise<void>*)> letGo(
            &release, [](std::promise<void>* p) { p->set_value(); });
        const QString snapshot = listed.get_future().get();
        passChangeTimeOf(snapshot + QStringLiteral("W2.cll"));
        window->content = "saved meanwhile";
        window->modified = true;
        ASSERT_EQ(window->SaveDocument(false), 1);
    }
    ASSERT_TRUE(waitForAutoSaves());
    EXPECT_EQ(prompt.dialogsShown, 0);
    EXPECT_FALSE(project->LastSaveFailed());
    EXPECT_EQ(jobs, 2);
    EXPECT_EQ(firstWritten, "edited before");
    EXPECT_EQ(entry(copy, QStringLiteral("W2.cll")), "saved meanwhile");
}

// A file another program rewrites in place while the auto-save reads it fails that
// auto-save; it is tried once more at once, and only a second failure is told, naming the
// file.
TEST_F(AutoSaveTest, FailedAutoSaveIsTriedAgainThenToldWithItsCause)
{
    struct Case
    {
        const char* what;
        int failingJobs;
        int boxes;
    };
    const Case cases[] = {{"fails once", 1, 0}, {"fails every time", 1000, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProjectFile* project = generatedProject(4, 1024);
        ASSERT_NE(project, nullptr);
        const QString copy = project->GetWorkingCopy();
        const QString rewritten = project->GetWorkDir() + QStringLiteral("W3.cll");
        project->SetModified(true);
        int jobs = 0;
        const ListedHook hook([&](const QString&) {
            if (++jobs <= c.failingJobs) {
                QFile file(rewritten);
                ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                file.write("rewritten in place " + QByteArray::number(jobs));
            }
        });
        ScriptedPrompt prompt;
        QString text;
        QString detail;
        for (int box = 0; box < c.boxes; ++box)
            prompt.onDialog([&](QDialog& dialog) {
                if (auto* form = qobject_cast<TFormShowMessage*>(&dialog)) {
                    text = form->Label1->text();
                    detail = form->Memo1->toPlainText();
                }
                return ScriptedPrompt::click(dialog, QStringLiteral("确定(&O)"));
            });
        main->controller->OnAutoSaveTimer();
        ASSERT_TRUE(waitForAutoSaves());
        EXPECT_EQ(prompt.dialogsShown, c.boxes);
        EXPECT_EQ(project->LastSaveFailed(), c.boxes == 1);
        EXPECT_EQ(jobs, 2);
        if (c.boxes == 0) {
            EXPECT_EQ(entry(copy, QStringLiteral("W3.cll")), "rewritten in place 1");
        } else {
            EXPECT_TRUE(text.startsWith(QStringLiteral("保存工程失败"))) << text.toStdString();
            EXPECT_TRUE(detail.contains(QStringLiteral("W3.cll")) &&
                        detail.contains(QStringLiteral("修改")))
                << detail.toStdString();
        }
        EXPECT_TRUE(leftovers().isEmpty());
        ScriptedPrompt closing;
        closing.pressButton(QStringLiteral("否(&N)")); // 文件还没有保存,是否保存?
        ASSERT_EQ(project->Close(), 1);
    }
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
