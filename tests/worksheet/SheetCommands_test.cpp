/*
 * Tests the sheet and row/column commands of SheetCommands through the fixture's worksheet window:
 * appending sheets from the library template, cloning, deleting and renaming sheets, and
 * inserting, deleting, merging and splitting rows, columns and cells. Each test calls a command
 * through window->Sheets(), then reads the document through doc() and the history through steps()
 * or actionUndo/actionRedo. The tests check that one command adds one undo step and marks the
 * window modified. Boxes a command raises are answered by a ScriptedPrompt whose buttons are
 * queued before the call that shows them. The row and column cases are a parameter table run by
 * RowColTest on a sheet that has two merges added first.
 */
#include "worksheet/SheetCommands.h"

#include "../core/PromptAnswers.h"
#include "../support/ButtonTexts.h"
#include "../support/ScriptedPrompt.h"
#include "LibraryTables.h"
#include "WorksheetWindowFixture.h"
#include "core/CellNoteProps.h"
#include "platform/cellview/TCell.h"
#include "worksheet/CellSampleStore.h"
#include "worksheet/DocumentInputAids.h"
#include "worksheet/TformDocument.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QUndoStack>
#include <memory>

namespace {

using ButtonText::no;
using ButtonText::ok;
using ButtonText::yes;

class SheetCommandsTest : public WorksheetWindowFixture
{
protected:
    // Counts commands on the cell view's undo stack. Comparing the count before and after a
    // command shows how many undo steps that command pushed.
    int steps() { return window->docCell->undoStack()->count(); }
};

TEST_F(SheetCommandsTest, AppendCloneAndUndo)
{
    SheetCommands& sheets = window->Sheets();
    // The template's label is not kept: the new sheet is named by its number.
    EXPECT_EQ(window->mnuAppendSheetClick(), 1);
    EXPECT_EQ(sheets.AppendSheet(), 1);
    ASSERT_EQ(doc().GetTotalSheets(), 3);
    // Labels follow the position, index plus one, so sheet 1 is 第2页 and sheet 2 is 第3页.
    EXPECT_EQ(doc().GetSheetLabel(1), QStringLiteral("第2页"));
    EXPECT_EQ(doc().GetSheetLabel(2), QStringLiteral("第3页"));
    // Coloured template cells are read-only, bound cells filled.
    EXPECT_EQ(doc().GetCellInput(0, 0, 2), 5);
    EXPECT_EQ(doc().GetCellBackColor(0, 0, 2), -1);
    EXPECT_EQ(doc().GetCellInput(3, 4, 2), 1);
    EXPECT_EQ(doc().GetCellString(1, 2, 2), QStringLiteral("滨江花园"));
    EXPECT_TRUE(window->IsModified());

    // The value typed on sheet 1 shows that the clone copies the current sheet's own cells, not
    // the template.
    doc().SetCurSheet(1);
    doc().SetCellString(4, 7, 1, QStringLiteral("第二页的值"));
    sheets.CloneSheet();
    ASSERT_EQ(doc().GetTotalSheets(), 4);
    // The clone goes to the end, index 3, and is labelled with the source label plus 克隆.
    EXPECT_EQ(doc().GetSheetLabel(3), QStringLiteral("第2页克隆"));
    EXPECT_EQ(doc().GetCellString(4, 7, 3), QStringLiteral("第二页的值"));
    EXPECT_EQ(window->docCell->sheetTabs()->tabText(3), QStringLiteral("第2页克隆"));

    // Appending after the clone still numbers by position, so sheet 4 is 第5页 and it again carries
    // the template's cells.
    EXPECT_EQ(sheets.AppendSheet(), 1);
    EXPECT_EQ(doc().GetSheetLabel(4), QStringLiteral("第5页"));
    EXPECT_EQ(doc().GetCellInput(0, 0, 4), 5);
    // Each command is one step: Ctrl+Z takes away the fifth sheet, then the clone whole.
    window->actionUndo->trigger();
    EXPECT_EQ(doc().GetTotalSheets(), 4);
    window->actionUndo->trigger();
    EXPECT_EQ(doc().GetTotalSheets(), 3);
    window->actionRedo->trigger();
    EXPECT_EQ(doc().GetSheetLabel(3), QStringLiteral("第2页克隆"));
    // Two more undos go back past the clone and past the second append to 2 sheets. The redo
    // rebuilds sheet 2 with its template cells and bound text, not as a blank sheet.
    window->actionUndo->trigger();
    window->actionUndo->trigger();
    window->actionRedo->trigger();
    EXPECT_EQ(doc().GetSheetLabel(2), QStringLiteral("第3页"));
    EXPECT_EQ(doc().GetCellInput(0, 0, 2), 5);
    EXPECT_EQ(doc().GetCellString(1, 2, 2), QStringLiteral("滨江花园"));
}

// Checks that the sample button follows the sheet number of the current sheet, so a clone shows no
// markers and an appended sheet shows the template markers for its index.
TEST_F(SheetCommandsTest, SampleMarkersOnClonedAndAppendedSheets)
{
    // Samples are linked to a template cell by its sheet number: sheet 0 has one at (2, 3),
    // the template's third sheet one at (4, 5).
    LibraryTables::createSamples(libDir);
    CellSampleStore store(libDir);
    // Samples are linked under the window's record key for "Fpt", so they match this worksheet's
    // cells.
    const double key = *window->RecordKey(QStringLiteral("Fpt"));
    store.Link(SampleCell{key, 0, 2, 3}, store.Insert(QStringLiteral("示范一")));
    store.Link(SampleCell{key, 2, 4, 5}, store.Insert(QStringLiteral("示范二")));
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QPushButton* button = window->inputAids->btnCellSample;
    // Moves to the row above and presses Down, so the current cell changes through the view's key
    // handling as it would for a user. The lambda then reports whether the sample button shows.
    const auto visit = [&](int col, int row) {
        window->docCell->MoveToCell(col, row - 1);
        window->docCell->setFocus();
        QTest::keyClick(window->docCell, Qt::Key_Down);
        return button->isVisible();
    };
    EXPECT_TRUE(visit(2, 3));
    // (4,5) has a sample only on the template's sheet 2, so on sheet 0 it shows no marker.
    EXPECT_FALSE(visit(4, 5));

    // The clone is sheet 1, which has no samples: no marker there, even on the cell that
    // was current when it was made; sheet 0 keeps its marker.
    visit(2, 3);
    window->Sheets().CloneSheet();
    ASSERT_EQ(doc().GetTotalSheets(), 2);
    ASSERT_EQ(doc().GetCurSheet(), 1);
    EXPECT_FALSE(button->isVisible());
    EXPECT_FALSE(visit(2, 3));
    // The appended sheet is sheet 2: it shows the template's marker of that sheet.
    ASSERT_EQ(window->Sheets().AppendSheet(), 1);
    ASSERT_EQ(doc().GetTotalSheets(), 3);
    doc().SetCurSheet(2);
    EXPECT_TRUE(visit(4, 5));
    EXPECT_FALSE(visit(2, 3));
    doc().SetCurSheet(0);
    EXPECT_TRUE(visit(2, 3));
    // Back on a sheet without samples, the marker of the cell left behind is gone.
    doc().SetCurSheet(1);
    EXPECT_FALSE(button->isVisible());
}

TEST_F(SheetCommandsTest, FailedAppendAndTheLimitChangeNothing)
{
    // A template the library does not hold.
    project->table->FindKey(worksheetPt);
    project->table->Edit();
    project->table->FieldByName(QStringLiteral("OriginPt")).SetFloat(999);
    project->table->Post();
    {
        ScriptedPrompt prompt;
        // The system box, with the program's title and the error icon.
        answerSystemError(prompt, QStringLiteral("无法定位到节点。"));
        // A failed append returns 0 and leaves the sheet count, the label and the modified flag as
        // they were.
        EXPECT_EQ(window->Sheets().AppendSheet(), 0);
    }
    EXPECT_EQ(doc().GetTotalSheets(), 1);
    EXPECT_EQ(doc().GetSheetLabel(0), QStringLiteral("第1页"));
    EXPECT_FALSE(window->IsModified());

    // The template found again: at the limit, appending and cloning are refused.
    project->table->FindKey(worksheetPt);
    project->table->Edit();
    project->table->FieldByName(QStringLiteral("OriginPt")).SetFloat(templatePt);
    project->table->Post();
    // Inserts 255 sheets after sheet 0, reaching 256, the count at which both commands refuse.
    doc().InsertSheet(1, 255);
    ASSERT_EQ(doc().GetTotalSheets(), 256);
    const QString lastLabel = doc().GetSheetLabel(255);
    doc().SetCellString(0, 0, 255, QStringLiteral("末页"));
    ScriptedPrompt prompt;
    // One OK for each refusal box: one from AppendSheet, one from CloneSheet.
    prompt.pressButton(ok);
    prompt.pressButton(ok);
    EXPECT_EQ(window->Sheets().AppendSheet(), 0);
    doc().SetCurSheet(0);
    window->Sheets().CloneSheet();
    EXPECT_EQ(doc().GetTotalSheets(), 256);
    // The last sheet keeps its label and the text written to it, so neither command added a sheet
    // or overwrote the last one.
    EXPECT_EQ(doc().GetSheetLabel(255), lastLabel);
    EXPECT_EQ(doc().GetCellString(0, 0, 255), QStringLiteral("末页"));
}

TEST_F(SheetCommandsTest, DeleteSheetAsksAndKeepsTheWorksheetNotes)
{
    ScriptedPrompt prompt;
    // With a single sheet, DeleteSheet shows a box answered by OK and keeps the sheet.
    prompt.pressButton(ok);
    window->Sheets().DeleteSheet();
    EXPECT_EQ(doc().GetTotalSheets(), 1);

    ASSERT_EQ(window->Sheets().AppendSheet(), 1);
    doc().SetCurSheet(0);
    // No keeps both sheets. Yes then deletes sheet 0, and the appended sheet moves to index 0
    // still labelled 第2页.
    prompt.pressButton(no);
    window->Sheets().DeleteSheet();
    EXPECT_EQ(doc().GetTotalSheets(), 2);
    // The picture count before the delete is compared after the save and reload below.
    const int pictures = doc().GetImageCount();
    prompt.pressButton(yes);
    window->Sheets().DeleteSheet();
    ASSERT_EQ(doc().GetTotalSheets(), 1);
    EXPECT_EQ(doc().GetSheetLabel(0), QStringLiteral("第2页"));
    // Cell (0,0) of the new sheet 0 still carries the worksheet note that was on the deleted
    // sheet.
    EXPECT_EQ(CellNoteProps::GetCellNoteValue(doc(), 0, 0, 0, QStringLiteral("ImageIndexCircle")),
              QStringLiteral("0"));
    // A cell the clerk colours after the template was marked stays writable after a reopen.
    doc().SetCellBackColor(4, 8, 0, doc().FindColorIndex(qRgb(255, 255, 0), 1));
    // SaveDocument(false) returns 1 on success. The window is then destroyed and reopened in mode
    // 1 on the same worksheet to read the file back.
    ASSERT_EQ(window->SaveDocument(false), 1);
    window.reset();

    window = std::make_unique<TformDocument>(nullptr, 1, worksheetPt, project.get());
    ASSERT_TRUE(window->LoadDocument());
    EXPECT_EQ(doc().GetImageCount(), pictures);
    // (4,8) reads input setting 1 after the reload, unlike coloured template cells such as (0,0),
    // which read 5.
    EXPECT_EQ(doc().GetCellInput(4, 8, 0), 1);
}

TEST_F(SheetCommandsTest, RenameTakesTheTypedLabel)
{
    ScriptedPrompt prompt;
    // The label dialog must show the current label. The handler replaces it and presses OK, and
    // RenameSheet stores the typed text.
    prompt.onDialog([](QDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("输入页签"));
        auto* edit = dialog.findChild<QLineEdit*>();
        EXPECT_EQ(edit->text(), QStringLiteral("第1页"));
        edit->setText(QStringLiteral("封面"));
        return ScriptedPrompt::click(dialog, ok);
    });
    window->Sheets().RenameSheet();
    EXPECT_EQ(doc().GetSheetLabel(0), QStringLiteral("封面"));
    EXPECT_TRUE(window->IsModified());
}

