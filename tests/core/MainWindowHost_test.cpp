// The project model reaches the window only through the host interface: a fake host sees
// the status texts, each inside the long step that shows it, and answers the file question.
#include "ProjectFixture.h"
#include "core/MainWindowHost.h"
#include "core/Prompt.h"

namespace {

// Installs itself as the host when built and puts the previous host back when destroyed, so the
// global host is restored even after a failed assertion. Copies are deleted so only one object
// restores it.
class FakeHost : public MainWindowHost
{
public:
    explicit FakeHost(CenterController* controller)
        : controller(controller), previous(MainWindowHost::install(this))
    {
    }
    ~FakeHost() override { MainWindowHost::install(previous); }
    FakeHost(const FakeHost&) = delete;
    FakeHost& operator=(const FakeHost&) = delete;

    // Every status text, busy start and busy stop is recorded with the innermost running step's
    // name and ":" in front.
    void SetStatus(const QString& text, int) override { shown << inStep(text); }
    void StartBusy(const QString& text) override { shown << inStep(text); }
    void StopBusy(const QString& text) override { shown << inStep(text); }
    // Steps form a stack: EndLongStep drops the most recent name, and LongStepRunning is true
    // while any name remains.
    void BeginLongStep(const QString& name) override { steps << name; }
    void EndLongStep() override { steps.removeLast(); }
    bool LongStepRunning() const override { return !steps.isEmpty(); }
    // The save dialog's answer is whatever the test has stored, whatever the request asks.
    QString dlgSave(const FileRequest&) override { return saveAnswer; }
    void EnableProjectPassword() override { ++passwordEnabled; }
    CenterController* Controller() override { return controller; }

    QStringList shown;
    QStringList steps;
    QString saveAnswer;
    int passwordEnabled = 0;

private:
    QString inStep(const QString& text) const
    {
        // Outside any step the text is recorded bare, with no prefix.
        return (steps.isEmpty() ? QString() : steps.last() + QLatin1Char(':')) + text;
    }
    CenterController* controller;
    MainWindowHost* previous;
};

class MainWindowHostTest : public ProjectFixture
{
};

} // namespace

TEST_F(MainWindowHostTest, SaveAndOpenReportInsideTheirLongSteps)
{
    FakeHost host(main->controller.get());
    ProjectFile* project = createProject(QStringLiteral("一号楼"));
    ASSERT_NE(project, nullptr);
    addRecord(*project, 1, 0, QStringLiteral("表1"), QStringLiteral("W1"));
    auto* window = static_cast<FakeWorksheet*>(project->OpenDocument(1, nullptr, 0));
    ASSERT_NE(window, nullptr);
    // Marking the worksheet modified makes Save write it, which produces the two status texts
    // checked below.
    window->modified = true;
    host.saveAnswer = dir.filePath(QStringLiteral("一号楼.kpj"));
    ASSERT_EQ(project->Save(false), 1);
    EXPECT_EQ(host.shown, QStringList({QStringLiteral("保存工程:正在保存工作表\"表1\""),
                                       QStringLiteral("保存工程:已保存工作表。")}));
    // An empty stack after saving means every BeginLongStep was matched by an EndLongStep.
    EXPECT_TRUE(host.steps.isEmpty());
    ASSERT_EQ(project->Close(), 1);
    EXPECT_EQ(main->controller->ProjectCount(), 0);

    host.shown.clear();
    // The counters are reset so the checks that follow see only what opening the project reports.
    host.passwordEnabled = 0;
    ASSERT_NE(openProject(host.saveAnswer), nullptr);
    ASSERT_FALSE(host.shown.isEmpty());
    EXPECT_EQ(host.shown.first(), QStringLiteral("打开工程:正在打开文件..."));
    EXPECT_EQ(host.shown.last(), QStringLiteral("打开工程:打开完成。"));
    EXPECT_TRUE(host.steps.isEmpty());
    // Opening a saved project enables the password once.
    EXPECT_EQ(host.passwordEnabled, 1);
}
