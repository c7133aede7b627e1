// The view switches, the move keys, renaming, searching and the bottom bar of open worksheets,
// driven through the main window and the navigator as a clerk uses them.
#include "NavigatorFixture.h"

#include "core/DhSpeedButton.h"
#include "platform/cellview/TCell.h"
#include "worksheet/TformDocument.h"

#include <QAction>
#include <QComboBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QToolBar>

namespace {

// Each test gets two projects. Each project has four worksheets under 31, keyed in an order that
// differs from name order, and the last one is in the recycle bin.
class MainWindowViewsTest : public NavigatorTest
{
protected:
    void SetUp() override
    {
        NavigatorTest::SetUp();
        // Registered before the projects are made, so a double click on a node opens a
        // TformDocument window.
        TformDocument::RegisterDocumentFactory();
        for (int i = 0; i < 2; ++i) {
            ProjectFile* project = newProject(all3);
            ASSERT_NE(project, nullptr);
            // Keys in an order that is neither pinyin nor code-point order.
            addWorksheet(*project, 31.1, 31, QStringLiteral("砂浆"), {QStringLiteral("s")});
            addWorksheet(*project, 31.2, 31, QStringLiteral("钢筋"), {QStringLiteral("g")});
            addWorksheet(*project, 31.3, 31, QStringLiteral("混凝土试块"), {QStringLiteral("h")});
            // The last argument marks 废表 deleted, so it shows only while the recycle-bin switch is
            // on.
            addWorksheet(*project, 31.4, 31, QStringLiteral("废表"), {QStringLiteral("f")}, true);
            project->BuildTree();
            projects << project;
        }
    }

    void TearDown() override
    {
        // Tests type into worksheets. Each open window's modified flag is cleared before the base
        // TearDown destroys the main window with them.
        for (QMdiSubWindow* frame : main->mdiArea->subWindowList()) {
            if (auto* window = qobject_cast<TformDocument*>(frame->widget()))
                window->SetModified(false);
        }
        // showDeletedDocs is not a member of either fixture, so a switch left on would carry into
        // the next test.
        showDeletedDocs = false;
        NavigatorTest::TearDown();
    }

    // Returns the direct children, in tree order, of the first node with that title. The loop
    // condition checks node, so a missing parent gives an empty list.
    static QStringList childTitles(QTreeWidget* tree, const QString& parent)
    {
        QStringList out;
        QTreeWidgetItem* node = nodeByTitle(tree, parent);
        for (int i = 0; node && i < node->childCount(); ++i)
            out << node->child(i)->text(0);
        return out;
    }

    // In list form the worksheets are top-level items. Every top title that is not one of the four
    // worksheet names is dropped, and the rest keep their order.
    static QStringList listTitles(QTreeWidget* tree)
    {
        QStringList out = topTitles(tree);
        out.removeIf([](const QString& title) {
            return !QStringList{QStringLiteral("砂浆"), QStringLiteral("钢筋"),
                                QStringLiteral("混凝土试块"), QStringLiteral("废表")}
                        .contains(title);
        });
        return out;
    }