// One parameter case: a selection, a SheetCommands member to run on it, and the column, row and
// merge counts of sheet 0 expected afterwards.
struct RowColCase
{
    const char* name;
    QRect selection; // columns and rows from 0
    // Pointer to a no-argument SheetCommands member, called on window->Sheets() in the test body.
    void (SheetCommands::*command)();
    int cols;
    int rows;
    int merges;
};

// Lets gtest print a case by its name in failure messages instead of dumping raw bytes.
void PrintTo(const RowColCase& c, std::ostream* out)
{
    *out << c.name;
}

class RowColTest : public SheetCommandsTest, public testing::WithParamInterface<RowColCase>
{
};

// Number of merged ranges on sheet 0, read from the sheet model rather than from a command's
// result.
int mergeCount(const CellDocument& doc)
{
    return int(doc.sheet(0)->merges().size());
}

TEST_P(RowColTest, OneUndoStepAndModified)
{
    const RowColCase& c = GetParam();
    // Two merges, (0..1,7) and (3..4,7..8), give the split and merge cases something to act on and
    // show that other commands keep them.
    doc().MergeCells(0, 7, 1, 7, 0);
    doc().MergeCells(3, 7, 4, 8, 0);
    ASSERT_EQ(doc().GetCols(0), 6);
    ASSERT_EQ(doc().GetRows(0), 10);
    const int before = steps();
    // QRect's right() is left + width - 1. For example, QRect(2,1,3,1) selects columns 2 to 4 on
    // row 1, so InsertCol adds three columns and 6 becomes 9.
    window->docCell->selectRange(c.selection.left(), c.selection.top(), c.selection.right(),
                                 c.selection.bottom());
    (window->Sheets().*c.command)();
    EXPECT_EQ(doc().GetCols(0), c.cols);
    EXPECT_EQ(doc().GetRows(0), c.rows);
    EXPECT_EQ(mergeCount(doc()), c.merges);
    // Each command, however many rows or columns it touches, must push exactly one undo step.
    EXPECT_EQ(steps(), before + 1);
    EXPECT_TRUE(window->IsModified());
    // A single undo must bring back the starting size and both merges.
    window->actionUndo->trigger();
    EXPECT_EQ(doc().GetCols(0), 6);
    EXPECT_EQ(doc().GetRows(0), 10);
    EXPECT_EQ(mergeCount(doc()), 2);
}

