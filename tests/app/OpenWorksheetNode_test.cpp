// An open worksheet and its node in the project tree: the tree is built anew under the
// window by the navigator's switches, and the node shows the window's verdict, saved or
// not, with the tree's own pictures; a clone shows the verdict of what it holds.
#include "ProgramSteps.h"
#include "ProgramTest.h"
#include "app/mainwindow/TformMain.h"
#include "core/NodeTree.h"
#include "core/ProjectFile.h"
#include "core/TformInputQuery.h"
#include "navigator/TformContent.h"
#include "platform/cell/CellDocument.h"
#include "platform/cellview/TCell.h"
#include "support/ButtonTexts.h"
#include "support/ScriptedPrompt.h"
#include "worksheet/TformDocument.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLineEdit>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidgetItemIterator>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace {

constexpr int tjBit = 2;

QTreeWidgetItem* nodeOfKey(Program& program, double pt)
{
    for (QTreeWidgetItemIterator it(program.tree()); *it; ++it) {
        if (GetNodeRec(*it).Pt == pt)
            return *it;
    }
    return nullptr;
}

QImage pictureOf(const QIcon& icon)
{
    return icon.pixmap(16, 16).toImage();
}

// The first verdict drop-down (√, ×, /) of sheet 0.
std::optional<Spot> verdictCell(TformDocument& window)
{
    CellDocument& doc = docOf(window);
    for (int row = 0; row < doc.GetRows(0); ++row) {
        for (int col = 0; col < doc.GetCols(0); ++col) {
            if (doc.GetDroplistCellItemString(col, row, 0).contains(QStringLiteral("×")))
                return Spot{col, row};
        }
    }
    return std::nullopt;
}

// Picks the item index of the drop-down at with the keys.
void pickItem(TformDocument& window, Spot at, int index)
{
    focusCell(window, at.col, at.row);
    QTest::keyClick(window.docCell, Qt::Key_Down, Qt::AltModifier);
    QWidget* list = QApplication::activePopupWidget();
    ASSERT_NE(list, nullptr) << "no drop-down list";
    QTest::keyClick(list, Qt::Key_Home);
    for (int k = 0; k < index; ++k)
        QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Return);
}

// The tool button of a main-window action, clicked; a menu item is triggered.
void clickAction(TformMain& main, QAction* action)
{
    for (QToolBar* bar : main.findChildren<QToolBar*>()) {
        if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(action))) {
            if (button->isVisible()) {
                QTest::mouseClick(button, Qt::LeftButton);
                return;
            }
        }
    }
    action->trigger();
}

std::function<void()> clickTwice(QWidget* widget)
{
    return [widget] {
        QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(6, widget->height() / 2));
        QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(6, widget->height() / 2));
    };
}

class OpenWorksheetNode : public ProgramTest
{
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        ASSERT_NE(newProject(*program, tj), nullptr);
        window = addFromTemplate(*program, excavation);
        ASSERT_NE(window, nullptr);
        const std::optional<Spot> found = verdictCell(*window);
        ASSERT_TRUE(found);
        verdict = *found;
    }
    // The picture and image index of the window's node, as the tree shows them now.
    void expectNodeShows(int image)
    {
        QTreeWidgetItem* node = nodeOfKey(*program, window->pt);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->data(0, NodeImageRole).toInt(), image);
        EXPECT_EQ(GetNodeRec(node).Jj, image != 11);
        EXPECT_TRUE(pictureOf(node->icon(0)) ==
                    pictureOf(program->content->ilTreeViewStatus.value(image)))
            << "the node does not show picture " << image;
    }

    struct Rebuild
    {
        const char* what;
        std::function<void()> rebuild;
    };
    // Each way the clerk has the tree built anew, done twice to leave the view as it was.
    std::vector<Rebuild> rebuilds()
    {
        TformContent& content = *program->content;
        TformMain& main = *program->main;
        return {
            {"土建 unticked and ticked again", clickTwice(content.DisciplineBox(tjBit))},
            {"list view and back", clickTwice(content.btnShowTreeToggle)},
            {"土建 unticked and ticked again in the list view",
             [&] {
                 QTest::mouseClick(content.btnShowTreeToggle, Qt::LeftButton);
                 clickTwice(content.DisciplineBox(tjBit))();
                 QTest::mouseClick(content.btnShowTreeToggle, Qt::LeftButton);
             }},
            {"recycle bin shown and hidden",
             [&] {
                 main.mnuShowTrashDoc->trigger();
                 main.mnuShowTrashDoc->trigger();
             }},
            {"alphabetical order on and off",
             [&] {
                 clickAction(main, main.btnAlphaSort);
                 clickAction(main, main.btnAlphaSort);
             }},
        };
    }

    TformDocument* window = nullptr;
    Spot verdict{};
};

