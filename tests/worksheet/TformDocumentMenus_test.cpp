/*
 * Drives the main window with worksheet windows open and checks the menus a worksheet document
 * adds or runs. The menu bar gains the edit menu only while a worksheet subwindow is active, and
 * the editing mode shows or hides the row, column and grouping entries. Right-clicks on cells and
 * sheet tabs run the entry whose action data matches a number. The phrase and reference-content
 * setup dialogs write their results back, and formatted copy and paste keep protected, locked and
 * merged read-only cells. The rightClick helper queues a zero-delay timer before sending the
 * context-menu event, so its lambda runs while the popup is open, reads the entries and triggers
 * the chosen one.
 */
#include "worksheet/TformDocument.h"

#include "../support/ButtonTexts.h"
#include "../support/ScriptedPrompt.h"
#include "../support/TestEnvironment.h"
#include "WorksheetMainFixture.h"
#include "app/mainwindow/TformMain.h"
#include "core/CellNoteProps.h"
#include "core/CenterController.h"
#include "core/Settings.h"
#include "platform/cellview/TCell.h"
#include "worksheet/FrequentPhrases.h"
#include "worksheet/TformCellRefFields.h"
#include "worksheet/TformFrequentWordsSetup.h"
#include "worksheet/TformSpecialChar.h"
#include "worksheet/WorksheetSettingsCommands.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTabBar>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

namespace {

using ButtonText::ok;

// Adds two helpers that turn menus into text lists, so each test can compare them with a single
// QStringList equality.
class TformDocumentMenusTest : public WorksheetMainFixture
{
protected:
    // Passes a fixed 1000 by 760 size for the main window to the fixture.
    TformDocumentMenusTest() : WorksheetMainFixture(QSize(1000, 760)) {}

    // Top-level menu bar titles in bar order; the first test compares whole lists, so both the
    // order and the count matter.
    QStringList barMenus() const
    {
        QStringList titles;
        for (QAction* action : main->menuBar()->actions())
            titles << action->text();
        return titles;
    }
    // Right-clicks pos of widget and picks the entry number from the menu that opens; the
    // menu's texts are returned ("-" for a separator).
    static QStringList rightClick(QWidget* widget, QPoint pos, int number,
                                  const QString& screenshot = {})
    {
        QStringList shown;
        // The timer must be queued before sendEvent below. It fires on the next event-loop pass,
        // which is the one the open menu runs, so the active popup widget is that menu.
        QTimer::singleShot(0, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_NE(menu, nullptr);
            for (QAction* action : menu->actions())
                shown << (action->isSeparator() ? QStringLiteral("-") : action->text());
            // The picture is taken while the menu is still on screen; an empty file name skips it.
            if (!screenshot.isEmpty())
                menu->grab().save(QDir(TestEnvironment::outputDir()).filePath(screenshot));
            // Matches each action's data value, not its text. When several actions carry the
            // number the last one wins, and when none does nothing is triggered.
            QAction* chosen = nullptr;
            for (QAction* action : menu->actions())
                if (action->data().toInt() == number)
                    chosen = action;
            // The menu is closed before the entry is triggered, so the entry runs with no popup
            // active.
            menu->close();
            if (chosen)
                chosen->trigger();
        });
        // pos is in the widget's own coordinates, and the global position is derived from it, as a
        // real right-click reports both.
        QContextMenuEvent event(QContextMenuEvent::Mouse, pos, widget->mapToGlobal(pos));
        QApplication::sendEvent(widget, &event);
        // Holds the texts the lambda collected while the menu was open.
        return shown;
    }
};