// Columns 3 to 5 of the user are 2 to 4 here.
INSTANTIATE_TEST_SUITE_P(
    Table, RowColTest,
    testing::Values(RowColCase{"InsertCol", QRect(2, 1, 3, 1), &SheetCommands::InsertCol, 9, 10, 2},
                    RowColCase{"AppendCol", QRect(2, 1, 3, 1), &SheetCommands::AppendCol, 9, 10, 2},
                    RowColCase{"InsertRow", QRect(1, 2, 1, 2), &SheetCommands::InsertRow, 6, 12, 2},
                    RowColCase{"AppendRow", QRect(1, 2, 1, 2), &SheetCommands::AppendRow, 6, 12, 2},
                    RowColCase{"DeleteCol", QRect(2, 1, 2, 1), &SheetCommands::DeleteCol, 4, 10, 2},
                    RowColCase{"DeleteRow", QRect(1, 1, 1, 3), &SheetCommands::DeleteRow, 6, 7, 2},
                    RowColCase{"UngroupTwo", QRect(1, 7, 3, 1), &SheetCommands::UngroupCell, 6, 10,
                               0},
                    RowColCase{"GroupCell", QRect(0, 2, 2, 2), &SheetCommands::GroupCell, 6, 10, 3},
                    RowColCase{"GroupCol", QRect(0, 1, 3, 2), &SheetCommands::GroupCol, 6, 10, 5},
                    RowColCase{"GroupRow", QRect(0, 1, 2, 3), &SheetCommands::GroupRow, 6, 10, 5}),
    [](const testing::TestParamInfo<RowColCase>& info) { return info.param.name; });