TEST_F(OpenWorksheetNode, TheFirstFailedTestOfAProjectTurnsTheNodeAtOnce)
{
    pickItem(*window, verdict, 1);
    EXPECT_EQ(docOf(*window).GetCellString(verdict.col, verdict.row, 0), QStringLiteral("×"));
    EXPECT_FALSE(window->Jj());
    expectNodeShows(11);

    pickItem(*window, verdict, 0);
    EXPECT_TRUE(window->Jj());
    expectNodeShows(2);
}

TEST_F(OpenWorksheetNode, VerdictsReachTheNodeAfterEveryRebuildOfTheTree)
{
    for (const auto& trigger : rebuilds()) {
        SCOPED_TRACE(trigger.what);
        trigger.rebuild();
        ASSERT_TRUE(program->content->btnShowTreeToggle->isChecked());
        ASSERT_TRUE(program->content->DisciplineBox(tjBit)->isChecked());
        pickItem(*window, verdict, 1);
        EXPECT_FALSE(window->Jj());
        expectNodeShows(11);
        trigger.rebuild();
        pickItem(*window, verdict, 0);
        EXPECT_TRUE(window->Jj());
        expectNodeShows(2);
    }
}

// A rebuilt tree shows the verdict the open window holds, not the one last saved: a failure
// not yet saved, and a worksheet made qualified again but not yet saved.
TEST_F(OpenWorksheetNode, ARebuiltTreeShowsTheVerdictOfTheOpenWindow)
{
    for (const auto& trigger : rebuilds()) {
        SCOPED_TRACE(trigger.what);
        pickItem(*window, verdict, 1);
        ASSERT_TRUE(window->IsModified());
        trigger.rebuild();
        expectNodeShows(11);

        ASSERT_EQ(window->SaveDocument(false), 1);
        pickItem(*window, verdict, 0);
        ASSERT_TRUE(window->IsModified());
        trigger.rebuild();
        expectNodeShows(2);
        ASSERT_EQ(window->SaveDocument(false), 1);
    }
}

// A worksheet back from the recycle bin shows its verdict again: that of its open window, or
// the one saved.
TEST_F(OpenWorksheetNode, AWorksheetRestoredFromTheRecycleBinShowsItsVerdict)
{
    program->main->mnuShowTrashDoc->trigger();
    for (const bool closeFirst : {false, true}) {
        SCOPED_TRACE(closeFirst ? "saved with a failure, closed" : "a failure not yet saved");
        pickItem(*window, verdict, 1);
        const double pt = window->pt;
        if (closeFirst) {
            ASSERT_EQ(window->SaveDocument(false), 1);
            window->CloseWindow();
            window = nullptr;
        }
        program->tree()->setCurrentItem(nodeOfKey(*program, pt));
        {
            ScriptedPrompt prompt;
            prompt.pressButton(ButtonText::yes);
            program->content->mnuDeleteDoc->trigger();
        }
        ASSERT_EQ(nodeOfKey(*program, pt)->data(0, NodeImageRole).toInt(), 6);
        program->content->mnuRestoreFromTrash->trigger();
        EXPECT_EQ(nodeOfKey(*program, pt)->data(0, NodeImageRole).toInt(), 11);
        EXPECT_FALSE(GetNodeRec(nodeOfKey(*program, pt)).Jj);
    }
}

// A clone shows the verdict of what it holds: the unsaved values of an open window, or the
// worksheet as saved; a rebuild shows it again.
TEST_F(OpenWorksheetNode, ACloneShowsTheVerdictOfWhatItHolds)
{
    const struct
    {
        const char* what;
        bool closeFirst;
    } cases[] = {{"an open window with a failure not yet saved", false},
                 {"a worksheet saved with a failure, closed", true}};
    int made = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        pickItem(*window, verdict, 1);
        const double source = window->pt;
        if (c.closeFirst) {
            ASSERT_EQ(window->SaveDocument(false), 1);
            window->CloseWindow();
            window = nullptr;
        }
        QTreeWidgetItem* sourceNode = nodeOfKey(*program, source);
        ASSERT_NE(sourceNode, nullptr);
        program->tree()->setCurrentItem(sourceNode);
        const QString title = QStringLiteral("克隆%1").arg(++made);
        {
            ScriptedPrompt prompt;
            prompt.onDialog([&title](QDialog& dialog) {
                auto* form = qobject_cast<TformInputQuery*>(&dialog);
                form->edtInputString->setText(title);
                return ScriptedPrompt::click(dialog, form->OKBtn->text());
            });
            program->content->mnuClone->trigger();
        }
        const auto cloneShowsFailure = [&] {
            QTreeWidgetItem* clone = worksheetNode(*program, title);
            ASSERT_NE(clone, nullptr);
            EXPECT_FALSE(GetNodeRec(clone).Jj);
            EXPECT_EQ(clone->data(0, NodeImageRole).toInt(), 11);
        };
        cloneShowsFailure();
        clickTwice(program->content->btnShowTreeToggle)();
        cloneShowsFailure();
    }
}

} // namespace
