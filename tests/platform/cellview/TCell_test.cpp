/*
 * Drives a shown TCell widget through the mouse, keys, clipboard, context menus and its command
 * methods. It checks what reaches the widget's CellDocument, which signals fire and how the undo
 * stack behaves. An edit asks OnAllowEditCell first and sends OnEditFinish before storing, while
 * direct writes to the document fire nothing and record nothing. Steps built with applySheet and
 * applySheetIf, including commands the owner pushes during the change, are undone and redone as
 * one, and writes made since outside the history are kept or moved with their cells.
 * ScriptedFileStep models the owner's files, whose failed undo or redo leaves the history where it
 * was.
 */
#include "platform/cell/CellDocument.h"
#include "platform/cellview/CellDropList.h"
#include "platform/cellview/CellOwnStep.h"
#include "platform/cellview/TCell.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUndoStack>
#include <cerrno>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <tuple>

namespace {

// Each test gets a fresh 800 by 600 TCell whose sheet 0 has 8 columns and 30 rows, shown and made
// the active window.
class TCellTest : public testing::Test
{
protected:
    void SetUp() override
    {
        cell = std::make_unique<TCell>();
        cell->resize(800, 600);
        doc()->SetCols(8, 0);
        doc()->SetRows(30, 0);
        cell->show();
        cell->activateWindow();
        // The key helpers send to QApplication::focusWidget, which needs the window to be active;
        // the ASSERT stops the test here otherwise.
        ASSERT_TRUE(QTest::qWaitForWindowActive(cell.get()));
        cell->setFocus();
    }
    // The widget is destroyed at the end of each test, so no state carries over to the next one.
    void TearDown() override { cell.reset(); }

