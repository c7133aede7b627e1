// Keys after a click in the project tree go to the tree, whatever the click brought forward
// (the open worksheet, a preview, the window under a preview): the worksheet the clerk typed
// in last keeps its value and its saved mark. A double click hands the worksheet the keys.
#include "DrawingSteps.h"
#include "ProgramSteps.h"
#include "ProgramTest.h"
#include "app/mainwindow/TformMain.h"
#include "core/CenterController.h"
#include "core/NodeTree.h"
#include "core/ProjectFile.h"
#include "navigator/TformContent.h"
#include "platform/cell/CellDocument.h"
#include "platform/cellview/TCell.h"
#include "support/RealDesktop.h"
#include "worksheet/TformDocument.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSplitter>
#include <QTabBar>
#include <QTest>
#include <QTextEdit>
#include <functional>
#include <gtest/gtest.h>

namespace {

enum class Target { OwnNode, ClosedWorksheet, TemplateNode, Folder };

struct KeyCase
{
    const char* what;
    bool previewFirst;
    Target target;
};

const KeyCase keyCases[] = {
    {"the open worksheet's own node", false, Target::OwnNode},
    {"a closed worksheet (its preview)", false, Target::ClosedWorksheet},
    {"a template node (its preview)", false, Target::TemplateNode},
    {"a folder", false, Target::Folder},
    {"the open worksheet's own node after a preview", true, Target::OwnNode},
    {"a template node after a preview", true, Target::TemplateNode},
    {"a folder after a preview", true, Target::Folder},
};

class TreeKeys : public ProgramTest
{
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        ASSERT_TRUE(RealDesktop::waitExposed(program->main.get()));
        ASSERT_TRUE(newProject(*program->content, tj));
        // A second worksheet, closed, and the one the clerk types in, open and saved.
        TformDocument* other = addFromTemplate(*program, lotTemplate);
        ASSERT_NE(other, nullptr);
        other->SetModified(false);
        other->CloseWindow();
        window = addFromTemplate(*program, excavation);
        ASSERT_NE(window, nullptr);
        ASSERT_EQ(window->SaveDocument(false), 1);
        const QList<QPoint> cells = plainCells(*window, 1);
        ASSERT_EQ(cells.size(), 1);
        at = cells[0];
        window->docCell->MoveToCell(0, 0);
        own = worksheetNode(*program, excavation);
        closed = worksheetNode(*program, lotTemplate);
        templateNode = own ? own->parent() : nullptr;
        for (QTreeWidgetItem* up = templateNode; up && !folder; up = up->parent()) {
            if (GetNodeRec(up).Type == NodeType::Folder)
                folder = up;
        }
        ASSERT_TRUE(own && closed && templateNode && folder);
        ASSERT_EQ(GetNodeRec(templateNode).Type, NodeType::TemplateNode);
        program->main->mnuAutoPreviewDoc->setChecked(true);
        program->main->mnuAutoPreviewTemplate->setChecked(true);
    }
    void TearDown() override
    {
        if (window)
            window->docCell->cancelEdit();
        ProgramTest::TearDown();
    }

    QTreeWidgetItem* node(Target target) const
    {
        switch (target) {
        case Target::OwnNode:
            return own;
        case Target::ClosedWorksheet:
            return closed;
        case Target::TemplateNode:
            return templateNode;
        case Target::Folder:
            break;
        }
        return folder;
    }
    bool previewShown() const
    {
        const TformDocument* preview = TformContent::PreviewDocument;
        return preview && preview->parentWidget() && preview->parentWidget()->isVisible();
    }
    QString cellText() const { return docOf(*window).GetCellString(at.x(), at.y(), 0); }
    // Nothing the keys did reached the worksheet.
    void expectWorksheetUntouched() const
    {
        EXPECT_FALSE(window->docCell->isEditing());
        EXPECT_EQ(cellText(), QString());
        EXPECT_FALSE(window->IsModified());
    }

    TformDocument* window = nullptr;
    QPoint at;
    QTreeWidgetItem* own = nullptr;
    QTreeWidgetItem* closed = nullptr;
    QTreeWidgetItem* templateNode = nullptr;
    QTreeWidgetItem* folder = nullptr;
};

