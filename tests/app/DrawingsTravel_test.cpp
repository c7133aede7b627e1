// A worksheet's cell drawings go wherever the worksheet is copied: cloned in its project,
// exported to a ".kwt" and imported into another project, 即时作图 opens the sketch of the
// copy, not an empty canvas; and they stay in the file 工程另存为 leaves behind.
#include "DrawingSteps.h"
#include "ProgramSteps.h"
#include "ProgramTest.h"
#include "core/TFormShowMessage.h"
#include "support/ScriptedPrompt.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The next dialog is one of our message boxes: its first button is pressed.
void pressFirstButton(ScriptedPrompt& prompt)
{
    prompt.onDialog([](QDialog& dialog) {
        auto* box = qobject_cast<TFormShowMessage*>(&dialog);
        if (!box) {
            ADD_FAILURE() << "not a message box: " << dialog.windowTitle().toStdString();
            return 0;
        }
        QTest::mouseClick(box->answerButtons().value(0), Qt::LeftButton);
        return dialog.result();
    });
}

// Opens 即时作图 on (col, row) of the worksheet titled title and counts the shapes it shows.
int shapesIn(Program& program, const QString& title, int col, int row)
{
    TformDocument* window = reopen(program, title);
    if (!window) {
        ADD_FAILURE() << "no window for " << title.toStdString();
        return -1;
    }
    int shapes = -1;
    drawInto(*window, col, row, [&shapes](TFormDraw& form) {
        shapes = int(form.Canvas()->Shapes.size());
        QTest::mouseClick(form.btnCancel, Qt::LeftButton);
        return form.result();
    });
    return shapes;
}

using DrawingsTravel = ProgramTest;

// A worksheet of excavation added to the active project, with a sketch drawn by 即时作图 into
// its first plain cell; its window and that cell, or no window.
std::pair<TformDocument*, QPoint> sketchedWorksheet(Program& program)
{
    TformDocument* window = addFromTemplate(program, excavation);
    const QList<QPoint> cells = window ? plainCells(*window, 1) : QList<QPoint>();
    if (cells.size() != 1) {
        ADD_FAILURE() << "no worksheet with a plain cell";
        return {nullptr, QPoint()};
    }
    drawInto(*window, cells[0].x(), cells[0].y(), drawAcrossAndSave);
    return {window, cells[0]};
}

} // namespace

TEST_F(DrawingsTravel, CloneAndExchangeKeepTheSketchOfACell)
{
    QTemporaryDir dir;
    ProjectFile* first = makeProject(*program, {0, 2});
    ASSERT_NE(first, nullptr);
    const auto [window, cell] = sketchedWorksheet(*program);
    ASSERT_NE(window, nullptr);
    const int col = cell.x();
    const int row = cell.y();
    ASSERT_EQ(window->SaveDocument(false), 1);
    ASSERT_EQ(shapesIn(*program, excavation, col, row), 1);

    // 克隆 in the same project.
    program->tree()->setCurrentItem(worksheetNode(*program, excavation));
    {
        ScriptedPrompt prompt;
        prompt.onDialog([](QDialog& dialog) {
            auto* form = qobject_cast<TformInputQuery*>(&dialog);
            form->edtInputString->setText(QStringLiteral("克隆的表"));
            return ScriptedPrompt::click(dialog, form->OKBtn->text());
        });
        program->content->mnuClone->trigger();
    }
    EXPECT_EQ(shapesIn(*program, QStringLiteral("克隆的表"), col, row), 1);

    // 导出工作表, then 导入工作表 onto the template node of another project.
    const QString kwt = dir.filePath(QStringLiteral("开挖.kwt"));
    program->tree()->setCurrentItem(worksheetNode(*program, excavation));
    {
        ScriptedPrompt prompt;
        prompt.answerFile(kwt);
        pressFirstButton(prompt);
        program->content->mnuExportCell->trigger();
    }
    ProjectFile* second = makeProject(*program, {0, 2});
    ASSERT_NE(second, nullptr);
    ASSERT_NE(second, first);
    QTreeWidgetItem* templateNode = findNode(program->tree(), excavation);
    ASSERT_NE(templateNode, nullptr);
    ASSERT_EQ(GetNodeRec(templateNode).Type, NodeType::TemplateNode);
    program->tree()->setCurrentItem(templateNode);
    {
        ScriptedPrompt prompt;
        prompt.answerFile(kwt);
        pressFirstButton(prompt);
        program->content->mnuImportCell->trigger();
    }
    ASSERT_NE(worksheetNode(*program, excavation), nullptr);
    EXPECT_EQ(shapesIn(*program, excavation, col, row), 1);
}

