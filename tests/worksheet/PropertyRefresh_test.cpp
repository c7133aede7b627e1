// OK in the property dialog refreshes the worksheets open for editing in every project and
// leaves previews as they were.
#include "../core/PromptAnswers.h"
#include "WorksheetFixture.h"
#include "app/mainwindow/TformProjectPropertySet.h"
#include "core/CenterController.h"
#include "core/TframeProjProp.h"
#include "platform/cellview/TCell.h"
#include "support/ScriptedPrompt.h"
#include "worksheet/TformDocument.h"

#include <QTabWidget>

namespace {

// Adds a second project on the same work folder, and a reader for the cell bound to the project
// name.
class PropertyRefresh : public WorksheetFixture
{
protected:
    void TearDown() override
    {
        // Resets the factory so that OpenDocument in later tests does not build windows through
        // this test's lambda.
        ProjectFile::SetDocumentFactory(nullptr);
        WorksheetFixture::TearDown();
    }

    // Another project on the same work folder, with its own properties.
    std::unique_ptr<ProjectFile> secondProject()
    {
        // otherTree is a fixture member, so it outlives the returned project. The test hands that
        // project to a controller that lives only in the test body.
        auto other = std::make_unique<ProjectFile>(nullptr, &otherTree);
        // The folder path needs its trailing separator. PROJ is opened keyed on Pt, the same
        // worksheet key the windows use.
        other->table->SetDatabaseName(work.path() + QLatin1Char('/'));
        other->table->SetTableName(QStringLiteral("PROJ"));
        other->table->SetIndexFieldNames(QStringLiteral("Pt"));
        other->table->Open();
        other->SetFileName(work.filePath(QStringLiteral("另一工程.kpj")));
        other->SetProperty(QStringLiteral("工程名称"), QStringLiteral("江南小区"));
        return other;
    }

    // Column 1, row 2 of sheet 0 shows the project's 工程名称 in the test worksheet. The cast holds
    // because the factory builds only TformDocument windows.
    static QString boundCell(TformWithButton* window)
    {
        return static_cast<TformDocument*>(window)->docCell->document()->GetCellString(1, 2, 0);
    }

    QTreeWidget otherTree;
};

TEST_F(PropertyRefresh, OkRefreshesEditedWorksheetsOfEveryProjectButNoPreview)
{
    // Project-opened windows are built with mode 1 and loaded at once. The preview below uses mode
    // 3, and only the mode-1 windows are expected to refresh.
    ProjectFile::SetDocumentFactory(
        [](ProjectFile& owner, double key, QTreeWidgetItem*, qint16) -> TformWithButton* {
            auto* window = new TformDocument(nullptr, 1, key, &owner);
            window->LoadDocument();
            return window;
        });
    QTabWidget tabs;
    tabs.addTab(new QWidget, QStringLiteral("一"));
    tabs.addTab(new QWidget, QStringLiteral("二"));
    CenterController controller;
    controller.SetPageControl(&tabs);
    // The fixture's own project is moved in, so the fixture no longer holds it.
    ProjectFile* first = controller.AddProject(std::move(project));
    ProjectFile* second = controller.AddProject(secondProject());
    std::unique_ptr<TformWithButton> edited(first->OpenDocument(worksheetPt, node, 0));
    std::unique_ptr<TformWithButton> other(second->OpenDocument(worksheetPt, node, 0));
    TformDocument preview(nullptr, 3, worksheetPt, first);
    ASSERT_TRUE(preview.LoadDocument());
    ASSERT_TRUE(edited && other);
    // Each window starts with its own project's value. This proves the binding reads per project.
    EXPECT_EQ(boundCell(edited.get()), QStringLiteral("滨江花园"));
    EXPECT_EQ(boundCell(other.get()), QStringLiteral("江南小区"));
    // The other project's value changes without its window knowing.
    second->SetProperty(QStringLiteral("工程名称"), QStringLiteral("江南小区二期"));

    // The first tab is made current before Execute, and the dialog's edit lands on the first
    // project.
    tabs.setCurrentIndex(0);
    ScriptedPrompt prompt;
    prompt.onDialog([](QDialog& dialog) {
        auto& set = dynamic_cast<TformProjectPropertySet&>(dialog);
        EXPECT_EQ(set.frmProjProp->RowName(0), QStringLiteral("工程名称"));
        set.frmProjProp->SetRowValue(0, QStringLiteral("滨江花园二期"));
        return ScriptedPrompt::click(dialog, QStringLiteral("确定(O)"));
    });
    // The fixture's project has no archive to write into: that is reported, and the
    // windows are refreshed all the same.
    QString failure;
    // answerMessage captures the text of the next message box into failure.
    answerMessage(prompt, failure);
    TformProjectPropertySet::Execute(controller, nullptr);
    EXPECT_EQ(failure, QStringLiteral("保存工程属性失败。"));

    EXPECT_EQ(first->GetProperty(QStringLiteral("工程名称")), QStringLiteral("滨江花园二期"));
    EXPECT_EQ(boundCell(edited.get()), QStringLiteral("滨江花园二期"));
    // The second project's window also shows the value set behind its back. This shows that OK
    // re-reads properties in windows of every project, not only the edited one.
    EXPECT_EQ(boundCell(other.get()), QStringLiteral("江南小区二期"));
    EXPECT_EQ(boundCell(&preview), QStringLiteral("滨江花园"));
    // Even a direct PropertiesChanged call leaves the preview's old value.
    preview.PropertiesChanged();
    EXPECT_EQ(boundCell(&preview), QStringLiteral("滨江花园"));
    // Refreshing bound cells must not mark the worksheet unsaved.
    EXPECT_FALSE(edited->IsModified());
    edited.reset();
    other.reset();
}

} // namespace
