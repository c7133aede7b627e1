// An open worksheet and its node in the project tree: the tree is built anew under the
// window by the navigator's switches, and the window's verdicts still reach the node that
// shows its worksheet, with the tree's own pictures.
#include "Program.h"
#include "ProgramSteps.h"
#include "app/mainwindow/TformMain.h"
#include "core/NodeTree.h"
#include "core/ProjectFile.h"
#include "core/Settings.h"
#include "navigator/TformContent.h"
#include "platform/cell/CellDocument.h"
#include "platform/cellview/TCell.h"
#include "support/TestEnvironment.h"
#include "worksheet/TformDocument.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidgetItemIterator>
#include <functional>
#include <gtest/gtest.h>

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

class OpenWorksheetNode : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TestEnvironment::installLibrary();
        Settings().write(SettingKeys::ViewTipAtStart, false);
        program = std::make_unique<Program>();
        ASSERT_NE(newProject(*program, tj), nullptr);
        window = addFromTemplate(*program, excavation);
        ASSERT_NE(window, nullptr);
        const std::optional<Spot> found = verdictCell(*window);
        ASSERT_TRUE(found);
        verdict = *found;
    }
    void TearDown() override
    {
        if (window)
            window->SetModified(false);
        program.reset();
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

    std::unique_ptr<Program> program;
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
    TformContent& content = *program->content;
    TformMain& main = *program->main;
    const auto clickTwice = [](QWidget* widget) {
        return [widget] {
            QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(6, widget->height() / 2));
            QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(6, widget->height() / 2));
        };
    };
    const struct
    {
        const char* what;
        std::function<void()> rebuild;
    } triggers[] = {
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
    for (const auto& trigger : triggers) {
        SCOPED_TRACE(trigger.what);
        trigger.rebuild();
        ASSERT_TRUE(content.btnShowTreeToggle->isChecked());
        ASSERT_TRUE(content.DisciplineBox(tjBit)->isChecked());
        pickItem(*window, verdict, 1);
        EXPECT_FALSE(window->Jj());
        expectNodeShows(11);
        trigger.rebuild();
        pickItem(*window, verdict, 0);
        EXPECT_TRUE(window->Jj());
        expectNodeShows(2);
    }
}

} // namespace