TEST_F(TformDocumentMenusTest, EditMenuStandsAfterFileWhileAWorksheetWindowIsOpen)
{
    // The bar without any worksheet window; it is used both for the insertion check and for the
    // check after closing.
    const QStringList without = barMenus();
    TformDocument* window = open();
    ASSERT_TRUE(window);
    // Clearing the active subwindow first makes the next call a real change, so the activation
    // handler runs even if the new window was already active.
    main->mdiArea->setActiveSubWindow(nullptr);
    main->mdiArea->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(window->parentWidget()));
    QStringList with = without;
    // The edit menu is expected at index 1, directly after the first bar menu.
    with.insert(1, QStringLiteral("编辑(&E)"));
    EXPECT_EQ(barMenus(), with);
    // Only visible actions are listed, so entries hidden by the editing mode do not appear.
    QStringList items;
    for (QAction* action : window->mnuEdit->actions())
        if (action->isVisible())
            items << (action->isSeparator() ? QStringLiteral("-") : action->text());
    EXPECT_EQ(items,
              QStringList({QStringLiteral("撤消"), QStringLiteral("恢复操作"),
                           QStringLiteral("对齐方式...(&A)"), QStringLiteral("插入图片...(&G)"),
                           QStringLiteral("单元格锁定(&K)"), QStringLiteral("表页(&S)"),
                           QStringLiteral("单元格打印设置(&C)..."), QStringLiteral("-"),
                           QStringLiteral("复制"), QStringLiteral("剪切"), QStringLiteral("粘贴"),
                           QStringLiteral("格式复制"), QStringLiteral("格式粘贴")}));
    // The row and column items follow the edit mode, also in a window opened after the switch.
    {
        // The switch to full editing asks for confirmation, which is answered with the yes button.
        ScriptedPrompt prompt;
        prompt.pressButton(QStringLiteral("是(&Y)"));
        main->mnuFullEdit->trigger();
    }
    // Returns how many of the ten row, column and grouping actions are visible: 10 under full
    // editing, 0 under limited editing.
    auto hiddenItems = [](TformDocument* w) {
        int visible = 0;
        for (const char* name :
             {"mnuInsertCol", "mnuInsertRow", "mnuAppendCol", "mnuAppendRow", "mnuDeleteCol",
              "mnuDeleteRow", "mnuGroupCell", "mnuUngroupCell", "mnuGroupCol", "mnuGroupRow"})
            visible += w->findChild<QAction*>(QString::fromLatin1(name))->isVisible() ? 1 : 0;
        return visible;
    };
    EXPECT_EQ(hiddenItems(window), 10);
    // With the modified flag cleared, close() goes through without a save prompt.
    window->SetModified(false);
    window->close();
    // Flushes deferred deletions so that the bar is checked only after the window is really gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(barMenus(), without);
    TformDocument* again = open();
    EXPECT_EQ(hiddenItems(again), 10);
    // Switching back to limited editing hides the entries in the already open window at once.
    main->mnuLimitedEdit->trigger();
    EXPECT_EQ(hiddenItems(again), 0);
}

TEST_F(TformDocumentMenusTest, RightClicksOnCellsAndTabsRunTheirEntries)
{
    TformDocument* window = open();
    ASSERT_TRUE(window);
    TCell* cell = window->docCell;
    main->mdiArea->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(window->parentWidget()));
    // cellRect is in the cell widget's coordinates while mouse events go to its viewport, hence
    // the mapFrom. Column 3, row 4 is a value cell.
    const QPoint onValue = cell->viewport()->mapFrom(cell, cell->cellRect(3, 4).center());
    // Number 0 is passed here; the test checks only the listed texts and saves a picture of the
    // menu.
    const QStringList shown =
        rightClick(cell->viewport(), onValue, 0, QStringLiteral("TformDocument_cellmenu.png"));
    EXPECT_EQ(shown.value(0), QStringLiteral("复制(&C)"));
    EXPECT_EQ(shown.value(1), QStringLiteral("剪切(&U)"));
    EXPECT_TRUE(shown.contains(QStringLiteral("常用词语(&W)...")));

    // The tab menu appends a sheet.
    QTabBar* tabs = cell->sheetTabs();
    QStringList tabEntries;
    // Uses the same timer technique as rightClick, written out because the tab menu is opened by
    // the customContextMenuRequested signal rather than by a context-menu event.
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        QAction* append = nullptr;
        for (QAction* action : menu->actions()) {
            tabEntries << action->text();
            // 1042 is the data value of the append entry; the sheet count below shows that it ran.
            if (action->data().toInt() == 1042)
                append = action;
        }
        menu->close();
        append->trigger();
    });
    // Emitting the signal calls the connected slot with the tab's centre in tab-bar coordinates,
    // as a right-click on the tab would.
    emit tabs->customContextMenuRequested(tabs->tabRect(0).center());
    EXPECT_EQ(tabEntries,
              QStringList({QStringLiteral("追加表页(&A)..."), QStringLiteral("克隆表页(&C)..."),
                           QStringLiteral("删除表页(&D)..."), QStringLiteral("重命名(&R)..."),
                           QStringLiteral("打印本页(&P)...")}));
    // The template has one sheet, so the append makes two, and the new sheet at index 1 is
    // labelled with the number 2.
    EXPECT_EQ(cell->document()->GetTotalSheets(), 2);
    EXPECT_EQ(cell->document()->GetSheetLabel(1), QStringLiteral("第2页"));

    // 1208 on the property rows collects the label and value pairs.
    main->controller->refContents.clear();
    cell->document()->SetCurSheet(0);
    // Columns 0 to 1, rows 2 to 3: the labels are in column 0 and the bound values in column 1.
    cell->selectRange(0, 2, 1, 3);
    // Both label cells are set to input 5, the read-only state the other tests check on heading
    // cells.
    cell->document()->SetCellInput(0, 2, 0, 5);
    cell->document()->SetCellInput(0, 3, 0, 5);
    rightClick(cell->viewport(), cell->viewport()->mapFrom(cell, cell->cellRect(0, 2).center()),
               1208);
    EXPECT_EQ(main->controller->refContents, QStringList({QStringLiteral("工程名称=滨江花园"),
                                                          QStringLiteral("施工单位=手写单位")}));
}