    // Clicks the tool button the view toolbar made for btnAlphaSort, so the press goes through the
    // widget rather than through QAction::trigger.
    void pressSortButton()
    {
        QWidget* button = main->tlbView->widgetForAction(main->btnAlphaSort);
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // A failed ASSERT here leaves only this helper, so the caller goes on with the old selection.
    void select(ProjectFile& project, const QString& title)
    {
        QTreeWidgetItem* node = nodeByTitle(project.TreeView(), title);
        ASSERT_NE(node, nullptr) << title.toStdString();
        project.TreeView()->setCurrentItem(node);
    }

    // Opens the worksheet by a double click on its node, as the clerk does.
    TformDocument* openWorksheet(ProjectFile& project, const QString& title)
    {
        select(project, title);
        project.TreeDblClick();
        // Finds the window whose pt matches the node's record, skipping null entries. If several
        // match, the last one wins.
        const double pt = GetNodeRec(nodeByTitle(project.TreeView(), title)).Pt;
        TformDocument* window = nullptr;
        for (const auto& open : project.Documents()) {
            if (open && open->pt == pt)
                window = qobject_cast<TformDocument*>(open.data());
        }
        EXPECT_NE(window, nullptr) << title.toStdString();
        return window;
    }

    // Shows the window, moves to the cell, focuses the grid and types. Return commits the edit,
    // which marks the window modified.
    static void type(TformDocument& window, int col, int row, const QString& text)
    {
        window.ShowDocument();
        window.docCell->MoveToCell(col, row);
        window.docCell->setFocus();
        QTest::keyClicks(window.docCell, text);
        QTest::keyClick(window.docCell, Qt::Key_Return);
    }

    // Filled in SetUp in creation order, so projects[0] is the first project made.
    QList<ProjectFile*> projects;
};

TEST_F(MainWindowViewsTest, SwitchesChangeTheTreesOfEveryOpenProjectAtOnce)
{
    const QString parent = QStringLiteral("钢筋原材料");
    const QStringList keyOrder{QStringLiteral("砂浆"), QStringLiteral("钢筋"),
                               QStringLiteral("混凝土试块")};
    const QStringList pinyin{QStringLiteral("钢筋"), QStringLiteral("混凝土试块"),
                             QStringLiteral("砂浆")};
    // The children start in key order (31.1, 31.2, 31.3) rather than in name order.
    for (ProjectFile* project : projects)
        EXPECT_EQ(childTitles(project->TreeView(), parent), keyOrder);

    // The recycle bin shown, then hidden again.
    main->mnuShowTrashDoc->trigger();
    for (ProjectFile* project : projects)
        EXPECT_EQ(childTitles(project->TreeView(), parent), keyOrder + QStringList{"废表"});
    main->mnuShowTrashDoc->trigger();
    for (ProjectFile* project : projects)
        EXPECT_EQ(childTitles(project->TreeView(), parent), keyOrder);

    // Sorting by name: Chinese order, at every level, and kept by later builds.
    pressSortButton();
    for (ProjectFile* project : projects) {
        EXPECT_EQ(childTitles(project->TreeView(), parent), pinyin);
        EXPECT_EQ(childTitles(project->TreeView(), QStringLiteral("土建")),
                  (QStringList{QStringLiteral("钢筋原材料"), QStringLiteral("混凝土")}));
    }
    main->mnuShowTrashDoc->trigger();
    for (ProjectFile* project : projects)
        EXPECT_EQ(childTitles(project->TreeView(), parent),
                  (QStringList{"废表", "钢筋", "混凝土试块", "砂浆"}));
    main->mnuShowTrashDoc->trigger();

    // A deletion decides on the switch as it is now: shown, the node stays in the tree.
    ProjectFile* active = content->ActiveProject();
    // The other project is whichever of the two is not active.
    ProjectFile* other = active == projects[0] ? projects[1] : projects[0];
    // With the bin shown, moving 砂浆 to the bin keeps its node visible. Hiding the bin removes it.
    main->mnuShowTrashDoc->trigger();
    select(*active, QStringLiteral("砂浆"));
    active->MoveToRecycleBin(active->TreeView()->currentItem());
    EXPECT_NE(nodeByTitle(active->TreeView(), QStringLiteral("砂浆")), nullptr);
    main->mnuShowTrashDoc->trigger();
    EXPECT_EQ(nodeByTitle(active->TreeView(), QStringLiteral("砂浆")), nullptr);

    // One project in the list form (which lists the recycle bin too), the other in the tree
    // form: the sort switch changes both.
    QTest::mouseClick(content->btnShowTreeToggle, Qt::LeftButton);
    // Sorting is still on here. The list form shows the bin, so both 废表 and the just-deleted 砂浆
    // appear.
    const QStringList sortedList{"废表", "钢筋", "混凝土试块", "砂浆"};
    EXPECT_EQ(listTitles(active->TreeView()), sortedList);
    // Sorting alternates with each press. The first press turns it off in the active project's
    // list and in the other project's tree together, and the next press turns it on in both.
    pressSortButton();
    EXPECT_EQ(listTitles(active->TreeView()), keyOrder + QStringList{"废表"});
    EXPECT_EQ(childTitles(other->TreeView(), parent), keyOrder);
    pressSortButton();
    EXPECT_EQ(listTitles(active->TreeView()), sortedList);
    EXPECT_EQ(childTitles(other->TreeView(), parent), pinyin);
    // This press turns sorting off before the active project goes back to tree form.
    pressSortButton();
    QTest::mouseClick(content->btnShowTreeToggle, Qt::LeftButton);
    // Back in tree form with the bin hidden, only the two worksheets that are not deleted remain,
    // in key order.
    EXPECT_EQ(childTitles(active->TreeView(), parent),
              (QStringList{QStringLiteral("钢筋"), QStringLiteral("混凝土试块")}));
}

TEST_F(MainWindowViewsTest, MoveKeysActOnTheFocusedTree)
{
    ProjectFile& project = *content->ActiveProject();
    // An open worksheet enables the zoom commands, which sit on the same keys.
    main->actionZoomIn->setEnabled(true);
    main->actionZoomOut->setEnabled(true);
    select(project, QStringLiteral("钢筋"));
    project.TreeView()->setFocus();
    // The tree has focus, so Ctrl+Minus moves 钢筋 up one place instead of zooming. 砂浆, 钢筋, 混凝土试块
    // becomes 钢筋, 砂浆, 混凝土试块.
    QTest::keyClick(project.TreeView(), Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_EQ(childTitles(project.TreeView(), QStringLiteral("钢筋原材料")),
              (QStringList{"钢筋", "砂浆", "混凝土试块"}));
    // Two Ctrl+= presses move it down two places, to the end.
    QTest::keyClick(project.TreeView(), Qt::Key_Equal, Qt::ControlModifier);
    QTest::keyClick(project.TreeView(), Qt::Key_Equal, Qt::ControlModifier);
    EXPECT_EQ(childTitles(project.TreeView(), QStringLiteral("钢筋原材料")),
              (QStringList{"砂浆", "混凝土试块", "钢筋"}));

    // Sorted by name, the move commands stay offered; the separator before them goes.
    content->projectPopupPopup();
    EXPECT_TRUE(content->N4->isVisible());
    pressSortButton();
    select(project, QStringLiteral("钢筋"));
    content->projectPopupPopup();
    EXPECT_FALSE(content->N4->isVisible());
    EXPECT_TRUE(content->mnuMoveUp->isVisible());
    EXPECT_TRUE(content->mnuMoveDown->isVisible());
}

TEST_F(MainWindowViewsTest, OpenWorksheetsFollowRenamingSearchingAndTheBottomBar)
{
    ProjectFile& project = *content->ActiveProject();
    TformDocument* first = openWorksheet(project, QStringLiteral("砂浆"));
    TformDocument* second = openWorksheet(project, QStringLiteral("钢筋"));
    // Later steps use both bar buttons, so a missing window or button stops the test here.
    ASSERT_TRUE(first && second && first->docButton && second->docButton);

    // The buttons of the bar release each other.
    QTest::mouseClick(first->docButton, Qt::LeftButton);
    EXPECT_TRUE(first->docButton->isChecked());
    EXPECT_FALSE(second->docButton->isChecked());
    QTest::mouseClick(second->docButton, Qt::LeftButton);
    EXPECT_FALSE(first->docButton->isChecked());
    EXPECT_TRUE(second->docButton->isChecked());

    // Renaming the node renames the open window and its button.
    select(project, QStringLiteral("砂浆"));
    // Rename opens an in-place editor inside the tree. Return commits it, and processEvents
    // delivers the queued updates before the title is read.
    content->mnuRename->trigger();
    auto* editor = project.TreeView()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->setText(QStringLiteral("砌筑砂浆"));
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(first->windowTitle(), QStringLiteral("砌筑砂浆"));
    EXPECT_EQ(first->docButton->text(), QStringLiteral("砌筑砂浆"));
    EXPECT_EQ(first->docButton->toolTip(), QStringLiteral("砌筑砂浆"));

    // Search reads what the open window shows, before it is saved.
    type(*second, 2, 2, QStringLiteral("Q235B"));
    ASSERT_TRUE(second->IsModified());
    QTest::mouseClick(content->btnSearch, Qt::LeftButton);
    // Condition and operator are chosen by position in their combo boxes.
    content->cbbSearchCondition->setCurrentIndex(1);
    content->cbbSearchOper->setCurrentIndex(1);
    content->edtSearchValue->setText(QStringLiteral("Q235B"));
    QTest::mouseClick(content->btnStartSearch, Qt::LeftButton);
    ASSERT_EQ(content->tvSearchResult->topLevelItemCount(), 1);
    EXPECT_EQ(content->tvSearchResult->topLevelItem(0)->text(0), QStringLiteral("钢筋"));

    // Each save of the bar's menu clears the red mark.
    int typed = 0;
    // Setting the menu's Tag to a button's Tag makes the commands act as if the menu was opened on
    // that button. The three rounds save the tagged window, the other window, and all windows. An
    // ASSERT failure here leaves only the lambda.
    const auto saveBy = [&](QAction* command, TformDocument* marked, TformDocument* tagged) {
        type(*marked, 3, 3, QString::number(++typed));
        ASSERT_TRUE(marked->docButton->property("unsaved").toBool())
            << command->text().toStdString();
        main->openedDocsPopup->setProperty("Tag", tagged->docButton->Tag);
        command->trigger();
        EXPECT_FALSE(marked->IsModified()) << command->text().toStdString();
        EXPECT_FALSE(marked->docButton->property("unsaved").toBool());
    };
    saveBy(main->menuDocSave, second, second);
    saveBy(main->mnuDocSaveOther, first, second);
    saveBy(main->mnuSaveAllDoc, second, first);
}

// After a template preview, a click on a folder brings the open worksheet back; the tree
// keeps the folder the clerk clicked.
TEST_F(MainWindowViewsTest, AFolderClickAfterAPreviewBringsTheWorksheetBackAndKeepsTheFolder)
{
    main->show();
    ProjectFile& project = *content->ActiveProject();
    TformDocument* window = openWorksheet(project, QStringLiteral("砂浆"));
    ASSERT_NE(window, nullptr);
    // With auto preview on, clicking the template node 钢筋原材料 makes the preview window the active
    // subwindow.
    main->mnuAutoPreviewTemplate->setChecked(true);
    select(project, QStringLiteral("钢筋原材料"));
    content->tvSysStructureClick();
    ASSERT_TRUE(TformContent::PreviewDocument);
    // PreviewDocument is static, and its parent widget is its MDI subwindow.
    ASSERT_EQ(main->mdiArea->activeSubWindow(), TformContent::PreviewDocument->parentWidget());

    select(project, QStringLiteral("土建"));
    // A click on 土建 must bring the worksheet's subwindow forward while the tree keeps 土建 selected.
    content->tvSysStructureClick();
    EXPECT_EQ(main->mdiArea->activeSubWindow(), window->parentWidget());
    ASSERT_NE(project.TreeView()->currentItem(), nullptr);
    EXPECT_EQ(project.TreeView()->currentItem()->text(0), QStringLiteral("土建"));
}

TEST_F(MainWindowViewsTest, TipsSwitchActsOnTheActiveWorksheetOnly)
{
    ProjectFile& project = *content->ActiveProject();
    TformDocument* first = openWorksheet(project, QStringLiteral("砂浆"));
    TformDocument* second = openWorksheet(project, QStringLiteral("钢筋"));
    ASSERT_TRUE(first && second);
    // Only the second window is active, so the tips switch should hide its bottom panel alone.
    main->mdiArea->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(second->parentWidget()));
    // isVisibleTo checks visibility relative to the window itself, so it works even when the
    // window is behind another subwindow.
    ASSERT_TRUE(first->pnlBottom->isVisibleTo(first));
    main->actShowTips->trigger();
    EXPECT_FALSE(second->pnlBottom->isVisibleTo(second));
    EXPECT_TRUE(first->pnlBottom->isVisibleTo(first));
    main->actShowTips->trigger();
    EXPECT_TRUE(second->pnlBottom->isVisibleTo(second));
}

} // namespace
