/*
 * Tests the cell remarks dialog against a remark library built in a temporary folder, with one
 * general remark added before each test. The dialog opens on the general tab (index 1) when the
 * cell has no specific remarks, and on the specific tab (index 0) when it has some. Rows added to
 * the grid reach the library when the tab change is confirmed with Yes. Cancel keeps the tab and
 * the pending rows. Deleting asks for confirmation, and btnSaveClick writes the grid of the shown
 * tab.
 */
#include "worksheet/TformCellRemarks.h"

#include "../support/ScriptedPrompt.h"
#include "LibraryTables.h"

#include <QComboBox>
#include <QPushButton>
#include <QTabBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A fixed time, so the stored remarks do not depend on the clock.
const QDateTime remarkDay(QDate(2026, 3, 1), QTime(8, 0));

class TformCellRemarksTest : public ::testing::Test
{
protected:
    // dir is declared before library, so the folder exists when the library is built. The tables
    // are then created and filled in the body.
    TformCellRemarksTest() : library(dir.path())
    {
        LibraryTables::createRemarks(dir.path());
        LibraryTables::addRemark(dir.path(), 1, QStringLiteral("同意验收。"),
                                 QStringLiteral("合格"), remarkDay, 5);
    }

    QTemporaryDir dir;
    RemarkLibrary library;
};

} // namespace

TEST_F(TformCellRemarksTest, OpensOnGeneralWithoutSpecificRemarksAndAddsToTheShownList)
{
    TformCellRemarks dialog(library, 3062, 3, 14);
    EXPECT_EQ(dialog.tbc1->currentIndex(), 1);
    EXPECT_EQ(dialog.CurrentRemark(), QStringLiteral("同意验收。"));
    EXPECT_FALSE(dialog.btnSave->isEnabled());

    // A row added on "专用" becomes a remark of this cell when the tab changes with Yes.
    {
        dialog.tbc1->setCurrentIndex(0);
        ASSERT_EQ(dialog.dbgrdRemarks->rowCount(), 0);
        dialog.btnAppend->click();
        // A new row has no verdict until one is picked.
        auto* verdict = qobject_cast<QComboBox*>(dialog.dbgrdRemarks->cellWidget(0, 1));
        EXPECT_EQ(verdict->currentText(), QString());
        // "不合格" shows whole in its column.
        verdict->setCurrentIndex(1);
        // Column 1 must be at least as wide as the combo box's size hint once the longer verdict
        // is chosen.
        EXPECT_GE(dialog.dbgrdRemarks->columnWidth(1), verdict->sizeHint().width());
        verdict->setCurrentIndex(-1);
        EXPECT_EQ(dialog.CurrentVerdict(), QString());
        // The apostrophe checks that the text is stored as typed.
        dialog.dbgrdRemarks->item(0, 0)->setText(QStringLiteral("钢筋'合格"));
        qobject_cast<QComboBox*>(dialog.dbgrdRemarks->cellWidget(0, 1))->setCurrentIndex(1);
        ScriptedPrompt prompt;
        prompt.pressButton(QStringLiteral("是(&Y)"));
        dialog.tbc1->setCurrentIndex(1);
    }
    // The new remark is tied to this cell only. The neighbouring row 15 gets nothing.
    const auto specific = library.SpecificRemarks(3062, 3, 14, RemarkLibrary::Order::LastUse);
    ASSERT_EQ(specific.size(), 1);
    EXPECT_EQ(specific[0].remarks, QStringLiteral("钢筋'合格"));
    EXPECT_EQ(specific[0].qualified, QStringLiteral("不合格"));
    EXPECT_TRUE(library.SpecificRemarks(3062, 3, 15, RemarkLibrary::Order::LastUse).isEmpty());

    // Cancel keeps the grid and its changes on the tab it showed.
    dialog.btnAppend->click();
    {
        ScriptedPrompt prompt;
        prompt.pressButton(QStringLiteral("取消(&C)"));
        // Cancel refuses the tab change, so the general tab stays with two rows: the stored remark
        // and the new one.
        dialog.tbc1->setCurrentIndex(0);
    }
    EXPECT_EQ(dialog.tbc1->currentIndex(), 1);
    EXPECT_EQ(dialog.dbgrdRemarks->rowCount(), 2);

    // Deleting asks first.
    dialog.dbgrdRemarks->setCurrentCell(0, 0);
    {
        ScriptedPrompt prompt;
        prompt.pressButton(QStringLiteral("确定(&O)"));
        // The confirmation is answered with OK, so row 0, the stored general remark, is removed.
        // Saving then leaves the library with no general remarks.
        dialog.btnDelete->click();
    }
    dialog.btnSaveClick();
    EXPECT_TRUE(library.GeneralRemarks(RemarkLibrary::Order::LastUse).isEmpty());
}

TEST_F(TformCellRemarksTest, OpensOnSpecificWhenTheCellHasRemarks)
{
    LibraryTables::addRemark(dir.path(), 2, QStringLiteral("本格"), QStringLiteral("/"), remarkDay,
                             0, 3062, 3, 14);
    TformCellRemarks dialog(library, 3062, 3, 14);
    EXPECT_EQ(dialog.tbc1->currentIndex(), 0);
    EXPECT_EQ(dialog.CurrentRemark(), QStringLiteral("本格"));
    EXPECT_EQ(dialog.CurrentVerdict(), QStringLiteral("/"));
}