TEST_F(TformDocumentMenusTest, SettingsLaunchersOfPhrasesAndReferenceContents)
{
    // Both launchers are enabled with no worksheet window open.
    ASSERT_TRUE(main->mnuFrequentWodsSetup->isEnabled());
    ASSERT_TRUE(main->mnuCellRefFields->isEnabled());
    ScriptedPrompt prompt;
    // The handler edits the first phrase cell and returns the result of clicking the OK button, so
    // the dialog closes as accepted.
    prompt.onDialog([](QDialog& dialog) {
        auto& setup = static_cast<TformFrequentWordsSetup&>(dialog);
        setup.strgridWords->item(0, 0)->setText(QStringLiteral("经检查符合要求"));
        return ScriptedPrompt::click(dialog, QStringLiteral("确定(&O)"));
    });
    main->mnuFrequentWodsSetup->trigger();
    // Read back from storage, the list holds exactly the one edited phrase.
    EXPECT_EQ(FrequentPhrases::Read(), QStringList({QStringLiteral("经检查符合要求")}));

    // A preset pair in name=value form; the dialog shows the value in row 0, column 1, and the
    // edit there replaces it.
    main->controller->refContents = {QStringLiteral("工程名称=滨江")};
    prompt.onDialog([](QDialog& dialog) {
        auto& fields = static_cast<TformCellRefFields&>(dialog);
        fields.vleCellRefFields->item(0, 1)->setText(QStringLiteral("滨江二期"));
        return ScriptedPrompt::click(dialog, QStringLiteral("确定(&O)"));
    });
    main->mnuCellRefFields->trigger();
    EXPECT_EQ(main->controller->refContents, QStringList({QStringLiteral("工程名称=滨江二期")}));
}

TEST_F(TformDocumentMenusTest, FormattedPasteBetweenWindowsLeavesProtectedCells)
{
    TformDocument* first = open();
    ASSERT_TRUE(first);
    // Adds a second record, pt 6, whose file W6.cll is written from the same filled template just
    // below.
    addRecord(6, QStringLiteral("第二张"), QStringLiteral("W6"));
    {
        CellDocument other;
        fillTemplate(other);
        // SaveFile returns 1 on success.
        ASSERT_EQ(other.SaveFile(work.filePath(QStringLiteral("W6.cll")), 0), 1);
    }
    auto* node6 = new QTreeWidgetItem(node->parent(), {QStringLiteral("第二张")});
    // Attaches to node6 the record data the project reads when OpenDocument opens record 6.
    SetNodeRec(node6, NodeRec{6, 3210, templatePt, true, 0, false});
    auto* second = qobject_cast<TformDocument*>(project->OpenDocument(6, node6, 0));
    ASSERT_TRUE(second);
    CellDocument& source = *first->docCell->document();
    CellDocument& target = *second->docCell->document();
    // The target's first note is kept to prove the paste leaves it alone; the edit-mode test shows
    // that mark indexes are stored in that note.
    const QString notes = target.GetCellNote(0, 0, 0);
    source.SetCellString(3, 5, 0, QStringLiteral("3"));
    // A green background on (4,5) gives the copied block a format as well as values.
    source.SetCellBackColor(4, 5, 0, source.FindColorIndex(qRgb(0, 200, 0), 1));
    // The block spans columns 0 to 4 and rows 0 to 5, headings included, so the paste at (0,0)
    // meets the target's protected cells at the same positions.
    first->docCell->selectRange(0, 0, 4, 5);
    first->mnuFormattedCopy->trigger();

    target.SetCellString(2, 4, 0, QStringLiteral("锁定的值"));
    // Marking (2,4) as Locked in its note protects it, and the paste at (0,0) lands exactly on it.
    CellNoteProps::SetCellNoteValue(target, 0, 2, 4, QStringLiteral("Locked"),
                                    QStringLiteral("true"));
    second->docCell->MoveToCell(0, 0);
    second->mnuFormattedPaste->setEnabled(true);
    second->mnuFormattedPaste->trigger();
    // Read-only headings and the locked cell keep their texts; the rest came over, judged.
    EXPECT_EQ(target.GetCellString(2, 4, 0), QStringLiteral("锁定的值"));
    EXPECT_EQ(target.GetCellString(0, 0, 0), QStringLiteral("项目"));
    // Pasted values are judged on arrival: 3 in (3,5) gets qualified=false, the same result the
    // clipboard test gets with a plain paste.
    EXPECT_EQ(target.GetCellString(3, 5, 0), QStringLiteral("3"));
    EXPECT_EQ(CellNoteProps::GetCellNoteValue(target, 0, 3, 5, QStringLiteral("qualified")),
              QStringLiteral("false"));
    EXPECT_EQ(target.GetCellNote(0, 0, 0), notes);
    EXPECT_TRUE(second->IsModified());
}

