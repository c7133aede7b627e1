#include "AutoSaveFixture.h"

#include "core/RecoveryEntry.h"
#include "core/TFormShowMessage.h"
#include "platform/paths/FileIdentity.h"
#include "support/ThreadStartRefusal.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

// Answers every message box with its first button and keeps what it said.
class MessageLog : public ScriptedPrompt
{
public:
    int exec(QDialog& dialog) override
    {
        auto* form = qobject_cast<TFormShowMessage*>(&dialog);
        if (!form) {
            ADD_FAILURE() << "not a message box: " << dialog.metaObject()->className();
            return QDialog::Rejected;
        }
        texts << form->Label1->text();
        details << form->Memo1->toPlainText();
        dialog.setResult(0);
        dialog.show();
        const int result = click(*form, form->answerButtons().first()->text());
        dialog.hide();
        return result;
    }

    QStringList texts;
    QStringList details;
};

// A refusal: every start from the first, or only the k-th.
struct Refusal
{
    int first;
    ThreadStartRefusal::Which which;
};

// Each start alone, then all of them: count is how many starts the step makes unrefused.
std::vector<Refusal> refusals(int count)
{
    std::vector<Refusal> out;
    for (int k = 1; k <= count; ++k)
        out.push_back({k, ThreadStartRefusal::Which::OnlyThat});
    out.push_back({1, ThreadStartRefusal::Which::FromThere});
    return out;
}

std::string describe(const Refusal& refusal)
{
    return refusal.which == ThreadStartRefusal::Which::OnlyThat
               ? "start " + std::to_string(refusal.first) + " refused"
               : std::string("every start refused");
}

// Saving, auto-saving and opening where threads cannot be started (the system's thread or
// memory limit): each step does its work without the thread, or fails saying so in Chinese;
// no exception escapes and the project stays usable.
class ProjectThreadStartsTest : public AutoSaveFixture
{
protected:
    static QByteArray entry(const QString& archive, const QString& name)
    {
        const auto all = entries(archive);
        const auto found = all.find(name.toStdString());
        return found == all.end() ? QByteArray() : QByteArray::fromStdString(found->second);
    }

    // A new content of worksheet 1, and the project modified.
    static QByteArray change(ProjectFile& project, int round)
    {
        const QByteArray content = "round " + QByteArray::number(round);
        EXPECT_TRUE(WriteAll(project.GetWorkDir() + QStringLiteral("W1.cll"), content));
        project.SetModified(true);
        return content;
    }

    ProjectFile* savedProject(const QString& file)
    {
        ProjectFile* project = generatedProject(20, 4096);
        if (!project)
            return nullptr;
        ScriptedPrompt prompt;
        prompt.answerFile(file);
        EXPECT_EQ(project->Save(false), 1);
        return project;
    }
};

TEST_F(ProjectThreadStartsTest, SaveDoesWithoutTheThreadsItCannotStart)
{
    const QString file = path(QStringLiteral("site.kpj"));
    ProjectFile* project = savedProject(file);
    ASSERT_NE(project, nullptr);
    int starts = 0;
    {
        const ThreadStartRefusal counting(0);
        change(*project, 0);
        ASSERT_EQ(project->Save(false), 1);
        starts = counting.Asked();
    }
    ASSERT_GT(starts, 0);
    int round = 0;
    for (const Refusal& refusal : refusals(starts)) {
        SCOPED_TRACE(describe(refusal));
        const QByteArray content = change(*project, ++round);
        MessageLog log;
        {
            const ThreadStartRefusal refused(refusal.first, refusal.which);
            EXPECT_EQ(project->Save(false), 1);
        }
        EXPECT_EQ(log.texts, QStringList());
        EXPECT_FALSE(project->IsSaving());
        EXPECT_FALSE(project->IsModified());
        EXPECT_EQ(entry(file, QStringLiteral("W1.cll")), content);
        EXPECT_EQ(entry(project->GetWorkingCopy(), QStringLiteral("W1.cll")), content);
    }
    ScriptedPrompt closing;
    EXPECT_EQ(project->Close(), 1);
}

// A save ended by an exception (here a worksheet window's) leaves no save under way: the next
// save and the close go on as ever.
TEST_F(ProjectThreadStartsTest, SaveEndedByAnExceptionLeavesNoSaveUnderWay)
{
    const QString file = path(QStringLiteral("site.kpj"));
    ProjectFile* project = savedProject(file);
    ASSERT_NE(project, nullptr);
    auto* window = static_cast<FakeWorksheet*>(project->OpenDocument(2, nullptr, 0));
    ASSERT_NE(window, nullptr);
    for (const bool autoSave : {false, true}) {
        SCOPED_TRACE(autoSave ? "auto-save" : "save");
        window->throwOnSave = true;
        change(*project, 1);
        EXPECT_THROW(autoSave ? project->StartAutoSave() : project->Save(false),
                     std::runtime_error);
        EXPECT_FALSE(project->IsSaving());
        window->throwOnSave = false;
        const QByteArray content = change(*project, 2);
        EXPECT_EQ(project->Save(false), 1);
        EXPECT_EQ(entry(file, QStringLiteral("W1.cll")), content);
    }
    ScriptedPrompt closing;
    EXPECT_EQ(project->Close(), 1);
}