TEST_F(TreeKeys, KeysAfterAClickInTheTreeStayInTheTree)
{
    QApplication::setActiveWindow(program->main.get());
    QTreeWidget* tree = program->tree();
    const auto clickNode = [tree](QTreeWidgetItem* item) {
        tree->scrollToItem(item);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                          tree->visualItemRect(item).center());
    };
    // The key goes where the keyboard is, as the clerk's do.
    const auto pressKey = [](Qt::Key key) {
        if (QWidget* focus = QApplication::focusWidget())
            QTest::keyClick(focus, key);
    };
    for (const KeyCase& c : keyCases) {
        SCOPED_TRACE(c.what);
        window->ShowDocument();
        clickCell(*window, at.x(), at.y());
        ASSERT_EQ(QApplication::focusWidget(), window->docCell);
        if (c.previewFirst) {
            clickNode(closed);
            ASSERT_TRUE(previewShown());
        }
        QTreeWidgetItem* clicked = node(c.target);
        clickNode(clicked);
        EXPECT_EQ(QApplication::focusWidget(), tree);
        pressKey(Qt::Key_X);
        pressKey(Qt::Key_Delete);
        pressKey(Qt::Key_Down);
        EXPECT_EQ(tree->currentItem(), tree->itemBelow(clicked));
        pressKey(Qt::Key_Up);
        EXPECT_EQ(tree->currentItem(), clicked);
        expectWorksheetUntouched();
    }
    // Brought forward, not only focused away: the worksheet is the active window again.
    EXPECT_EQ(program->main->mdiArea->activeSubWindow(), window->parentWidget());
}

class TreeKeysOnDesktop : public TreeKeys
{
protected:
    // The program is started on the desktop only.
    void SetUp() override
    {
        if (RealDesktop::here())
            TreeKeys::SetUp();
    }

    // The worksheet in front, a cell of it clicked; whether it took the keys there.
    bool clickCellOnScreen()
    {
        window->ShowDocument();
        const QRect cell = window->docCell->cellRect(at.x(), at.y());
        RealDesktop::click(window->docCell->mapToGlobal(cell.center()));
        return RealDesktop::waitFor([this] {
            return QApplication::focusWidget() == window->docCell &&
                   window->docCell->GetCurrentCol() == at.x() &&
                   window->docCell->GetCurrentRow() == at.y();
        });
    }
    // An arrow key moved the tree's current node: the keys before it were served too.
    static bool arrowMoves(QTreeWidget* tree, const QString& arrow)
    {
        const QTreeWidgetItem* before = tree->currentItem();
        RealDesktop::key(arrow);
        return RealDesktop::waitFor([&] { return tree->currentItem() != before; });
    }
    bool sheetShown() const
    {
        return window->docCell->isVisible() && window->redtTips->isVisible() &&
               window->spl1->isVisible();
    }
    bool sheetBlank() const
    {
        return !window->docCell->isVisible() && !window->redtTips->isVisible() &&
               !window->spl1->isVisible();
    }
};

TEST_F(TreeKeysOnDesktop, TheTreeKeepsTheKeysAndADoubleClickHandsThemToTheWorksheet)
{
    TOLVANE_ON_REAL_DESKTOP(QSize(1280, 900));
    ASSERT_TRUE(RealDesktop::waitActive(program->main.get()));
    QTreeWidget* tree = program->tree();
    for (const KeyCase& c : keyCases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(clickCellOnScreen());
        if (c.previewFirst) {
            RealDesktop::click(RealDesktop::onScreen(closed));
            ASSERT_TRUE(RealDesktop::waitFor([&] { return previewShown(); }));
        }
        QTreeWidgetItem* clicked = node(c.target);
        RealDesktop::click(RealDesktop::onScreen(clicked));
        ASSERT_TRUE(RealDesktop::waitFor([&] { return tree->currentItem() == clicked; }));
        RealDesktop::key(QStringLiteral("x"));
        RealDesktop::key(QStringLiteral("Delete"));
        RealDesktop::key(QStringLiteral("Down"));
        // The keys are served in order: once the arrow moved the tree, the others were done.
        EXPECT_TRUE(
            RealDesktop::waitFor([&] { return tree->currentItem() == tree->itemBelow(clicked); }));
        EXPECT_EQ(QApplication::focusWidget(), tree);
        expectWorksheetUntouched();
    }

    // A double click on the worksheet's node is how the clerk goes there to type.
    ASSERT_TRUE(clickCellOnScreen());
    RealDesktop::click(RealDesktop::onScreen(folder));
    ASSERT_TRUE(RealDesktop::waitFor([&] { return QApplication::focusWidget() == tree; }));
    RealDesktop::doubleClick(RealDesktop::onScreen(own));
    EXPECT_TRUE(
        RealDesktop::waitFor([&] { return QApplication::focusWidget() == window->docCell; }));
    RealDesktop::key(QStringLiteral("x"));
    RealDesktop::key(QStringLiteral("Return"));
    EXPECT_TRUE(RealDesktop::waitFor([&] { return cellText() == QStringLiteral("x"); }));
}