// A read-only label merged over two cells stays one merged label under a formatted paste,
// whichever editing mode; the rest of the block comes over with its own merges.
TEST_F(TformDocumentMenusTest, FormattedPasteKeepsMergedReadOnlyLabels)
{
    // Runs the same scenario once per editing mode, and closes each window so the next round opens
    // a fresh one.
    for (bool full : {false, true}) {
        SCOPED_TRACE(full ? "full editing" : "limited editing");
        (full ? main->mnuFullEdit : main->mnuLimitedEdit)->setChecked(true);
        TformDocument* window = open();
        ASSERT_TRUE(window);
        CellDocument& doc = *window->docCell->document();
        // The protected label covers columns 0 and 1 of row 7 and is set to input 5, the read-only
        // state.
        doc.MergeCells(0, 7, 1, 7, 0);
        doc.SetCellString(0, 7, 0, QStringLiteral("合并的标签"));
        doc.SetCellInput(0, 7, 0, 5);
        // The block: a merged pair over a free row and values below.
        doc.MergeCells(2, 8, 3, 8, 0);
        doc.SetCellString(2, 8, 0, QStringLiteral("上"));
        doc.SetCellString(2, 9, 0, QStringLiteral("左"));
        doc.SetCellString(3, 9, 0, QStringLiteral("中"));
        doc.SetCellString(4, 9, 0, QStringLiteral("右"));
        // The copied block is columns 2 to 4, rows 8 to 9, which is 3 by 2 cells.
        window->docCell->selectRange(2, 8, 4, 9);
        window->mnuFormattedCopy->trigger();

        // Pasting at (0,6) shifts the block by (-2,-2): the merged pair lands on (0,6)-(1,6), and
        // the row of values lands on row 7 over the merged label.
        window->docCell->MoveToCell(0, 6);
        window->mnuFormattedPaste->setEnabled(true);
        window->mnuFormattedPaste->trigger();
        int c1, r1, c2, r2;
        // GetMergeRange fills in the bounds of the merge that holds the given cell.
        doc.GetMergeRange(0, 7, 0, c1, r1, c2, r2);
        EXPECT_EQ(QRect(QPoint(c1, r1), QPoint(c2, r2)), QRect(QPoint(0, 7), QPoint(1, 7)));
        EXPECT_EQ(doc.GetCellString(0, 7, 0), QStringLiteral("合并的标签"));
        // The covered half of the label stays empty instead of taking the block's middle value.
        EXPECT_EQ(doc.GetCellString(1, 7, 0), QString());
        doc.GetMergeRange(0, 6, 0, c1, r1, c2, r2);
        EXPECT_EQ(QRect(QPoint(c1, r1), QPoint(c2, r2)), QRect(QPoint(0, 6), QPoint(1, 6)));
        EXPECT_EQ(doc.GetCellString(0, 6, 0), QStringLiteral("上"));
        // Only the third value lands, at column 2 just outside the label; the left and middle
        // values fall on the protected pair and are dropped.
        EXPECT_EQ(doc.GetCellString(2, 7, 0), QStringLiteral("右"));

        window->SetModified(false);
        // Each round closes with CloseWindow and flushes the deferred delete, so the next round
        // starts with a new window.
        window->CloseWindow();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(TformDocumentMenusTest, SpecialCharacterDialogScreenshot)
{
    // Parented to the main window and shown non-modally, so it can be grabbed.
    TformSpecialChar dialog(main.get());
    dialog.show();
    // Makes the cell at row 0, column 3 of Grid(1) current; the Selected() check below reads that
    // cell's character.
    dialog.Grid(1)->setCurrentCell(0, 3);
    // The grab is taken only after the window is exposed, so the dialog is painted as shown.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_TRUE(dialog.grab().save(
        QDir(TestEnvironment::outputDir()).filePath(QStringLiteral("TformSpecialChar.png"))));
    EXPECT_EQ(dialog.Selected(), QStringLiteral("＊"));
}

} // namespace