// The auto-save's own thread is tried twice; when neither can start, the failure is told with
// its cause, and the next auto-save with threads to be had writes the working copy.
TEST_F(ProjectThreadStartsTest, AutoSaveThatCannotStartItsThreadIsToldAndTheNextSucceeds)
{
    ProjectFile* project = generatedProject(5, 1024);
    ASSERT_NE(project, nullptr);
    const QString copy = project->GetWorkingCopy();
    int starts = 0;
    {
        const ThreadStartRefusal counting(0);
        change(*project, 0);
        ASSERT_EQ(project->StartAutoSave(), 1);
        ASSERT_TRUE(waitForAutoSaves());
        starts = counting.Asked();
    }
    ASSERT_GT(starts, 0);
    int round = 0;
    for (const Refusal& refusal : refusals(starts)) {
        SCOPED_TRACE(describe(refusal));
        const bool all = refusal.which == ThreadStartRefusal::Which::FromThere;
        const QByteArray content = change(*project, ++round);
        MessageLog log;
        {
            const ThreadStartRefusal refused(refusal.first, refusal.which);
            main->controller->OnAutoSaveTimer();
            ASSERT_TRUE(waitForAutoSaves());
        }
        EXPECT_FALSE(project->IsSaving());
        EXPECT_FALSE(project->IsAutoSaving());
        EXPECT_EQ(project->LastSaveFailed(), all);
        if (all) {
            ASSERT_EQ(log.texts.size(), 1);
            EXPECT_TRUE(log.texts[0].startsWith(QStringLiteral("保存工程失败")))
                << log.texts[0].toStdString();
            EXPECT_TRUE(log.details[0].contains(ThreadStartFailedText()))
                << log.details[0].toStdString();
            main->controller->OnAutoSaveTimer();
            ASSERT_TRUE(waitForAutoSaves());
            EXPECT_FALSE(project->LastSaveFailed());
        } else {
            EXPECT_EQ(log.texts, QStringList());
        }
        EXPECT_EQ(entry(copy, QStringLiteral("W1.cll")), content);
    }
    ScriptedPrompt closing;
    closing.pressButton(QStringLiteral("否(&N)")); // 文件还没有保存,是否保存?
    EXPECT_EQ(project->Close(), 1);
}

// The project opens whatever thread cannot start, with its crash backup: without a thread
// for the working copy the copy is made on the opening's own thread. The recovery entry
// names the copy and the file it was made from, and auto-saves and saves go on as ever.
TEST_F(ProjectThreadStartsTest, OpeningDoesWithoutTheThreadsItCannotStart)
{
    const QString file = path(QStringLiteral("site.kpj"));
    {
        ProjectFile* saved = savedProject(file);
        ASSERT_NE(saved, nullptr);
        ScriptedPrompt closing;
        ASSERT_EQ(saved->Close(), 1);
    }
    int starts = 0;
    {
        const ThreadStartRefusal counting(0);
        ProjectFile* project = openProject(file);
        ASSERT_NE(project, nullptr) << lastError.toStdString();
        ASSERT_FALSE(project->GetWorkingCopy().isEmpty());
        starts = counting.Asked();
        ScriptedPrompt closing;
        ASSERT_EQ(project->Close(), 1);
    }
    ASSERT_GT(starts, 0);
    int round = 0;
    for (const Refusal& refusal : refusals(starts)) {
        SCOPED_TRACE(describe(refusal));
        MessageLog log;
        ProjectFile* project = nullptr;
        {
            const ThreadStartRefusal refused(refusal.first, refusal.which);
            project = openProject(file);
            ASSERT_NE(project, nullptr) << lastError.toStdString();
        }
        const QString copy = project->GetWorkingCopy();
        EXPECT_EQ(log.texts, QStringList());
        ASSERT_FALSE(copy.isEmpty());
        EXPECT_EQ(ReadAll(copy), ReadAll(file));
        const std::optional<RecoveryEntry> recorded =
            RecoveryEntry::Load(project->GetRecoveryKey());
        ASSERT_TRUE(recorded.has_value());
        EXPECT_EQ(recorded->copyName, copy);
        EXPECT_TRUE(recorded->fileIdentity == FileIdentity::Of(file));

        const QByteArray autoSaved = change(*project, ++round);
        main->controller->OnAutoSaveTimer();
        ASSERT_TRUE(waitForAutoSaves());
        EXPECT_EQ(entry(copy, QStringLiteral("W1.cll")), autoSaved);
        const QByteArray content = change(*project, ++round);
        EXPECT_EQ(project->Save(false), 1);
        EXPECT_EQ(entry(file, QStringLiteral("W1.cll")), content);
        EXPECT_EQ(entry(copy, QStringLiteral("W1.cll")), content);
        ScriptedPrompt closing;
        ASSERT_EQ(project->Close(), 1);
    }
}

} // namespace