// A folder has no sheet of its own: the worksheet in front is blanked (the preview gives way
// to it first), and a click on the worksheet's node shows it again. The keys stay in the
// tree throughout.
TEST_F(TreeKeysOnDesktop, AFolderBlanksTheSheetAndItsNodeShowsItAgain)
{
    TOLVANE_ON_REAL_DESKTOP(QSize(1280, 900));
    ASSERT_TRUE(RealDesktop::waitActive(program->main.get()));
    QTreeWidget* tree = program->tree();
    for (const bool previewFirst : {false, true}) {
        SCOPED_TRACE(previewFirst ? "after a preview" : "from the worksheet");
        ASSERT_TRUE(clickCellOnScreen());
        ASSERT_TRUE(sheetShown());
        if (previewFirst) {
            RealDesktop::click(RealDesktop::onScreen(closed));
            ASSERT_TRUE(RealDesktop::waitFor([&] { return previewShown(); }));
        }
        RealDesktop::click(RealDesktop::onScreen(folder));
        ASSERT_TRUE(RealDesktop::waitFor([&] { return tree->currentItem() == folder; }));
        RealDesktop::key(QStringLiteral("x"));
        RealDesktop::key(QStringLiteral("Delete"));
        EXPECT_TRUE(arrowMoves(tree, QStringLiteral("Down")));
        EXPECT_TRUE(arrowMoves(tree, QStringLiteral("Up")));
        EXPECT_TRUE(sheetBlank());
        EXPECT_FALSE(previewShown());
        EXPECT_EQ(program->main->mdiArea->activeSubWindow(), window->parentWidget());
        EXPECT_EQ(QApplication::focusWidget(), tree);

        RealDesktop::click(RealDesktop::onScreen(own));
        EXPECT_TRUE(RealDesktop::waitFor([&] { return sheetShown(); }));
        RealDesktop::key(QStringLiteral("x"));
        RealDesktop::key(QStringLiteral("Delete"));
        EXPECT_TRUE(arrowMoves(tree, QStringLiteral("Down")));
        EXPECT_EQ(QApplication::focusWidget(), tree);
        EXPECT_TRUE(sheetShown());
        expectWorksheetUntouched();
    }
}

// A click on a project's tab gives the keys to that project's tree: none reaches the
// worksheet that had them, of this project or of the other.
TEST_F(TreeKeysOnDesktop, AClickOnAProjectTabGivesTheKeysToItsTree)
{
    TOLVANE_ON_REAL_DESKTOP(QSize(1280, 900));
    ASSERT_TRUE(RealDesktop::waitActive(program->main.get()));
    ProjectFile* first = program->content->ActiveProject();
    ASSERT_TRUE(newProject(*program->content, tj));
    ProjectFile* second = program->content->ActiveProject();
    ASSERT_NE(second, first);
    CenterController& projects = *program->main->controller;
    QTabBar* tabs = program->content->PageControl1->tabBar();
    for (ProjectFile* clicked : {second, first}) {
        SCOPED_TRACE(clicked == first ? "the worksheet's own project" : "the other project");
        ASSERT_TRUE(clickCellOnScreen());
        int index = 0;
        while (index < projects.ProjectCount() && projects.GetProject(index) != clicked)
            ++index;
        ASSERT_LT(index, tabs->count());
        RealDesktop::click(tabs->mapToGlobal(tabs->tabRect(index).center()));
        QTreeWidget* tree = clicked->TreeView();
        EXPECT_TRUE(RealDesktop::waitFor([&] { return QApplication::focusWidget() == tree; }));
        RealDesktop::key(QStringLiteral("x"));
        RealDesktop::key(QStringLiteral("Delete"));
        EXPECT_TRUE(arrowMoves(tree, QStringLiteral("Down")));
        expectWorksheetUntouched();
        window->docCell->cancelEdit();
    }
}

} // namespace