TEST_F(SheetCommandsTest, FormulasFollowRowsAndVerdictFollowsDeletes)
{
    // F2 to F5 (column 5, rows 1 to 4) hold 1 to 4, and F7 sums them.
    for (int r = 1; r <= 4; ++r)
        doc().SetCellString(5, r, 0, QString::number(r));
    doc().SetCellString(5, 6, 0, QStringLiteral("=SUM(F2:F5)"));
    // Inserting at row 2, inside the summed range, pushes the formula to row 7 and widens its
    // range to F2:F6.
    window->docCell->selectRange(0, 2, 0, 2);
    window->Sheets().InsertRow();
    EXPECT_EQ(doc().GetCellFormula(5, 7, 0), QStringLiteral("=SUM(F2:F6)"));
    window->actionUndo->trigger();
    // Deleting rows 1 to 4 removes the whole range. The formula moves up from row 6 to row 2 and
    // reads #REF!.
    window->docCell->selectRange(0, 1, 0, 4);
    window->Sheets().DeleteRow();
    EXPECT_EQ(doc().GetCellString(5, 2, 0), QStringLiteral("#REF!"));
    window->actionUndo->trigger();

    // The only unqualified value goes with its row: the worksheet is qualified again.
    window->EvaluateCellValue(3, 4, 0, QStringLiteral("15"), true);
    ASSERT_FALSE(window->Jj());
    EXPECT_EQ(node->data(0, NodeImageRole).toInt(), 11);
    // Deleting row 4 takes that value and its verdict, so Jj() turns true and the node image
    // becomes 2. Undo returns both.
    window->docCell->selectRange(0, 4, 0, 4);
    window->Sheets().DeleteRow();
    EXPECT_TRUE(window->Jj());
    EXPECT_EQ(node->data(0, NodeImageRole).toInt(), 2);
    window->actionUndo->trigger();
    EXPECT_FALSE(window->Jj());
    EXPECT_EQ(node->data(0, NodeImageRole).toInt(), 11);
}