    CellDocument* doc() const { return cell->document(); }
    QPoint center(int col, int row) const
    {
        // cellRect is in the TCell's own coordinates. Subtracting the viewport's position turns it
        // into the viewport coordinates that mouse events on the viewport need.
        return cell->cellRect(col, row).center() - cell->viewport()->pos();
    }
    void click(int col, int row, Qt::KeyboardModifiers mods = {})
    {
        QTest::mouseClick(cell->viewport(), Qt::LeftButton, mods, center(col, row));
    }
    // Keys go where the user's keys go: to the widget that has the focus.
    void key(Qt::Key k, Qt::KeyboardModifiers mods = {})
    {
        QTest::keyClick(QApplication::focusWidget(), k, mods);
    }
    void type(const QString& text)
    {
        for (const QChar ch : text) {
            // Key codes exist only for Latin-1; other characters come as text alone.
            const int code = ch.unicode() < 0x80 ? QChar(ch).toUpper().unicode() : 0;
            QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(QApplication::focusWidget(), &press);
            QKeyEvent release(QEvent::KeyRelease, code, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(QApplication::focusWidget(), &release);
        }
    }
    // Reads sheet 0, which every test here edits unless it switches sheets.
    QString text(int col, int row) const { return doc()->GetCellString(col, row, 0); }

    std::unique_ptr<TCell> cell;
};

TEST_F(TCellTest, TypingAsksToEditThenFinishesWithTheTypedText)
{
    QStringList events;
    QObject::connect(cell.get(), &TCell::OnAllowEditCell, [&](int col, int row, int& approve) {
        events << QStringLiteral("allow %1,%2").arg(col).arg(row);
        // approve arrives as 1; a handler may set it to 0 to refuse.
        EXPECT_EQ(approve, 1);
    });
    QObject::connect(cell.get(), &TCell::OnEditFinish, [&](QString& text, int& approve) {
        events << QStringLiteral("finish ") + text;
        EXPECT_EQ(approve, 1);
        EXPECT_EQ(cell->GetCurrentCol(), 1);
        EXPECT_EQ(cell->GetCurrentRow(), 2);
        // OnEditFinish runs while the edited cell is still current and before the text is stored.
        EXPECT_EQ(cell->document()->GetCellString(1, 2, 0), QString()); // not stored yet
    });
    QSignalSpy changed(cell.get(), &TCell::OnChangeCell);
    click(1, 2);
    type(QStringLiteral("12.5米"));
    key(Qt::Key_Return);
    EXPECT_EQ(events, QStringList({QStringLiteral("allow 1,2"), QStringLiteral("finish 12.5米")}));
    EXPECT_EQ(text(1, 2), QStringLiteral("12.5米"));
    // The stored edit gives exactly one OnChangeCell and marks the document modified.
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(doc()->IsModified());
    // Enter moved the current cell down.
    EXPECT_EQ(cell->GetCurrentRow(), 3);
}

// approve and rewrite are what the OnEditFinish handler sets; stored is the text expected in the
// cell afterwards.
struct FinishCase
{
    const char* name;
    int approve;
    const char* rewrite; // nullptr: keep the typed text
    const char* stored;
};

class TCellFinishTest : public TCellTest, public testing::WithParamInterface<FinishCase>
{
};

TEST_P(TCellFinishTest, HandlerDecidesWhatIsStored)
{
    const FinishCase c = GetParam();
    doc()->SetCellString(0, 0, 0, QStringLiteral("old"));
    QObject::connect(cell.get(), &TCell::OnEditFinish, [&](QString& text, int& approve) {
        approve = c.approve;
        if (c.rewrite)
            text = QString::fromUtf8(c.rewrite);
    });
    QSignalSpy changed(cell.get(), &TCell::OnChangeCell);
    click(0, 0);
    type(QStringLiteral("new"));
    // Tab finishes the edit and moves right to column 1, whatever the handler decided.
    key(Qt::Key_Tab);
    EXPECT_EQ(text(0, 0), QString::fromUtf8(c.stored));
    // A change is reported only when the stored text differs from old, so both refused cases
    // report none.
    EXPECT_EQ(changed.count(), QString::fromUtf8(c.stored) == QLatin1String("old") ? 0 : 1);
    EXPECT_EQ(cell->GetCurrentCol(), 1);
}

// A refusal wins over a rewrite: rewrittenButRefused keeps old.
INSTANTIATE_TEST_SUITE_P(Cases, TCellFinishTest,
                         testing::Values(FinishCase{"accepted", 1, nullptr, "new"},
                                         FinishCase{"refused", 0, nullptr, "old"},
                                         FinishCase{"rewritten", 1, "+\r\n12", "+\r\n12"},
                                         FinishCase{"rewrittenButRefused", 0, "x", "old"}),
                         [](const testing::TestParamInfo<FinishCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(TCellTest, RefusedOrReadOnlyCellsOpenNoEditor)
{
    doc()->SetCellString(2, 2, 0, QStringLiteral("keep"));
    int asked = 0;
    QObject::connect(cell.get(), &TCell::OnAllowEditCell, [&](int, int, int& approve) {
        ++asked;
        approve = 0;
    });
    click(2, 2);
    // Refused: one question for the whole typing, and no editor opens.
    type(QStringLiteral("x"));
    EXPECT_FALSE(cell->isEditing());
    EXPECT_EQ(asked, 1);

    QObject::disconnect(cell.get(), &TCell::OnAllowEditCell, nullptr, nullptr);
    // These tests treat input 5 as read-only. Double-click, F2, typing and Delete must all leave
    // the cell as it was.
    doc()->SetCellInput(2, 2, 0, 5);
    QTest::mouseDClick(cell->viewport(), Qt::LeftButton, {}, center(2, 2));
    key(Qt::Key_F2);
    type(QStringLiteral("x"));
    key(Qt::Key_Delete);
    EXPECT_FALSE(cell->isEditing());
    EXPECT_EQ(text(2, 2), QStringLiteral("keep"));

    doc()->SetCellInput(2, 2, 0, 1);
    // With input back at 1 but the whole workbook read-only, typing and Delete are refused too,
    // and none of the refusals left an undo step.
    doc()->SetProperty(CellBook::WorkbookReadonly, 1);
    type(QStringLiteral("x"));
    key(Qt::Key_Delete);
    EXPECT_FALSE(cell->isEditing());
    EXPECT_EQ(text(2, 2), QStringLiteral("keep"));
    EXPECT_EQ(cell->undoStack()->count(), 0);
}

TEST_F(TCellTest, F2EditsTheStoredTextAndEscapeCancels)
{
    doc()->SetCellString(1, 1, 0, QStringLiteral("abc"));
    click(1, 1);
    // F2 opens the editor on the stored text with the caret at its end, so one Left puts X before
    // c.
    key(Qt::Key_F2);
    ASSERT_TRUE(cell->isEditing());
    // In F2 editing the arrows move the caret, not the cell.
    key(Qt::Key_Left);
    type(QStringLiteral("X"));
    EXPECT_TRUE(cell->isEditing());
    // SaveEdit stores the text without moving the current cell, unlike Return.
    cell->SaveEdit();
    EXPECT_EQ(text(1, 1), QStringLiteral("abXc"));
    EXPECT_EQ(cell->GetCurrentRow(), 1);

    key(Qt::Key_F2);
    type(QStringLiteral("zzz"));
    // Escape closes the editor and keeps the stored text.
    key(Qt::Key_Escape);
    EXPECT_FALSE(cell->isEditing());
    EXPECT_EQ(text(1, 1), QStringLiteral("abXc"));
}

TEST_F(TCellTest, DropDownPickStoresTheItemAndReports)
{
    // Three items, separated by CRLF.
    doc()->SetDroplistCell(3, 1, 0, QStringLiteral("合格\r\n不合格\r\n/"), 0xffff);
    QSignalSpy picked(cell.get(), &TCell::OnDropCellSelected);
    QSignalSpy changed(cell.get(), &TCell::OnChangeCell);
    click(3, 1);
    // Alt+Down opens the drop-down list of the current cell.
    key(Qt::Key_Down, Qt::AltModifier);
    auto* list = cell->findChild<CellDropList*>();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(list->isVisible());
    EXPECT_EQ(list->count(), 3);
    QTest::keyClick(list, Qt::Key_Down);
    // One Down then Return stores the second item and closes the list. OnDropCellSelected reports
    // the cell as column 3, row 1, and one OnChangeCell follows.
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(text(3, 1), QStringLiteral("不合格"));
    ASSERT_EQ(picked.count(), 1);
    EXPECT_EQ(picked.at(0).at(0).toInt(), 3);
    EXPECT_EQ(picked.at(0).at(1).toInt(), 1);
    EXPECT_EQ(changed.count(), 1);

    // Read-only: no list.
    doc()->SetCellInput(3, 1, 0, 5);
    // F4 would open the list, but the cell is now read-only.
    key(Qt::Key_F4);
    EXPECT_FALSE(list->isVisible());
}

TEST_F(TCellTest, CheckBoxTogglesOnClickAndSpace)
{
    doc()->SetCellType(4, 4, 0, 4);
    QSignalSpy changed(cell.get(), &TCell::OnChangeCell);
    // A click on an empty check-box cell sets it to 1, and Space then sets it to 0. Each toggle
    // gives one OnChangeCell, and one undo takes back only the last toggle.
    click(4, 4);
    EXPECT_EQ(text(4, 4), QStringLiteral("1"));
    key(Qt::Key_Space);
    EXPECT_EQ(text(4, 4), QStringLiteral("0"));
    EXPECT_EQ(changed.count(), 2);
    cell->Undo();
    EXPECT_EQ(text(4, 4), QStringLiteral("1"));

    doc()->SetCellInput(4, 4, 0, 5);
    key(Qt::Key_Space);
    EXPECT_EQ(text(4, 4), QStringLiteral("1"));
}

TEST_F(TCellTest, KeyboardAndMouseSelectionFireSelChanged)
{
    QSignalSpy sel(cell.get(), &TCell::OnSelChanged);
    click(1, 1);
    ASSERT_EQ(sel.count(), 1);
    // The last two arguments of OnSelChanged hold the new current cell.
    EXPECT_EQ(sel.at(0).at(2).toInt(), 1);
    EXPECT_EQ(sel.at(0).at(3).toInt(), 1);
    key(Qt::Key_Right);
    key(Qt::Key_Down);
    ASSERT_EQ(sel.count(), 3);
    // After Right then Down, the third signal ends at column 2, row 2.
    EXPECT_EQ(sel.at(2), QList<QVariant>({2, 1, 2, 2}));
    // Clicking the current cell again is a selection too.
    click(2, 2);
    EXPECT_EQ(sel.count(), 4);

    // Shift extends without moving the current cell.
    key(Qt::Key_Right, Qt::ShiftModifier);
    // Shift+Right gives (2,2)-(3,2), and the Shift-click stretches that to (4,5), while the
    // current cell stays at (2,2).
    click(4, 5, Qt::ShiftModifier);
    int c1, r1, c2, r2;
    cell->GetSelectRange(c1, r1, c2, r2);
    EXPECT_EQ(QList<int>({c1, r1, c2, r2}), QList<int>({2, 2, 4, 5}));
    EXPECT_EQ(cell->GetCurrentCol(), 2);
    EXPECT_EQ(cell->GetCurrentRow(), 2);

    int col = -1, row = -1, count = 0;
    cell->GetFirstSelectedCell(col, row);
    EXPECT_EQ(QList<int>({col, row}), QList<int>({2, 2}));
    // GetNextSelectedCell returns 0 while it finds another cell, so 3 columns by 4 rows give 12
    // visits, counting the first cell.
    do {
        ++count;
    } while (cell->GetNextSelectedCell(col, row) == 0);
    EXPECT_EQ(count, 12);

    // Dragging selects a range too.
    QTest::mousePress(cell->viewport(), Qt::LeftButton, {}, center(0, 0));
    // The move event carries LeftButton in its buttons, so the viewport sees a drag from (0,0) to
    // (2,3).
    QMouseEvent move(QEvent::MouseMove, center(2, 3), cell->viewport()->mapToGlobal(center(2, 3)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(cell->viewport(), &move);
    QTest::mouseRelease(cell->viewport(), Qt::LeftButton, {}, center(2, 3));
    cell->GetSelectRange(c1, r1, c2, r2);
    EXPECT_EQ(QList<int>({c1, r1, c2, r2}), QList<int>({0, 0, 2, 3}));

    // Program moves fire nothing.
    const int before = int(sel.count());
    cell->MoveToCell(5, 5);
    EXPECT_EQ(sel.count(), before);
    EXPECT_EQ(cell->GetCurrentCol(), 5);
}

TEST_F(TCellTest, MergedAreasSelectAsOneCell)
{
    doc()->MergeCells(1, 1, 3, 2, 0);
    // A click inside the merged area (1,1)-(3,2) makes its top-left cell current.
    click(2, 2);
    EXPECT_EQ(cell->GetCurrentCol(), 1);
    EXPECT_EQ(cell->GetCurrentRow(), 1);
    key(Qt::Key_Right);
    // Right leaves the area past its last column, 3, to column 4. Two Lefts then go through the
    // area's top-left cell, column 1, to column 0.
    EXPECT_EQ(cell->GetCurrentCol(), 4);
    key(Qt::Key_Left);
    key(Qt::Key_Left);
    EXPECT_EQ(cell->GetCurrentCol(), 0);
    // A range that touches the merged area grows over it.
    cell->MoveToCell(0, 2);
    // Shift+Right from (0,2) alone would give (0,2)-(1,2). That range touches the area, so it
    // grows to cover it: (0,1)-(3,2).
    key(Qt::Key_Right, Qt::ShiftModifier);
    int c1, r1, c2, r2;
    cell->GetSelectRange(c1, r1, c2, r2);
    EXPECT_EQ(QList<int>({c1, r1, c2, r2}), QList<int>({0, 1, 3, 2}));
    // The rectangle of a merged cell spans its area.
    int left, top, right, bottom;
    // Asked for an inner cell, GetCellRect returns the whole area: 3 column widths by 2 row
    // heights.
    cell->GetCellRect(2, 2, left, top, right, bottom);
    const QRect first = cell->cellRect(1, 1);
    EXPECT_EQ(left, first.left());
    EXPECT_EQ(right - left, 3 * doc()->GetColWidth(0, 1, 0));
    EXPECT_EQ(bottom - top, 2 * doc()->GetRowHeight(0, 1, 0));
}

TEST_F(TCellTest, ContextMenuShowsAddedItemsAndReportsTheChoice)
{
    QList<int> areas;
    // Items can be added only while OnMenuStart runs; an empty text adds a separator, listed here
    // as -.
    QObject::connect(cell.get(), &TCell::OnMenuStart, [&](int, int, int area) {
        areas << area;
        cell->AddPopMenu(1201, QStringLiteral("复制(&C)"), 0);
        cell->AddPopMenu(1004, QString(), 0);
        cell->AddPopMenu(1042, QStringLiteral("追加表页(&A)"), 0);
    });
    QSignalSpy command(cell.get(), &TCell::OnMenuCommand);
    QStringList shown;
    // The zero timer fires once the popup is open, while the context menu event is still being
    // handled. It lists the items, then triggers the one whose data is 1042.
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        for (QAction* action : menu->actions())
            shown << (action->isSeparator() ? QStringLiteral("-") : action->text());
        for (QAction* action : menu->actions())
            if (action->data().toInt() == 1042)
                action->trigger();
        menu->close();
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, center(2, 3),
                            cell->viewport()->mapToGlobal(center(2, 3)));
    QApplication::sendEvent(cell->viewport(), &event);
    EXPECT_EQ(areas, QList<int>({TCell::CellArea}));
    EXPECT_EQ(shown, QStringList({QStringLiteral("复制(&C)"), QStringLiteral("-"),
                                  QStringLiteral("追加表页(&A)")}));
    ASSERT_EQ(command.count(), 1);
    // The third argument of OnMenuCommand is the chosen item's id.
    EXPECT_EQ(command.at(0).at(2).toInt(), 1042);
    // The right click made the cell current.
    EXPECT_EQ(cell->GetCurrentCol(), 2);
    EXPECT_EQ(cell->GetCurrentRow(), 3);
    // Outside the event nothing is added.
    EXPECT_EQ(cell->AddPopMenu(1, QStringLiteral("x"), 0), 0);
}

TEST_F(TCellTest, SheetTabMenuIsArea5AndEmptyMenusStayClosed)
{
    QList<int> areas;
    QObject::connect(cell.get(), &TCell::OnMenuStart, [&](int, int, int area) { areas << area; });
    QSignalSpy command(cell.get(), &TCell::OnMenuCommand);
    QTabBar* tabs = cell->sheetTabs();
    ASSERT_EQ(tabs->count(), 1);
    // Emitting the tab bar's signal stands for a right click on the first tab.
    emit tabs->customContextMenuRequested(tabs->tabRect(0).center());
    EXPECT_EQ(areas, QList<int>({TCell::SheetTabArea}));
    EXPECT_EQ(command.count(), 0);
    // Nothing was added in OnMenuStart, so no popup opens and no command is reported.
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

TEST_F(TCellTest, MultiCellPasteIsOneUndoStep)
{
    doc()->SetCellString(1, 1, 0, QStringLiteral("old"));
    doc()->SetCellInput(2, 2, 0, 5);
    // Three rows of two fields; the quoted field holds an LF, which is stored as CRLF.
    QApplication::clipboard()->setText(QStringLiteral("a\tb\r\n\"line1\nline2\"\tro\r\nx\ty\r\n"));
    QSignalSpy changed(cell.get(), &TCell::OnChangeCell);
    click(1, 1);
    // Ctrl+V pastes starting at the current cell (1,1), going down and right.
    QTest::keyClick(cell.get(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(text(1, 1), QStringLiteral("a"));
    EXPECT_EQ(text(2, 1), QStringLiteral("b"));
    EXPECT_EQ(text(1, 2), QStringLiteral("line1\r\nline2"));
    EXPECT_EQ(text(2, 2), QString()); // read-only: skipped
    EXPECT_EQ(text(2, 3), QStringLiteral("y"));
    // All the cells written give one change event and one undo step.
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(cell->undoStack()->count(), 1);
    EXPECT_EQ(cell->GetUndoState(), 1);
    EXPECT_TRUE(doc()->IsModified());

    cell->Undo();
    EXPECT_EQ(text(1, 1), QStringLiteral("old"));
    EXPECT_EQ(text(2, 1), QString());
    EXPECT_EQ(text(2, 3), QString());
    // Undo returns to the starting state, which was unmodified, so the flag clears.
    EXPECT_FALSE(doc()->IsModified());
    EXPECT_EQ(cell->GetRedoState(), 1);

    cell->Redo();
    EXPECT_EQ(text(1, 2), QStringLiteral("line1\r\nline2"));
    EXPECT_TRUE(doc()->IsModified());

    // Copy gives the block back as tab-separated text.
    cell->selectRange(1, 1, 2, 1);
    QTest::keyClick(cell.get(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("a\tb\r\n"));
}

TEST_F(TCellTest, SavedStateClearsModifiedOnUndo)
{
    click(0, 0);
    type(QStringLiteral("a"));
    key(Qt::Key_Return);
    doc()->SetModified(false); // as after a save
    type(QStringLiteral("b"));
    key(Qt::Key_Return);
    EXPECT_TRUE(doc()->IsModified());
    cell->Undo();
    // The first undo reaches the state marked as saved, so the modified flag clears; the next undo
    // leaves that state and sets the flag again.
    EXPECT_FALSE(doc()->IsModified());
    cell->Undo();
    EXPECT_TRUE(doc()->IsModified());
    EXPECT_EQ(text(0, 0), QString());
}

TEST_F(TCellTest, ProgramWritesFireNoChangeEvents)
{
    QSignalSpy changed(cell.get(), &TCell::OnChangeCell);
    QSignalSpy sel(cell.get(), &TCell::OnSelChanged);
    doc()->SetCellString(0, 0, 0, QStringLiteral("program"));
    doc()->SetCellType(1, 1, 0, 4);
    doc()->S(1, 1, 0, QStringLiteral("1"));
    cell->MoveToCell(3, 3);
    cell->selectRange(0, 0, 2, 2);
    // Writes through the document, and program moves of the current cell or the selection, give no
    // signals, no undo steps and no modified flag.
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(sel.count(), 0);
    EXPECT_EQ(cell->undoStack()->count(), 0);
    EXPECT_FALSE(doc()->IsModified());
}

TEST_F(TCellTest, DeleteAsksOnceAndClearsTheSelection)
{
    for (int c = 0; c < 3; ++c)
        doc()->SetCellString(c, 0, 0, QStringLiteral("v%1").arg(c));
    // approval starts at 0, so the first Delete clears nothing.
    int approval = 0;
    QList<QPoint> asked;
    QObject::connect(cell.get(), &TCell::OnAllowDelCell, [&](int col, int row, int& approve) {
        asked << QPoint(col, row);
        approve = approval;
    });
    cell->selectRange(0, 0, 2, 0);
    key(Qt::Key_Delete);
    EXPECT_EQ(text(1, 0), QStringLiteral("v1"));
    approval = 1;
    key(Qt::Key_Delete);
    // Each Delete asks once, with the top-left cell of the selection, not once per cell.
    EXPECT_EQ(asked, QList<QPoint>({QPoint(0, 0), QPoint(0, 0)}));
    EXPECT_EQ(text(0, 0), QString());
    EXPECT_EQ(text(2, 0), QString());
    cell->Undo();
    EXPECT_EQ(text(2, 0), QStringLiteral("v2"));
}

TEST_F(TCellTest, FormattedCopyCarriesFormatsAndMergesIntoAnotherDocument)
{
    doc()->SetCellString(0, 0, 0, QStringLiteral("标题"));
    doc()->SetCellFont(0, 0, 0, doc()->FindFontIndex(QStringLiteral("黑体"), 1));
    doc()->SetCellBackColor(1, 0, 0, doc()->FindColorIndex(qRgb(255, 0, 0), 1));
    doc()->MergeCells(0, 1, 1, 1, 0);
    // CopyRange copies (0,0)-(1,1) with formats and merges, and puts its texts on the clipboard.
    cell->CopyRange(0, 0, 1, 1);

    TCell other;
    other.document()->SetCellString(3, 3, 0, QStringLiteral("x"));
    // Pasting with (2,3) as the top-left maps a source cell (c,r) to (c+2,r+3). The title lands at
    // (2,3) and the red fill at (3,3), replacing x with an empty text. The merge of (0,1)-(1,1)
    // becomes (2,4)-(3,4).
    EXPECT_EQ(other.Paste(2, 3, 0, 1, 0), 1);
    CellDocument* target = other.document();
    EXPECT_EQ(target->GetCellString(2, 3, 0), QStringLiteral("标题"));
    EXPECT_EQ(target->GetFontName(target->GetCellFont(2, 3, 0)), QStringLiteral("黑体"));
    EXPECT_EQ(target->GetColor(target->GetCellBackColor(3, 3, 0)) & 0xffffff, 0xff0000u);
    EXPECT_EQ(target->GetCellString(3, 3, 0), QString());
    int c1, r1, c2, r2;
    target->GetMergeRange(3, 4, 0, c1, r1, c2, r2);
    EXPECT_EQ(QList<int>({c1, r1, c2, r2}), QList<int>({2, 4, 3, 4}));
    // One undo takes back the whole paste, texts and merge together.
    other.Undo();
    EXPECT_EQ(target->GetCellString(3, 3, 0), QStringLiteral("x"));
    target->GetMergeRange(3, 4, 0, c1, r1, c2, r2);
    EXPECT_EQ(c1, 3);
    // Other spreadsheets get the texts.
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("标题\t\r\n\t\r\n"));
}

TEST_F(TCellTest, StructuralCommandsUndoAndMarkModified)
{
    doc()->SetCellString(0, 5, 0, QStringLiteral("row5"));
    doc()->SetSheetLabel(0, QStringLiteral("第1页"));
    // Three rows inserted at row 2 push row 5 to row 8. Undoing back to the unmodified start
    // clears the modified flag.
    cell->InsertRow(2, 3, 0);
    EXPECT_EQ(doc()->GetRows(0), 33);
    EXPECT_EQ(text(0, 8), QStringLiteral("row5"));
    EXPECT_TRUE(doc()->IsModified());
    cell->Undo();
    EXPECT_EQ(doc()->GetRows(0), 30);
    EXPECT_EQ(text(0, 5), QStringLiteral("row5"));
    EXPECT_FALSE(doc()->IsModified());

    cell->InsertSheet(1, 1);
    cell->CopySheet(1, 0);
    cell->SetSheetLabel(1, QStringLiteral("第1页克隆"));
    EXPECT_EQ(doc()->GetTotalSheets(), 2);
    EXPECT_EQ(cell->sheetTabs()->tabText(1), QStringLiteral("第1页克隆"));
    EXPECT_EQ(doc()->GetCellString(0, 5, 1), QStringLiteral("row5"));
    // Deleting sheet 0 leaves the clone, with its label, as the only sheet.
    cell->DeleteSheet(0, 1);
    EXPECT_EQ(doc()->GetTotalSheets(), 1);
    EXPECT_EQ(doc()->GetSheetLabel(0), QStringLiteral("第1页克隆"));
    cell->Undo();
    EXPECT_EQ(doc()->GetTotalSheets(), 2);
    EXPECT_EQ(doc()->GetSheetLabel(0), QStringLiteral("第1页"));
    EXPECT_EQ(text(0, 5), QStringLiteral("row5"));
    // Three more undos take back the label, the copy and the inserted sheet. One redo then inserts
    // the sheet again.
    cell->Undo();
    cell->Undo();
    cell->Undo();
    EXPECT_EQ(doc()->GetTotalSheets(), 1);
    cell->Redo();
    EXPECT_EQ(doc()->GetTotalSheets(), 2);

    cell->MergeCells(0, 0, 1, 1);
    int c1, r1, c2, r2;
    doc()->GetMergeRange(1, 1, c1, r1, c2, r2);
    EXPECT_EQ(c2, 1);
    cell->Undo();
    doc()->GetMergeRange(1, 1, c1, r1, c2, r2);
    EXPECT_EQ(c1, 1);

    // A program change of the shape forgets the recorded steps.
    doc()->InsertRow(0, 1, doc()->GetCurSheet());
    EXPECT_EQ(cell->GetUndoState(), 0);
}

TEST_F(TCellTest, RowAndColumnUndoKeepsLaterWritesAndFormulas)
{
    doc()->SetCellString(1, 1, 0, QStringLiteral("1"));
    doc()->SetCellString(1, 4, 0, QStringLiteral("4"));
    doc()->SetCellString(1, 6, 0, QStringLiteral("=SUM(B2:B5)"));
    doc()->SetCellString(1, 2, 0, QStringLiteral("gone"));
    doc()->MergeCells(3, 2, 4, 3, 0);
    doc()->SetRowHeight(0, 40, 2, 0);

    // Inserting at row 2 moves the formula to row 7 and grows its range to B2:B6; its value is 1 +
    // 4 = 5.
    cell->InsertRow(2, 1, 0);
    EXPECT_EQ(doc()->GetCellFormula(1, 7, 0), QStringLiteral("=SUM(B2:B6)"));
    EXPECT_EQ(text(1, 7), QStringLiteral("5"));
    // A program write after the command survives its undo.
    doc()->SetCellString(6, 20, 0, QStringLiteral("later"));
    // Undo removes row 2 again, so the later write at row 20 moves up to row 19.
    cell->Undo();
    EXPECT_EQ(doc()->GetCellFormula(1, 6, 0), QStringLiteral("=SUM(B2:B5)"));
    EXPECT_EQ(text(6, 19), QStringLiteral("later"));
    EXPECT_EQ(doc()->GetRows(0), 30);

    // Deleting rows 1 to 4 removes all of B2:B5, so the formula, now in row 2, reads #REF!. Undo
    // brings back the formula, the text gone, the height of 40 and the merge.
    cell->DeleteRow(1, 4, 0);
    EXPECT_EQ(doc()->GetCellFormula(1, 2, 0), QStringLiteral("=SUM(#REF!)"));
    EXPECT_EQ(text(1, 2), QStringLiteral("#REF!"));
    doc()->SetCellString(7, 0, 0, QStringLiteral("kept"));
    cell->Undo();
    EXPECT_EQ(doc()->GetCellFormula(1, 6, 0), QStringLiteral("=SUM(B2:B5)"));
    EXPECT_EQ(text(1, 2), QStringLiteral("gone"));
    EXPECT_EQ(text(7, 0), QStringLiteral("kept"));
    EXPECT_EQ(doc()->GetRowHeight(0, 2, 0), 40);
    int c1, r1, c2, r2;
    doc()->GetMergeRange(4, 3, 0, c1, r1, c2, r2);
    EXPECT_EQ(QList<int>({c1, r1, c2, r2}), QList<int>({3, 2, 4, 3}));

    // With column 0 deleted, the formula moves from column 1 to column 0 and reads A2:A5. A redo
    // followed by an undo must still end at the start.
    cell->DeleteCol(0, 1, 0);
    EXPECT_EQ(doc()->GetCellFormula(0, 6, 0), QStringLiteral("=SUM(A2:A5)"));
    cell->Redo();
    cell->Undo();
    EXPECT_EQ(doc()->GetCellFormula(1, 6, 0), QStringLiteral("=SUM(B2:B5)"));
    EXPECT_EQ(doc()->GetCols(0), 8);

    // Merging and ungrouping put back only the merges.
    cell->MergeCells(0, 0, 1, 0);
    doc()->SetCellString(5, 5, 0, QStringLiteral("after"));
    // Undoing the merge leaves alone the write made after it.
    cell->Undo();
    doc()->GetMergeRange(1, 0, 0, c1, r1, c2, r2);
    EXPECT_EQ(c1, 1);
    EXPECT_EQ(text(5, 5), QStringLiteral("after"));
}

TEST_F(TCellTest, UndoGroupAndChangeGuard)
{
    int guarded = 0;
    // The guard gets each change as a function, runs it and then writes the note. It is called
    // once per command.
    cell->setChangeGuard([&](const std::function<void()>& change) {
        change();
        ++guarded;
        doc()->SetCellNote(0, 0, 0, QStringLiteral("own=1"));
    });
    doc()->SetCellNote(0, 0, 0, QStringLiteral("own=1"));
    cell->beginUndoGroup(QStringLiteral("两步"));
    cell->InsertRow(0, 1, 0);
    cell->InsertCol(0, 1, 0);
    // Two commands between beginUndoGroup and endUndoGroup form one step: a single undo removes
    // both and leaves nothing more to undo.
    cell->endUndoGroup();
    EXPECT_EQ(guarded, 2);
    EXPECT_EQ(doc()->GetCellNote(0, 0, 0), QStringLiteral("own=1"));
    cell->Undo();
    EXPECT_EQ(doc()->GetRows(0), 30);
    EXPECT_EQ(doc()->GetCols(0), 8);
    EXPECT_EQ(doc()->GetCellNote(0, 0, 0), QStringLiteral("own=1"));
    EXPECT_EQ(cell->GetUndoState(), 0);
}

TEST_F(TCellTest, SheetTabsSwitchSheetsAndScaleIsPerSheet)
{
    doc()->InsertSheet(1, 1);
    doc()->SetCurSheet(0);
    // Scale is kept per sheet: 2.0 on sheet 1 leaves sheet 0 at 1.0.
    cell->SetScreenScale(1, 2.0);
    EXPECT_DOUBLE_EQ(cell->GetScreenScale(0), 1.0);
    const QRect normal = cell->cellRect(1, 1);
    // Switching the tab makes sheet 1 current, where cells are twice as wide.
    cell->sheetTabs()->setCurrentIndex(1);
    EXPECT_EQ(doc()->GetCurSheet(), 1);
    const QRect zoomed = cell->cellRect(1, 1);
    EXPECT_EQ(zoomed.width(), 2 * normal.width());
    EXPECT_EQ(zoomed.left() - cell->cellRect(0, 1).left(), 2 * normal.width());

    // Hidden headings put cell (0, 0) at the top left.
    doc()->ShowTopLabel(0, 1);
    doc()->ShowSideLabel(0, 1);
    EXPECT_EQ(cell->cellRect(0, 0).topLeft(), cell->viewport()->pos());
}

TEST_F(TCellTest, KeyboardScrollsTheCurrentCellIntoView)
{
    doc()->SetRows(500, 0);
    cell->MoveToCell(0, 0);
    for (int i = 0; i < 40; ++i)
        key(Qt::Key_Down);
    EXPECT_EQ(cell->GetCurrentRow(), 40);
    const QRect r = cell->cellRect(0, 40);
    EXPECT_TRUE(cell->viewport()->geometry().contains(r));
    // Forty Downs from row 0 reach row 40, and the view scrolls so that row stays visible.
    // Ctrl+Home goes back to row 0 and scroll value 0.
    EXPECT_GT(cell->verticalScrollBar()->value(), 0);
    key(Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(cell->GetCurrentRow(), 0);
    EXPECT_EQ(cell->verticalScrollBar()->value(), 0);
}

TEST_F(TCellTest, InputMethodTextStartsAnEntry)
{
    click(1, 1);
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("混凝土"));
    // Text committed by an input method starts an edit, just as a typed key does.
    QApplication::sendEvent(cell.get(), &commit);
    ASSERT_TRUE(cell->isEditing());
    key(Qt::Key_Return);
    EXPECT_EQ(text(1, 1), QStringLiteral("混凝土"));
}

} // namespace

namespace {

TEST_F(TCellTest, SwitchingSheetsKeepsUndoAndEachSheetsSelection)
{
    doc()->InsertSheet(1, 1);
    doc()->SetCurSheet(0);
    click(2, 3);
    type(QStringLiteral("a"));
    key(Qt::Key_Return);
    cell->sheetTabs()->setCurrentIndex(1);
    // Sheet 1 has no current cell yet, so GetCurrentCol gives -1.
    EXPECT_EQ(cell->GetCurrentCol(), -1);
    cell->MoveToCell(1, 1);
    cell->sheetTabs()->setCurrentIndex(0);
    // Return moved sheet 0's current cell from row 3 to row 4, and that position comes back.
    EXPECT_EQ(cell->GetCurrentCol(), 2);
    EXPECT_EQ(cell->GetCurrentRow(), 4);
    cell->sheetTabs()->setCurrentIndex(1);
    EXPECT_EQ(cell->GetCurrentCol(), 1);
    // Only the entry on sheet 0 made a step; MoveToCell on sheet 1 made none.
    ASSERT_EQ(cell->GetUndoState(), 1);
    // Undo goes back to the sheet of the step.
    cell->Undo();
    EXPECT_EQ(doc()->GetCurSheet(), 0);
    EXPECT_EQ(text(2, 3), QString());
}

TEST_F(TCellTest, EditorGrowsWithItsText)
{
    click(1, 1);
    type(QStringLiteral("x"));
    ASSERT_TRUE(cell->isEditing());
    const QRect start = cell->editor()->geometry();
    // The editor starts one pixel inside the cell's left edge.
    EXPECT_EQ(start.left(), cell->cellRect(1, 1).left() - cell->viewport()->pos().x() + 1);
    type(QStringLiteral("a long line of text that does not fit"));
    EXPECT_GT(cell->editor()->width(), start.width());
    // Alt+Return adds a line break in the editor, and the break is stored as CRLF.
    QTest::keyClick(cell->editor(), Qt::Key_Return, Qt::AltModifier);
    type(QStringLiteral("second"));
    EXPECT_GT(cell->editor()->height(), start.height());
    key(Qt::Key_Return);
    EXPECT_EQ(text(1, 1), QStringLiteral("xa long line of text that does not fit\r\nsecond"));
}

} // namespace

namespace {

TEST_F(TCellTest, DraggingAHeadingBorderResizesAndUndoes)
{
    const int before = doc()->GetColWidth(0, 1, 0);
    const QRect col1 = cell->cellRect(1, 0).translated(-cell->viewport()->pos());
    const QPoint border(col1.right() + 1, col1.top() - 5); // in the column headings
    // A press on the right edge of column 1, dragged 30 pixels right, widens the column by 30 in
    // one undo step.
    QTest::mousePress(cell->viewport(), Qt::LeftButton, {}, border);
    QMouseEvent move(QEvent::MouseMove, border + QPoint(30, 0),
                     cell->viewport()->mapToGlobal(border + QPoint(30, 0)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(cell->viewport(), &move);
    QTest::mouseRelease(cell->viewport(), Qt::LeftButton, {}, border + QPoint(30, 0));
    EXPECT_EQ(doc()->GetColWidth(0, 1, 0), before + 30);
    EXPECT_EQ(cell->undoStack()->count(), 1);
    EXPECT_TRUE(doc()->IsModified());
    cell->Undo();
    EXPECT_EQ(doc()->GetColWidth(0, 1, 0), before);
}

TEST_F(TCellTest, FormulasAreEditedAsFormulasAndDropDownCellsTakeTyping)
{
    doc()->SetCellString(0, 0, 0, QStringLiteral("2"));
    doc()->SetCellString(1, 0, 0, QStringLiteral("=A1*3"));
    click(1, 0);
    key(Qt::Key_F2);
    ASSERT_TRUE(cell->isEditing());
    // F2 on a formula cell edits the formula text, not its result.
    EXPECT_EQ(cell->editor()->toPlainText(), QStringLiteral("=A1*3"));
    type(QStringLiteral("+1"));
    key(Qt::Key_Return);
    // The typed text goes at the end of the formula, and undo brings the old formula back.
    EXPECT_EQ(doc()->GetCellFormula(1, 0, 0), QStringLiteral("=A1*3+1"));
    cell->Undo();
    EXPECT_EQ(doc()->GetCellFormula(1, 0, 0), QStringLiteral("=A1*3"));

    // A value that is not in the list can be typed (the window may learn it).
    doc()->SetDroplistCell(2, 2, 0, QStringLiteral("甲\r\n乙"), 0xffff);
    click(2, 2);
    type(QStringLiteral("丙"));
    key(Qt::Key_Return);
    EXPECT_EQ(text(2, 2), QStringLiteral("丙"));
}

} // namespace

namespace {

TEST(TCellFocus, LeavingTheControlFinishesTheEditAndReportsExit)
{
    QWidget window;
    // The TCell is a child of a window that also holds a line edit, so the focus has somewhere to
    // go.
    auto* cell = new TCell(&window);
    auto* other = new QLineEdit(&window);
    cell->setGeometry(0, 0, 400, 300);
    other->setGeometry(0, 310, 200, 24);
    window.resize(400, 340);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QSignalSpy exits(cell, &TCell::OnExit);
    QSignalSpy finished(cell, &TCell::OnEditFinish);
    cell->MoveToCell(1, 1);
    cell->setFocus();
    // Typing A starts an edit whose text is a.
    QTest::keyClick(cell, Qt::Key_A);
    ASSERT_TRUE(cell->isEditing());
    // Moving the focus away stores the edit through OnEditFinish and emits OnExit once.
    other->setFocus(Qt::MouseFocusReason);
    EXPECT_FALSE(cell->isEditing());
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(cell->document()->GetCellString(1, 1, 0), QStringLiteral("a"));
    EXPECT_EQ(exits.count(), 1);
}

TEST_F(TCellTest, WithUndoOffChangesStillCountButAreNotKept)
{
    // With undo off, changes still apply and mark the document modified, but GetUndoState stays 0.
    // A row command records nothing either.
    cell->EnableUndo(0);
    click(0, 0);
    type(QStringLiteral("a"));
    key(Qt::Key_Return);
    EXPECT_EQ(text(0, 0), QStringLiteral("a"));
    EXPECT_EQ(cell->GetUndoState(), 0);
    EXPECT_TRUE(doc()->IsModified());
    cell->InsertRow(0, 1, 0);
    EXPECT_EQ(text(0, 1), QStringLiteral("a"));
    cell->EnableUndo(1);
    type(QStringLiteral("b"));
    key(Qt::Key_Return);
    EXPECT_EQ(cell->GetUndoState(), 1);
}

} // namespace

namespace {

TEST_F(TCellTest, DraggingPastTheEdgeKeepsScrollingAndHeadingsSelectWholeColumns)
{
    doc()->SetRows(200, 0);
    const QPoint start = center(1, 1);
    QTest::mousePress(cell->viewport(), Qt::LeftButton, {}, start);
    const QPoint below(start.x(), cell->viewport()->height() + 20);
    // The pointer stays below the viewport, and the widget keeps scrolling and stretching the
    // selection, so the test waits until the selection passes row 40.
    QTest::mouseMove(cell->viewport(), below);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        int c1, r1, c2, r2;
        cell->GetSelectRange(c1, r1, c2, r2);
        return r2 > 40;
    }));
    QTest::mouseRelease(cell->viewport(), Qt::LeftButton, {}, below);
    EXPECT_GT(cell->verticalScrollBar()->value(), 0);
    // The drag leaves the current cell where it started, at row 1.
    EXPECT_EQ(cell->GetCurrentRow(), 1);

    cell->verticalScrollBar()->setValue(0);
    const int headingY = cell->cellRect(0, 0).top() - cell->viewport()->pos().y() - 5;
    // A press in the column headings above column 1, dragged to (3,5), selects whole columns 1 to
    // 3 across all 200 rows.
    QTest::mousePress(cell->viewport(), Qt::LeftButton, {}, QPoint(center(1, 0).x(), headingY));
    QTest::mouseMove(cell->viewport(), center(3, 5));
    QTest::mouseRelease(cell->viewport(), Qt::LeftButton, {}, center(3, 5));
    int c1, r1, c2, r2;
    cell->GetSelectRange(c1, r1, c2, r2);
    EXPECT_EQ(QList<int>({c1, r1, c2, r2}), QList<int>({1, 0, 3, 199}));
}

} // namespace

namespace {

TEST_F(TCellTest, ForgottenStepsLeaveTheDocumentModified)
{
    click(0, 0);
    type(QStringLiteral("a"));
    key(Qt::Key_Return);
    doc()->InsertRow(5, 1, 0); // a program change of the shape
    EXPECT_EQ(cell->GetUndoState(), 0);
    EXPECT_TRUE(doc()->IsModified());
    type(QStringLiteral("b"));
    key(Qt::Key_Return);
    // Undo goes back only to the state holding a, which was already modified, because the
    // unmodified start left the history with the dropped steps.
    cell->Undo();
    // The saved state is out of reach: the document stays modified.
    EXPECT_TRUE(doc()->IsModified());
    // Turning undo off does not clear the flag either.
    cell->EnableUndo(0);
    EXPECT_TRUE(doc()->IsModified());
}

} // namespace

namespace {

TEST_F(TCellTest, DoubleClickOnARowBorderFitsTheRow)
{
    doc()->SetCellString(0, 2, 0, QStringLiteral("第一行\r\n第二行\r\n第三行"));
    doc()->SetCellTextStyle(0, 2, 0, 2);
    const int before = doc()->GetRowHeight(0, 2, 0);
    const QRect row = cell->cellRect(0, 2).translated(-cell->viewport()->pos());
    // A double-click near the left end of the line below row 2 fits the row to its three lines of
    // text; undo restores the old height.
    QTest::mouseDClick(cell->viewport(), Qt::LeftButton, {}, QPoint(5, row.bottom() + 1));
    EXPECT_GT(doc()->GetRowHeight(0, 2, 0), before);
    cell->Undo();
    EXPECT_EQ(doc()->GetRowHeight(0, 2, 0), before);
}

} // namespace

namespace {

// A step keeps what its change wrote wherever it wrote it: cells of any sheet, sizes,
// merges, a step run inside it (a refused one leaves nothing), and whole sheets when rows
// or sheets change; nothing else.
TEST_F(TCellTest, AStepKeepsWhatItsChangeWroteAnywhere)
{
    doc()->InsertSheet(1, 1);
    doc()->SetCurSheet(0);
    doc()->SetCellString(0, 0, 0, QStringLiteral("keep"));
    const auto merged = [this](int col, int row) {
        int c1, r1, c2, r2;
        doc()->GetMergeRange(col, row, 0, c1, r1, c2, r2);
        return c2 > c1;
    };
    // applySheetIf keeps the step only when the change returns true. This change writes on sheets
    // 0 and 1, sets a column width and adds a merge.
    cell->applySheetIf(
        0,
        [&] {
            doc()->SetCellString(1, 1, 0, QStringLiteral("x"));
            doc()->SetCellString(2, 2, 1, QStringLiteral("y"));
            doc()->SetColWidth(0, 120, 3, 0);
            doc()->MergeCells(4, 4, 5, 5, 0);
            // A step started inside another step joins the outer one instead of making its own.
            cell->applySheet(
                0, [&] { doc()->SetCellNote(1, 1, 0, QStringLiteral("n")); }, QStringLiteral("内"));
            // The refused inner step takes back its own write at (2,3), and the outer step goes
            // on.
            cell->applySheetIf(
                0,
                [&] {
                    doc()->SetCellString(2, 3, 0, QStringLiteral("w"));
                    return false;
                },
                QStringLiteral("拒绝"));
            return true;
        },
        QStringLiteral("外"));
    ASSERT_EQ(cell->undoStack()->count(), 1) << "the inner step joins the outer one";
    // A program write elsewhere is no part of the step.
    doc()->SetCellString(6, 6, 0, QStringLiteral("program"));
    const auto state = [&] {
        return QStringList{text(1, 1),
                           doc()->GetCellString(2, 2, 1),
                           QString::number(doc()->GetColWidth(0, 3, 0)),
                           merged(4, 4) ? QStringLiteral("merged") : QString(),
                           doc()->GetCellNote(1, 1, 0),
                           text(6, 6),
                           text(0, 0),
                           text(2, 3)};
    };
    const QStringList done{QStringLiteral("x"),    QStringLiteral("y"),
                           QStringLiteral("120"),  QStringLiteral("merged"),
                           QStringLiteral("n"),    QStringLiteral("program"),
                           QStringLiteral("keep"), QString()};
    EXPECT_EQ(state(), done);
    cell->Undo();
    // Undo takes back every part the step wrote, setting the width back to its earlier 72, but
    // leaves the program's later write at (6,6).
    EXPECT_EQ(state(),
              (QStringList{QString(), QString(), QStringLiteral("72"), QString(), QString(),
                           QStringLiteral("program"), QStringLiteral("keep"), QString()}));
    cell->Redo();
    EXPECT_EQ(state(), done);

    // Refused: what it wrote goes back at once, and no step is kept.
    cell->applySheetIf(
        0,
        [&] {
            doc()->SetCellString(7, 7, 0, QStringLiteral("z"));
            doc()->SetRowHeight(0, 50, 7, 0);
            return false;
        },
        QStringLiteral("拒绝"));
    EXPECT_EQ(text(7, 7), QString());
    EXPECT_EQ(doc()->GetRowHeight(0, 7, 0), CellSheet::kDefaultRowHeight);
    EXPECT_EQ(cell->undoStack()->count(), 1);

    // Rows and sheets changed inside a step: undo puts the sheets back whole.
    cell->applySheet(
        0,
        [&] {
            doc()->SetCellString(0, 3, 0, QStringLiteral("a"));
            // Rows and a sheet are inserted inside this step, so the step keeps whole sheets. Its
            // earlier write at row 3 moves to row 5.
            doc()->InsertRow(0, 2, 0);
            doc()->SetCellString(0, 0, 0, QStringLiteral("b"));
            doc()->InsertSheet(2, 1);
        },
        QStringLiteral("形状"));
    ASSERT_EQ(doc()->GetTotalSheets(), 3);
    EXPECT_EQ(doc()->GetRows(0), 32);
    cell->Undo();
    EXPECT_EQ(doc()->GetTotalSheets(), 2);
    EXPECT_EQ(doc()->GetRows(0), 30);
    // Undo restores both sheets as they stood before this step, and these still hold the first
    // step's results.
    EXPECT_EQ(state(), done);
    EXPECT_EQ(text(0, 3), QString());
    cell->Redo();
    EXPECT_EQ(doc()->GetTotalSheets(), 3);
    EXPECT_EQ(text(0, 0), QStringLiteral("b"));
    EXPECT_EQ(text(0, 5), QStringLiteral("a"));
}

TEST_F(TCellTest, UndoAndRedoLeaveWhatChangedSinceOutsideTheHistory)
{
    doc()->SetCellNote(1, 1, 0, QStringLiteral("max=[10]\r\n"));
    cell->applySheet(
        0,
        [&] {
            doc()->SetCellString(1, 1, 0, QStringLiteral("12"));
            // The step adds the qualified line to the note.
            doc()->SetCellNote(1, 1, 0, QStringLiteral("max=[10]\r\nqualified=false\r\n"));
            doc()->SetCellFontStyle(1, 1, 0, 2);
            doc()->SetColWidth(0, 120, 1, 0);
        },
        QStringLiteral("判定"));
    // Then, outside the history: a note line, read-only input, a colour, a zoom.
    doc()->SetCellNote(1, 1, 0, doc()->GetCellNote(1, 1, 0) + QStringLiteral("Locked=true\r\n"));
    doc()->SetCellInput(1, 1, 0, 5);
    doc()->SetCellTextColor(1, 1, 0, 3);
    doc()->SetScreenScale(0, 1.5);
    const auto outside = [&] {
        return std::tuple(doc()->GetCellInput(1, 1, 0), doc()->GetCellTextColor(1, 1, 0),
                          doc()->GetScreenScale(0));
    };
    const auto kept = outside();

    cell->Undo();
    EXPECT_EQ(text(1, 1), QString());
    // Undo takes out only the step's own note line and keeps Locked. It restores the font style
    // and the column width, and leaves the input, colour and zoom set since.
    EXPECT_EQ(doc()->GetCellNote(1, 1, 0), QStringLiteral("max=[10]\r\nLocked=true\r\n"));
    EXPECT_EQ(doc()->GetCellFontStyle(1, 1, 0), 0);
    EXPECT_EQ(doc()->GetColWidth(0, 1, 0), CellSheet::kDefaultColWidth);
    EXPECT_EQ(outside(), kept);
    cell->Redo();
    EXPECT_EQ(text(1, 1), QStringLiteral("12"));
    // The line comes back after those written since.
    EXPECT_EQ(doc()->GetCellNote(1, 1, 0),
              QStringLiteral("max=[10]\r\nLocked=true\r\nqualified=false\r\n"));
    EXPECT_EQ(doc()->GetCellFontStyle(1, 1, 0), 2);
    EXPECT_EQ(doc()->GetColWidth(0, 1, 0), 120);
    EXPECT_EQ(outside(), kept);

    // A part written since keeps the later text.
    doc()->SetCellString(1, 1, 0, QStringLiteral("从工程"));
    // The text was written since the step, so it stays; the font style still goes back.
    cell->Undo();
    EXPECT_EQ(text(1, 1), QStringLiteral("从工程"));
    EXPECT_EQ(doc()->GetCellFontStyle(1, 1, 0), 0);
}

TEST_F(TCellTest, ASheetPutBackWholeKeepsWhatWasWrittenSince)
{
    // A copy onto a sheet, a row inserted: then a write and a zoom from outside the history.
    doc()->InsertSheet(1, 1);
    doc()->SetCurSheet(0);
    doc()->SetCellString(2, 2, 0, QStringLiteral("源"));
    cell->CopySheet(1, 0);
    doc()->SetCellString(3, 3, 1, QStringLiteral("后写"));
    doc()->SetScreenScale(1, 1.5);
    // Undoing the copy empties sheet 1 again but keeps the 1.5 zoom set afterwards.
    cell->Undo();
    EXPECT_EQ(doc()->GetCellString(2, 2, 1), QString());
    EXPECT_DOUBLE_EQ(doc()->GetScreenScale(1), 1.5);
    cell->Redo();
    EXPECT_EQ(doc()->GetCellString(2, 2, 1), QStringLiteral("源"));
    // Redo puts the copy back without losing the later write at (3,3).
    EXPECT_EQ(doc()->GetCellString(3, 3, 1), QStringLiteral("后写"));
    EXPECT_DOUBLE_EQ(doc()->GetScreenScale(1), 1.5);

    cell->InsertRow(4, 2, 0);
    doc()->SetCellString(0, 5, 0, QStringLiteral("新行"));
    cell->Undo();
    EXPECT_EQ(doc()->GetRows(0), 30);
    cell->Redo();
    // Text written into an inserted row comes back with the row on redo.
    EXPECT_EQ(text(0, 5), QStringLiteral("新行"));
    // Removed again, a row gives back what it held when it went.
    cell->DeleteRow(5, 1, 0);
    // Row 5 is deleted and restored, then written at column 1, deleted by redo and restored again.
    // It comes back with both texts it held when it was last deleted.
    cell->Undo();
    doc()->SetCellString(1, 5, 0, QStringLiteral("又写"));
    cell->Redo();
    cell->Undo();
    EXPECT_EQ(text(0, 5), QStringLiteral("新行"));
    EXPECT_EQ(text(1, 5), QStringLiteral("又写"));
}

TEST_F(TCellTest, WhatWasWrittenSinceAReshapingStepFollowsItsCellsBack)
{
    // A step that moves rows, columns or sheets among its writes; then, outside the
    // history, a text and a zoom where the cell and sheet it moved now stand.
    struct Place
    {
        // A cell position given as sheet, column and row.
        int sheet, col, row;
    };
    const struct
    {
        const char* what;
        std::function<void(CellDocument&)> change;
        Place before;
        // before is where the cell stands before the step, and after is where the step's change
        // moves it. For example, two rows inserted at row 1 move row 3 to row 5. A row inserted on
        // sheet 1 and sheet 0 removed move (sheet 1, row 3) to (sheet 0, row 4).
        Place after;
    } cases[] = {
        {"rows inserted above",
         [](CellDocument& d) { d.InsertRow(1, 2, 0); },
         {0, 1, 3},
         {0, 1, 5}},
        {"a row removed above",
         [](CellDocument& d) { d.DeleteRow(0, 1, 0); },
         {0, 1, 3},
         {0, 1, 2}},
        {"a column inserted left",
         [](CellDocument& d) { d.InsertCol(0, 1, 0); },
         {0, 1, 3},
         {0, 2, 3}},
        {"fewer rows below", [](CellDocument& d) { d.SetRows(20, 0); }, {0, 1, 3}, {0, 1, 3}},
        {"a sheet inserted before",
         [](CellDocument& d) { d.InsertSheet(0, 1); },
         {0, 1, 3},
         {1, 1, 3}},
        {"a sheet removed before, rows inserted",
         [](CellDocument& d) {
             d.InsertRow(0, 1, 1);
             d.DeleteSheet(0, 1);
         },
         {1, 1, 3},
         {0, 1, 4}},
    };
    // Sheet 1 gets 30 rows, so the cases working on it have rows to move.
    doc()->InsertSheet(1, 1);
    doc()->SetRows(30, 1);
    doc()->SetCurSheet(0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString name = QString::fromLatin1(c.what);
        doc()->SetCellString(c.before.col, c.before.row, c.before.sheet, QStringLiteral("旧"));
        // The step overwrites this cell with 步, so every undo must bring back 外.
        doc()->SetCellString(6, 0, 0, QStringLiteral("外"));
        cell->applySheet(
            0,
            [&] {
                doc()->SetCellString(6, 0, 0, QStringLiteral("步"));
                c.change(*doc());
            },
            name);
        ASSERT_EQ(doc()->GetCellString(c.after.col, c.after.row, c.after.sheet),
                  QStringLiteral("旧"));
        // Outside the history, a text and a zoom are set where the moved cell and its sheet now
        // stand.
        doc()->SetCellString(c.after.col, c.after.row, c.after.sheet, QStringLiteral("新"));
        doc()->SetScreenScale(c.after.sheet, 1.5);

        // Undo carries both back to the place before the step, and redo carries them forward
        // again.
        cell->Undo();
        EXPECT_EQ(doc()->GetCellString(c.before.col, c.before.row, c.before.sheet),
                  QStringLiteral("新"));
        EXPECT_DOUBLE_EQ(doc()->GetScreenScale(c.before.sheet), 1.5);
        cell->Redo();
        EXPECT_EQ(doc()->GetCellString(c.after.col, c.after.row, c.after.sheet),
                  QStringLiteral("新"));
        EXPECT_DOUBLE_EQ(doc()->GetScreenScale(c.after.sheet), 1.5);
        cell->Undo();
        EXPECT_EQ(doc()->GetCellString(c.before.col, c.before.row, c.before.sheet),
                  QStringLiteral("新"));
        EXPECT_EQ(doc()->GetCellString(6, 0, 0), QStringLiteral("外"));
        // Cleanup, so the next case starts without the text and the zoom.
        doc()->SetCellString(c.before.col, c.before.row, c.before.sheet, QString());
        doc()->SetScreenScale(c.before.sheet, 1.0);
    }
}

TEST_F(TCellTest, PicturesGoAndComeWithTheirStep)
{
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("p.png"));
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(png));
    const int start = doc()->GetImageCount();
    cell->applySheet(
        0,
        [&] {
            // The picture added inside the step leaves the document on undo, so the count drops to
            // start and the cell's index becomes -1. Redo adds the picture again at index start.
            const int index = doc()->AddImage(png);
            doc()->SetCellImage(1, 1, 0, index, 0, 2, 2);
        },
        QStringLiteral("图片"));
    ASSERT_EQ(doc()->GetImageCount(), start + 1);
    cell->Undo();
    EXPECT_EQ(doc()->GetImageCount(), start);
    EXPECT_EQ(doc()->GetCellImageIndex(1, 1, 0), -1);
    cell->Redo();
    EXPECT_EQ(doc()->GetImageCount(), start + 1);
    EXPECT_EQ(doc()->GetCellImageIndex(1, 1, 0), start);

    // A sheet appended from a file brings its picture along, and takes it away again.
    CellDocument other;
    other.SetCellImage(0, 0, 0, other.AddImage(png), 0, 2, 2);
    const QString file = dir.filePath(QStringLiteral("o.cll"));
    ASSERT_EQ(other.SaveFile(file, 0), 1);
    // Appending the saved sheet brings its picture along, one more image, and undo removes the
    // picture with the sheet.
    ASSERT_EQ(cell->AppendSheetFromFileEx(file, QString(), 0, -1), 1);
    ASSERT_EQ(doc()->GetImageCount(), start + 2);
    cell->Undo();
    EXPECT_EQ(doc()->GetImageCount(), start + 1);
    cell->Redo();
    EXPECT_EQ(doc()->GetImageCount(), start + 2);
}

TEST_F(TCellTest, WhatRunsInsideAStepJoinsIt)
{
    // A step of the owner's, pushed while the change runs.
    struct Flag : QUndoCommand
    {
        Flag(int& value, int from, int to) : value(value), from(from), to(to) {}
        // Sets the referenced int to from on undo and to to on redo.
        void undo() override { value = from; }
        void redo() override { value = to; }
        int& value;
        int from;
        int to;
    };
    int outside = 0;
    cell->applySheetIf(
        0,
        [&] {
            doc()->SetCellString(1, 1, 0, QStringLiteral("x"));
            outside = 1;
            // A QUndoCommand pushed while the change runs becomes part of the same step, so one
            // undo also sets outside back to 0.
            cell->PushUndoStep(new Flag(outside, 0, 1));
            return true;
        },
        QStringLiteral("编辑"));
    ASSERT_EQ(cell->undoStack()->count(), 1);
    cell->Undo();
    EXPECT_EQ(text(1, 1), QString());
    EXPECT_EQ(outside, 0);
    cell->Redo();
    EXPECT_EQ(text(1, 1), QStringLiteral("x"));
    EXPECT_EQ(outside, 1);

    // Refused: the owner's step is taken back with the change.
    cell->applySheetIf(
        0,
        [&] {
            outside = 2;
            // Refused: the pushed command is undone with the change, setting outside back to 1,
            // and no step is kept.
            cell->PushUndoStep(new Flag(outside, 1, 2));
            return false;
        },
        QStringLiteral("拒绝"));
    EXPECT_EQ(outside, 1);
    EXPECT_EQ(cell->undoStack()->count(), 1);

    // A command of the widget inside a step: one step.
    cell->applySheet(
        0,
        [&] {
            // Widget commands called inside a step add to it, so all three together raise the
            // count from 1 to 2.
            cell->InsertSheet(1, 1);
            doc()->SetCellString(0, 0, 1, QStringLiteral("新页"));
            cell->SetSheetLabel(1, QStringLiteral("附页"));
        },
        QStringLiteral("表页"));
    ASSERT_EQ(cell->undoStack()->count(), 2);
    EXPECT_EQ(doc()->GetSheetLabel(1), QStringLiteral("附页"));
    cell->Undo();
    EXPECT_EQ(doc()->GetTotalSheets(), 1);
    cell->Redo();
    EXPECT_EQ(doc()->GetCellString(0, 0, 1), QStringLiteral("新页"));
    EXPECT_EQ(doc()->GetSheetLabel(1), QStringLiteral("附页"));
}

// A file of the owner's, as a value: undo sets from, redo sets to, unless told to fail with
// an error; then the value stays and the step says why.
struct ScriptedFileStep : CellOwnStep
{
    ScriptedFileStep(int& value, int from, int to) : value(value), from(from), to(to) {}
    void undo() override { take(from, failUndo); }
    void redo() override { take(to, failRedo); }
    // Clears the last failure first. Then it either records a failure with the given error and
    // leaves the value, or sets the value to target.
    void take(int target, int error)
    {
        failure = {};
        if (error != 0)
            failure = {QStringLiteral("/work/drawing"), error, QStringLiteral("refused")};
        else
            value = target;
    }
    int& value;
    int from;
    int to;
    // The error numbers to report on the next undo or redo; 0 lets that call succeed.
    int failUndo = 0;
    int failRedo = 0;
};

// Undo and redo of a step that holds two files of the owner's: when the second file to be
// taken cannot be, the first goes back and the document is not touched, so the window hears
// of no change; only a first file that cannot go back either is a change, and the step says
// so (partial). Once the files can be written, the step goes whole.
TEST_F(TCellTest, AnOwnersStepThatCannotBeTakenLeavesEverythingAsItWas)
{
    const struct
    {
        const char* what;
        bool undoing;
        bool backFails;
    } cases[] = {
        {"undo", true, false},
        {"undo, the later file cannot go back", true, true},
        {"redo", false, false},
        {"redo, the earlier file cannot go back", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a fresh widget and a fresh history.
        cell = std::make_unique<TCell>();
        int earlier = 0;
        int later = 0;
        auto* earlierStep = new ScriptedFileStep(earlier, 0, 1);
        auto* laterStep = new ScriptedFileStep(later, 0, 1);
        // One group holds a cell write and two owner's steps, so undo and redo take all three
        // together.
        cell->beginUndoGroup(QStringLiteral("作图"));
        cell->applySheet(
            0, [&] { doc()->SetCellString(1, 1, 0, QStringLiteral("x")); }, QStringLiteral("作图"));
        cell->PushUndoStep(earlierStep);
        cell->PushUndoStep(laterStep);
        cell->endUndoGroup();
        // For the redo cases the group is undone first, so both values start at 0.
        if (!c.undoing)
            cell->Undo();
        const QString shown = text(1, 1);
        const int before = c.undoing ? 1 : 0;
        ASSERT_EQ(earlier, before);
        ASSERT_EQ(later, before);
        // Undo takes the later file first, redo the earlier one.
        ScriptedFileStep* first = c.undoing ? laterStep : earlierStep;
        ScriptedFileStep* second = c.undoing ? earlierStep : laterStep;
        (c.undoing ? second->failUndo : second->failRedo) = ENOSPC;
        // The second file to be taken now fails with ENOSPC. With backFails, putting the first
        // file back fails with EIO as well.
        if (c.backFails)
            (c.undoing ? first->failRedo : first->failUndo) = EIO;
        QSignalSpy changed(cell.get(), &TCell::OnChangeCell);
        QSignalSpy taken(cell.get(), &TCell::OnUndoRedo);
        QSignalSpy refused(cell.get(), &TCell::OnStepRefused);
        // Example, undo with backFails: later goes from 1 to 0 and earlier fails. Later then
        // cannot return to 1, so the step reports partial, one change event fires, later stays 0
        // and earlier stays 1.
        c.undoing ? cell->Undo() : cell->Redo();
        ASSERT_EQ(refused.count(), 1);
        EXPECT_EQ(refused.at(0).at(0).toBool(), c.undoing);
        EXPECT_EQ(cell->LastStepFailure().error, ENOSPC);
        EXPECT_EQ(cell->LastStepFailure().partial, c.backFails);
        EXPECT_EQ(changed.count(), c.backFails ? 1 : 0);
        // A refused step emits OnStepRefused instead of OnUndoRedo and leaves the undo and redo
        // states where they were.
        EXPECT_EQ(taken.count(), 0);
        EXPECT_EQ(text(1, 1), shown);
        EXPECT_EQ(second->value, before);
        EXPECT_EQ(first->value, c.backFails ? 1 - before : before);
        EXPECT_EQ(cell->GetUndoState(), c.undoing ? 1 : 0);
        EXPECT_EQ(cell->GetRedoState(), c.undoing ? 0 : 1);

        for (ScriptedFileStep* step : {first, second})
            step->failUndo = step->failRedo = 0;
        // With the failures cleared, the same command goes through whole.
        c.undoing ? cell->Undo() : cell->Redo();
        EXPECT_FALSE(cell->LastStepFailure().Failed());
        EXPECT_EQ(earlier, 1 - before);
        EXPECT_EQ(later, 1 - before);
        EXPECT_NE(text(1, 1), shown);
    }
}

// Before an unsaved document is thrown away, its owner's files go back to the save newest
// first; a step that cannot be taken stops the walk, so the files stand where one step of
// the history left them, and taking the document up again brings them all forward.
TEST_F(TCellTest, OwnersFilesGoBackToTheSaveUpToAStepThatCannot)
{
    int files[3] = {0, 0, 0};
    ScriptedFileStep* steps[3] = {};
    for (int k = 0; k < 3; ++k) {
        // Three steps, each setting one value to 1 through its own applySheetIf.
        steps[k] = new ScriptedFileStep(files[k], 0, 1);
        cell->applySheetIf(
            0,
            [&] {
                doc()->SetCellString(k, 1, 0, QStringLiteral("x"));
                cell->PushUndoStep(steps[k]);
                return true;
            },
            QStringLiteral("编辑"));
    }
    steps[1]->failUndo = EIO;
    // The walk goes newest first. steps[2] takes its file back to 0, then steps[1] fails with EIO
    // and stops the walk, so files[1] and files[0] stay 1.
    cell->RevertOwnStepsToSaved();
    EXPECT_EQ(cell->LastStepFailure().error, EIO);
    EXPECT_EQ(files[2], 0);
    EXPECT_EQ(files[1], 1);
    EXPECT_EQ(files[0], 1) << "the steps before the one that could not be undone stay";
    // ResumeOwnSteps clears the failure and brings the file of steps[2] forward to 1 again.
    cell->ResumeOwnSteps();
    EXPECT_FALSE(cell->LastStepFailure().Failed());
    EXPECT_EQ(files[2], 1);
}

} // namespace
