// The worksheet windows as a clerk meets them in a project made by 新建工程: a preview that
// gives way to a folder, and a new worksheet added while another holds typed text.
#include "ProgramSteps.h"
#include "ProgramTest.h"
#include "app/mainwindow/TformMain.h"
#include "core/NodeTree.h"
#include "core/ProjectFile.h"
#include "core/TformInputQuery.h"
#include "navigator/TformContent.h"
#include "platform/cellview/TCell.h"
#include "support/ScriptedPrompt.h"
#include "worksheet/TformDocument.h"

#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

class WindowsInUseTest : public ProgramTest
{
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        ScriptedPrompt prompt;
        prompt.onDialog([](QDialog& dialog) {
            const QList<QCheckBox*> boxes = dialog.findChildren<QCheckBox*>();
            // 建设单位 and 土建.
            for (int k : {0, 2}) {
                if (k < boxes.size() && !boxes[k]->isChecked())
                    QTest::mouseClick(boxes[k], Qt::LeftButton, {},
                                      QPoint(6, boxes[k]->height() / 2));
            }
            return ScriptedPrompt::click(dialog, QStringLiteral("下一步(&N)"));
        });
        prompt.pressButton(QStringLiteral("确定(&O)"));
        ASSERT_TRUE(program->content->NewProject());
        project = program->content->ActiveProject();
        ASSERT_NE(project, nullptr);
    }

    void TearDown() override
    {
        if (project) {
            for (const auto& window : project->Documents())
                if (auto* document = qobject_cast<TformDocument*>(window.data()))
                    document->SetModified(false);
            project->SetModified(false);
            project->Close();
        }
        ProgramTest::TearDown();
    }

    void clickNode(QTreeWidgetItem* node)
    {
        QTreeWidget* tree = program->tree();
        tree->scrollToItem(node);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                          tree->visualItemRect(node).center());
    }

    QMdiArea* area() const { return program->main->mdiArea; }

    ProjectFile* project = nullptr;
};

TEST_F(WindowsInUseTest, NewWorksheetComesToFrontWhileAnotherHoldsTypedText)
{
    TformDocument* first = addFromTemplate(*program, registration);
    ASSERT_NE(first, nullptr);
    program->main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(program->main.get()));
    first->docCell->setFocus();
    // Typed, not yet entered: the cell editor is open.
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("123"));
    // The clerk opens the tree's menu on the template node and picks 增加工作表; the menu
    // gives the focus back to where it was when it closes.
    QTreeWidgetItem* templ = findNode(program->tree(), excavation);
    ASSERT_NE(templ, nullptr);
    QTreeWidget* tree = program->tree();
    tree->scrollToItem(templ);
    const QPoint at = tree->visualItemRect(templ).center();
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, at, tree->viewport()->mapToGlobal(at));
    QApplication::sendEvent(tree->viewport(), &menuEvent);
    QWidget* menu = QApplication::activePopupWidget();
    ASSERT_NE(menu, nullptr);
    TformDocument* second = addFromTemplate(*program, excavation);
    menu->close();
    ASSERT_NE(second, nullptr);
    QCoreApplication::processEvents();
    ASSERT_NE(area()->activeSubWindow(), nullptr);
    EXPECT_EQ(area()->activeSubWindow()->widget(), second);
    EXPECT_TRUE(second->docCell->isVisible());
    ASSERT_NE(program->tree()->currentItem(), nullptr);
    EXPECT_EQ(GetNodeRec(program->tree()->currentItem()).Pt, second->pt);
    EXPECT_EQ(program->tree()->currentItem()->text(0), second->title);
}

TEST_F(WindowsInUseTest, FolderAfterAPreviewLeavesTheOpenWorksheetInFrontBlank)
{
    TformDocument* open = addFromTemplate(*program, registration);
    ASSERT_NE(open, nullptr);
    program->main->mnuAutoPreviewTemplate->setChecked(true);
    QTreeWidgetItem* templ = findNode(program->tree(), excavation);
    ASSERT_NE(templ, nullptr);
    clickNode(templ);
    ASSERT_TRUE(TformContent::PreviewDocument);
    EXPECT_TRUE(TformContent::PreviewDocument->isVisible());

    QTreeWidgetItem* folder = templ->parent();
    ASSERT_NE(folder, nullptr);
    ASSERT_EQ(GetNodeRec(folder).Type, NodeType::Folder);
    clickNode(folder);
    QCoreApplication::processEvents();
    // The preview gives way to the worksheet the clerk works on, under its own title; a
    // folder has no sheet, so the worksheet's is blanked, also once the main window is
    // active again, until the worksheet's node is clicked.
    EXPECT_FALSE(TformContent::PreviewDocument && TformContent::PreviewDocument->isVisible());
    ASSERT_NE(area()->activeSubWindow(), nullptr);
    EXPECT_EQ(area()->activeSubWindow()->widget(), open);
    EXPECT_FALSE(open->docCell->isVisible());
    EXPECT_FALSE(program->main->windowTitle().contains(excavation))
        << program->main->windowTitle().toStdString();
    clickNode(worksheetNode(*program, registration));
    EXPECT_TRUE(open->docCell->isVisible());
}

// The name box of 增加工作表 takes the focus from the main window while the cell editor of
// the other worksheet holds typed text; the main window, active again, gives it back to the
// new worksheet, not to the cell.
TEST_F(WindowsInUseTest, NewWorksheetNamedInItsBoxComesToFrontWhenTheMainWindowIsActiveAgain)
{
    TformDocument* first = addFromTemplate(*program, excavation);
    ASSERT_NE(first, nullptr);
    program->main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(program->main.get()));
    std::optional<Spot> measured;
    for (const auto& [cell, note] : notesOf(docOf(*first)))
        if (!measured && limitOf(note, QStringLiteral("max")))
            measured = cell;
    ASSERT_TRUE(measured);
    focusCell(*first, measured->col, measured->row);
    QTest::keyClicks(first->docCell, QStringLiteral("12"));
    ASSERT_TRUE(first->docCell->isEditing());

    program->tree()->setCurrentItem(findNode(program->tree(), registration));
    const size_t before = project->Documents().size();
    {
        ScriptedPrompt prompt;
        prompt.onDialog([](QDialog& dialog) {
            dialog.activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
            auto* form = qobject_cast<TformInputQuery*>(&dialog);
            return form ? ScriptedPrompt::click(dialog, form->OKBtn->text()) : 0;
        });
        program->content->ActionNewDoc->trigger();
    }
    ASSERT_EQ(project->Documents().size(), before + 1);
    auto* second = qobject_cast<TformDocument*>(project->Documents().back().data());
    ASSERT_NE(second, nullptr);
    program->main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(program->main.get()));
    QCoreApplication::processEvents();

    ASSERT_NE(area()->activeSubWindow(), nullptr);
    EXPECT_EQ(area()->activeSubWindow()->widget(), second);
    EXPECT_TRUE(second->isAncestorOf(QApplication::focusWidget()));
    ASSERT_NE(program->tree()->currentItem(), nullptr);
    EXPECT_EQ(program->tree()->currentItem()->text(0), second->title);
    // The typed value is entered, not lost.
    EXPECT_FALSE(first->docCell->isEditing());
    EXPECT_TRUE(docOf(*first)
                    .GetCellString(measured->col, measured->row, 0)
                    .endsWith(QStringLiteral("12")));
}

} // namespace