TEST_F(SheetCommandsTest, InsertingRowZeroKeepsTheWorksheetNotes)
{
    // The note is kept whole so that after all undos it can be compared as text, not field by
    // field.
    const QString note = doc().GetCellNote(0, 0, 0);
    ASSERT_FALSE(CellNoteProps::GetCellNoteValue(doc(), 0, 0, 0, QStringLiteral("ReadOnlyMarked"))
                     .isEmpty());
    // Inserting at row 0 and column 0 shifts the cells down and right, but the worksheet note
    // fields stay on (0,0).
    window->docCell->selectRange(0, 0, 0, 0);
    window->Sheets().InsertRow();
    window->Sheets().InsertCol();
    EXPECT_EQ(CellNoteProps::GetCellNoteValue(doc(), 0, 0, 0, QStringLiteral("ImageIndexCircle")),
              QStringLiteral("0"));
    // Deleting row 0 and column 0 again must not lose the notes either.
    window->docCell->selectRange(0, 0, 0, 0);
    window->Sheets().DeleteRow();
    window->Sheets().DeleteCol();
    EXPECT_EQ(CellNoteProps::GetCellNoteValue(doc(), 0, 0, 0, QStringLiteral("ReadOnlyMarked")),
              QStringLiteral("true"));
    // One undo per command: two inserts and two deletes.
    for (int i = 0; i < 4; ++i)
        window->actionUndo->trigger();
    EXPECT_EQ(doc().GetCellNote(0, 0, 0), note);
}

TEST_F(SheetCommandsTest, UndoOrderRestoresEverything)
{
    CellDocument& d = doc();
    // A value at (2,6) that the inserted row pushes to row 7 and that undo must put back.
    d.SetCellString(2, 6, 0, QStringLiteral("原值"));
    const int yellow = d.FindColorIndex(qRgb(255, 255, 0), 1);
    window->docCell->selectRange(0, 6, 0, 6);
    window->Sheets().InsertRow();
    // The merges are made on row 7 after the insert, so undoing them must come before undoing the
    // row.
    window->docCell->selectRange(2, 7, 2, 7);
    window->Sheets().GroupRow();
    window->docCell->selectRange(2, 7, 3, 7);
    window->Sheets().GroupCell();
    ASSERT_EQ(d.GetRows(0), 11);
    // Two undos remove the GroupCell and GroupRow merges, so the range at (3,7) no longer starts
    // at column 2.
    for (int i = 0; i < 2; ++i)
        window->actionUndo->trigger();
    int c1, r1, c2, r2;
    d.GetMergeRange(3, 7, 0, c1, r1, c2, r2);
    EXPECT_EQ(c1, 3);
    // The third undo removes the inserted row: 10 rows, with the value back at row 6.
    window->actionUndo->trigger();
    EXPECT_EQ(d.GetRows(0), 10);
    EXPECT_EQ(d.GetCellString(2, 6, 0), QStringLiteral("原值"));
    // Three redos replay insert, GroupRow and GroupCell in order. The value returns to row 7 and
    // (3,7) lies in a merge from column 2.
    for (int i = 0; i < 3; ++i)
        window->actionRedo->trigger();
    EXPECT_EQ(d.GetRows(0), 11);
    d.GetMergeRange(3, 7, 0, c1, r1, c2, r2);
    EXPECT_EQ(c1, 2);
    EXPECT_EQ(d.GetCellString(2, 7, 0), QStringLiteral("原值"));
    Q_UNUSED(yellow);
}

} // namespace