TEST_F(DrawingsTravel, ACloneOfAnUnsavedWindowKeepsItsPicture)
{
    ASSERT_NE(makeProject(*program, {0, 2}), nullptr);
    const auto [window, cell] = sketchedWorksheet(*program);
    ASSERT_NE(window, nullptr);
    const int col = cell.x();
    const int row = cell.y();
    const QByteArray picture = pictureOf(*window, col, row);
    ASSERT_FALSE(picture.isEmpty());
    ASSERT_TRUE(window->IsModified());

    program->tree()->setCurrentItem(worksheetNode(*program, excavation));
    {
        ScriptedPrompt prompt;
        prompt.onDialog([](QDialog& dialog) {
            auto* form = qobject_cast<TformInputQuery*>(&dialog);
            form->edtInputString->setText(QStringLiteral("克隆的表"));
            return ScriptedPrompt::click(dialog, form->OKBtn->text());
        });
        program->content->mnuClone->trigger();
    }
    EXPECT_TRUE(window->IsModified());
    TformDocument* clone = reopen(*program, QStringLiteral("克隆的表"));
    ASSERT_NE(clone, nullptr);
    ASSERT_NE(clone, window);
    EXPECT_EQ(pictureOf(*clone, col, row), picture);
}

// 工程另存为 leaves the previous file whole: opened again, its worksheet keeps the sketch.
class DrawingsTravelSaveAs : public ProgramTest, public ::testing::WithParamInterface<int>
{
protected:
    void SetUp() override
    {
        qputenv("TOLVANE_ARCHIVE_WORKERS", QByteArray::number(GetParam()));
        ProgramTest::SetUp();
    }
    void TearDown() override
    {
        ProgramTest::TearDown();
        qunsetenv("TOLVANE_ARCHIVE_WORKERS");
    }
};

TEST_P(DrawingsTravelSaveAs, TheFileLeftBehindKeepsTheSketch)
{
    QTemporaryDir dir;
    const QString previous = dir.filePath(QStringLiteral("工程.kpj"));
    const QString chosen = dir.filePath(QStringLiteral("另存.kpj"));
    ASSERT_NE(makeProject(*program, {0, 2}, true), nullptr);
    const auto [window, cell] = sketchedWorksheet(*program);
    ASSERT_NE(window, nullptr);
    const int col = cell.x();
    const int row = cell.y();
    ASSERT_EQ(window->SaveDocument(false), 1);
    {
        ScriptedPrompt prompt;
        prompt.answerFile(previous);
        program->main->FileSaveAction->trigger();
    }
    {
        ScriptedPrompt prompt;
        prompt.answerFile(chosen);
        program->main->FileSaveAsAction->trigger();
    }
    ASSERT_EQ(QFileInfo(program->content->ActiveProject()->GetFileName()).fileName(),
              QStringLiteral("另存.kpj"));
    EXPECT_EQ(shapesIn(*program, excavation, col, row), 1);
    program->main->FileCloseAction->trigger();
    ASSERT_EQ(program->content->ActiveProject(), nullptr);

    ASSERT_TRUE(program->content->OpenProject(previous));
    EXPECT_EQ(shapesIn(*program, excavation, col, row), 1);
}

INSTANTIATE_TEST_SUITE_P(Workers, DrawingsTravelSaveAs, ::testing::Values(1, 8),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "Workers" + std::to_string(info.param);
                         });
