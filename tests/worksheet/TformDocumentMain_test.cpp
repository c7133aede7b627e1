/*
 * Tests the worksheet window inside the main window. The project opens it through the factory
 * registered in SetUp and puts it in an MDI sub-window with a document button, and the main
 * window's shared tool bars follow the active window and its current cell. The tests cover
 * opening, editing, saving and closing, the two edit modes, an unreadable file, the format tool
 * bars, Delete and Ctrl+X over mixed cells, and a preview frame. TearDown clears the factory and
 * flushes deferred deletes before the base fixture tears down, so closed windows are really
 * destroyed between tests.
 */
#include "worksheet/TformDocument.h"

#include "../support/ScriptedPrompt.h"
#include "WorksheetFixture.h"
#include "app/mainwindow/TformMain.h"
#include "core/CellNoteProps.h"
#include "core/CenterController.h"
#include "core/DhSpeedButton.h"
#include "core/NodeTree.h"
#include "core/RecentLists.h"
#include "core/Settings.h"
#include "platform/cellview/TCell.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QUndoStack>
#include <map>

namespace {

// The worksheet window inside the main window, opened by the project through its factory.
class TformDocumentMainTest : public WorksheetFixture
{
protected:
    void SetUp() override
    {
        WorksheetFixture::SetUp();
        // Turns off the tip at start so no tip window appears when the main window is made.
        Settings().write(SettingKeys::ViewTipAtStart, false);
        main = std::make_unique<TformMain>();
        main->resize(900, 700);
        main->show();
        TformDocument::RegisterDocumentFactory();
    }

    void TearDown() override
    {
        // The factory is cleared before the main window goes, so nothing can open a worksheet
        // during teardown.
        ProjectFile::SetDocumentFactory({});
        main.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        WorksheetFixture::TearDown();
    }

    // Selects a cell with a click in its middle, as the user does.
    static void click(TformDocument& window, int col, int row)
    {
        // cellRect is in the view's own coordinates and is mapped into the viewport, which is the
        // widget that receives mouse events.
        const QRect rect = window.docCell->cellRect(col, row);
        QTest::mouseClick(window.docCell->viewport(), Qt::LeftButton, {},
                          window.docCell->viewport()->mapFrom(window.docCell, rect.center()));
    }

    std::unique_ptr<TformMain> main;
};

} // namespace

TEST_F(TformDocumentMainTest, OpenEditActivateAndClose)
{
    // A project added to the recent list behind the main window's back shows up once a
    // worksheet window is made.
    const QString recent = QStringLiteral("/nowhere/recent-site.kpj");
    ASSERT_TRUE(RecentLists::AddProject(recent));
    // Looks for the recent project among the actions of the main window's recent-project menu, by
    // the path in each action's data.
    const auto listed = [&] {
        for (const QAction* action : main->menuRecentProject->actions())
            if (action->data().toString() == recent)
                return true;
        return false;
    };
    EXPECT_FALSE(listed());
    // QPointer turns null when the window is destroyed, which the end of the test checks after
    // close.
    QPointer<TformWithButton> opened = project->OpenDocument(worksheetPt, node, 0);
    ASSERT_TRUE(opened);
    EXPECT_TRUE(listed());
    auto* window = qobject_cast<TformDocument*>(opened.data());
    ASSERT_TRUE(window);
    EXPECT_TRUE(qobject_cast<QMdiSubWindow*>(window->parentWidget()));
    ASSERT_EQ(main->controller->DocButtonCount(), 1);
    DhSpeedButton* button = main->controller->DocButton(0);
    EXPECT_EQ(button->text(), QStringLiteral("钢筋检验批"));
    EXPECT_FALSE(button->property("unsaved").toBool());
    EXPECT_EQ(project->Documents().size(), 1u);
    // Opening it again shows the same window.
    EXPECT_EQ(project->OpenDocument(worksheetPt, node, 0), opened.data());

    // Activation sets the cell tools from the current cell, here a measured value.
    window->docCell->MoveToCell(3, 5);
    // Clearing and then resetting the active sub-window forces a new activation, even though the
    // window may already be active.
    main->mdiArea->setActiveSubWindow(nullptr);
    main->mdiArea->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(window->parentWidget()));
    EXPECT_TRUE(main->ToolButtonSaveDoc->isEnabled());
    EXPECT_TRUE(main->toolbtnCut->isEnabled());
    // Undo is off because nothing has been edited yet.
    EXPECT_FALSE(main->toolbtnUndo->isEnabled());

    window->docCell->MoveToCell(3, 5);
    window->docCell->setFocus();
    // Typing 9 at (3,5) marks the document button unsaved and turns Undo on.
    QTest::keyClicks(window->docCell, QStringLiteral("9"));
    QTest::keyClick(window->docCell, Qt::Key_Return);
    EXPECT_TRUE(button->property("unsaved").toBool());
    EXPECT_TRUE(main->toolbtnUndo->isEnabled());
    // Saving through the shared button clears the mark.
    main->ToolButtonSaveDoc->trigger();
    EXPECT_FALSE(window->IsModified());
    EXPECT_FALSE(button->property("unsaved").toBool());

    // After Return the cursor has moved, and a new value makes the window modified again before
    // closing.
    QTest::keyClicks(window->docCell, QStringLiteral("8"));
    QTest::keyClick(window->docCell, Qt::Key_Return);
    {
        ScriptedPrompt prompt;
        // Close asks about saving. Yes saves, and CloseWindow returns true.
        prompt.pressButton(QStringLiteral("是(&Y)"));
        EXPECT_TRUE(window->CloseWindow());
    }
    // The window is deleted later, so deferred deletes must be flushed before the QPointer and the
    // button count are checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(opened);
    EXPECT_EQ(main->controller->DocButtonCount(), 0);
    EXPECT_TRUE(project->Documents().empty());
    EXPECT_FALSE(main->ToolButtonSaveDoc->isEnabled())
        << "the worksheet tool bar goes with the last window";
    // The save on close wrote the worksheet file.
    EXPECT_TRUE(QFile::exists(worksheetFile()));
}

TEST_F(TformDocumentMainTest, FullEditShowsHeadingsOfAnEditWindow)
{
    // Full editing is chosen before opening, so the window opens with the top labels shown.
    main->mnuFullEdit->setChecked(true);
    auto* window = qobject_cast<TformDocument*>(project->OpenDocument(worksheetPt, node, 0));
    ASSERT_TRUE(window);
    EXPECT_EQ(window->docCell->document()->IsTopLabelShown(0), 1);
    // Under full editing a read-only cell may be opened but keeps its text.
    window->docCell->MoveToCell(0, 0);
    window->docCell->setFocus();
    // F2 opens the editor on the read-only heading, but the typed x is not stored.
    QTest::keyClick(window->docCell, Qt::Key_F2);
    QTest::keyClicks(window->docCell->editor(), QStringLiteral("x"));
    QTest::keyClick(window->docCell->editor(), Qt::Key_Return);
    EXPECT_EQ(window->docCell->document()->GetCellString(0, 0, 0), QStringLiteral("项目"));
    // Switching to limited editing hides the labels on the already open window.
    main->mnuLimitedEdit->trigger();
    EXPECT_EQ(window->docCell->document()->IsTopLabelShown(0), 0);
    // Clearing the modified flag keeps CloseWindow from asking about saving.
    window->SetModified(false);
    window->CloseWindow();
}

TEST_F(TformDocumentMainTest, UnreadableWorksheetOpensNoWindow)
{
    // A file that cannot be read. The OK answers the error box that OpenDocument shows.
    writeFile(worksheetFile(), "damaged");
    ScriptedPrompt prompt;
    prompt.pressButton(QStringLiteral("确定(&O)"));
    EXPECT_EQ(project->OpenDocument(worksheetPt, node, 0), nullptr);
    EXPECT_EQ(main->controller->DocButtonCount(), 0);
    EXPECT_TRUE(main->mdiArea->subWindowList().isEmpty());
    // The failed open leaves no window or button and does not rewrite the file.
    EXPECT_EQ(readFile(worksheetFile()), QByteArray("damaged"));
}

TEST_F(TformDocumentMainTest, SelectedCellDrivesTheFormatToolBarsAndFontDisplay)
{
    auto* window = qobject_cast<TformDocument*>(project->OpenDocument(worksheetPt, node, 0));
    ASSERT_TRUE(window);
    CellDocument& doc = *window->docCell->document();
    // (3,4) gets a named font, size 14, style 2|8, align 4|32 and text style 2. The checks below
    // show which buttons each of these turns on.
    doc.SetCellFont(3, 4, 0, doc.FindFontIndex(QStringLiteral("黑体"), 1));
    doc.SetCellFontSize(3, 4, 0, 14);
    doc.SetCellFontStyle(3, 4, 0, 2 | 8);
    doc.SetCellAlign(3, 4, 0, 4 | 32);
    doc.SetCellTextStyle(3, 4, 0, 2);
    doc.SetCellFontSize(4, 4, 0, 12);
    doc.SetCellFontStyle(4, 4, 0, 4);
    doc.SetCellAlign(4, 4, 0, 1 | 16);

    click(*window, 3, 4);
    EXPECT_TRUE(main->tlbCellFormat->isEnabled());
    EXPECT_TRUE(main->Combo_FontName->isEnabled());
    EXPECT_TRUE(window->actionCut->isEnabled());
    EXPECT_EQ(main->Combo_FontName->currentText(), QStringLiteral("黑体"));
    EXPECT_EQ(main->Combo_FontSize->currentText(), QStringLiteral("14"));
    EXPECT_TRUE(main->TB_FontStyleBold->isChecked());
    EXPECT_FALSE(main->TB_FontStyleItalic->isChecked());
    EXPECT_TRUE(main->TB_FontStyleUnderline->isChecked());
    EXPECT_TRUE(main->TB_FontAlignBet1->isChecked());
    EXPECT_TRUE(main->TB_FontAlignBet2->isChecked());
    EXPECT_FALSE(main->TB_FontAlignLeft->isChecked());
    EXPECT_TRUE(main->toolbtnCellWrap->isChecked());
    EXPECT_EQ(doc.GetCellFontStyle(3, 4, 0), 2 | 8) << "showing the font changes nothing";

    // The default font shows as 宋体.
    click(*window, 4, 4);
    EXPECT_EQ(main->Combo_FontName->currentText(), QStringLiteral("宋体"));
    EXPECT_EQ(main->Combo_FontSize->currentText(), QStringLiteral("12"));
    EXPECT_FALSE(main->TB_FontStyleBold->isChecked());
    EXPECT_TRUE(main->TB_FontStyleItalic->isChecked());
    EXPECT_FALSE(main->TB_FontStyleUnderline->isChecked());
    EXPECT_TRUE(main->TB_FontAlignLeft->isChecked());
    EXPECT_TRUE(main->TB_FontAlignbottom->isChecked());
    EXPECT_FALSE(main->TB_FontAlignBet1->isChecked());
    EXPECT_FALSE(main->toolbtnCellWrap->isChecked());

    // A read-only heading cell: the cell tools go off, copying stays, the lock commands
    // follow the cell.
    click(*window, 0, 0);
    EXPECT_FALSE(main->tlbCellFormat->isEnabled());
    EXPECT_FALSE(main->tlbCellBorder->isEnabled());
    EXPECT_FALSE(main->Combo_FontName->isEnabled());
    EXPECT_FALSE(window->actionCut->isEnabled());
    EXPECT_FALSE(window->actionPaste->isEnabled());
    EXPECT_TRUE(window->actionCopyText->isEnabled());
    EXPECT_TRUE(window->actionCellLock->isEnabled());
    EXPECT_FALSE(window->actionCellUnlock->isEnabled());

    // Returning to an editable cell turns the format tools back on.
    click(*window, 3, 5);
    EXPECT_TRUE(main->tlbCellFormat->isEnabled());
    EXPECT_TRUE(main->Combo_FontSize->isEnabled());
    window->SetModified(false);
    window->CloseWindow();
}

namespace {

struct DeletionCase
{
    const char* name;
    QRect selection;       // columns and rows, clicked then shift-clicked
    QList<QPoint> cleared; // cells whose text goes; the others keep theirs
    bool qualifiedAfter;   // jj once the cells are gone
};

// Turns a cell into a "col,row" text to use as a std::map key, because QPoint has no ordering. The
// test body splits it back into a point.
QString key(const QPoint& cell)
{
    return QStringLiteral("%1,%2").arg(cell.x()).arg(cell.y());
}

} // namespace

// Delete and Ctrl+X on selections over labels, locked cells, a merged label and judged
// values, in both edit modes: only cells the user may edit lose their text, as one undo
// step that Ctrl+Z takes back whole. Ctrl+X is 剪切, which a read-only current cell
// disables: there it takes nothing and leaves the clipboard.
TEST_F(TformDocumentMainTest, DeleteAndCutClearOnlyEditableCellsAsOneUndoStep)
{
    // Both "everything" cases clear the same nine cells, so heading rows are never cleared.
    // qualifiedAfter is true whenever (3,4) is cleared, because its failing verdict goes with it.
    const QList<DeletionCase> cases = {
        {"read-only heading row", QRect(QPoint(0, 0), QPoint(3, 0)), {}, false},
        {"locked cell", QRect(QPoint(1, 3), QPoint(1, 3)), {}, false},
        {"merged label", QRect(QPoint(0, 7), QPoint(2, 7)), {}, false},
        {"judged values", QRect(QPoint(3, 4), QPoint(3, 5)), {{3, 4}, {3, 5}}, true},
        {"everything",
         QRect(QPoint(0, 0), QPoint(5, 7)),
         {{0, 2}, {1, 2}, {0, 3}, {0, 4}, {2, 4}, {3, 4}, {0, 5}, {2, 5}, {3, 5}},
         true},
        {"everything below the headings",
         QRect(QPoint(0, 2), QPoint(5, 7)),
         {{0, 2}, {1, 2}, {0, 3}, {0, 4}, {2, 4}, {3, 4}, {0, 5}, {2, 5}, {3, 5}},
         true},
    };
    // Each edit mode gets a fresh window, closed at the end of its pass.
    for (bool full : {false, true}) {
        (full ? main->mnuFullEdit : main->mnuLimitedEdit)->setChecked(true);
        auto* window = qobject_cast<TformDocument*>(project->OpenDocument(worksheetPt, node, 0));
        ASSERT_TRUE(window);
        CellDocument& doc = *window->docCell->document();
        // A merged label over (0..2,7) with text and an input setting of 5, the setting the
        // template's read-only cells carry.
        doc.MergeCells(0, 7, 2, 7, 0);
        doc.SetCellString(0, 7, 0, QStringLiteral("合并的标签"));
        doc.SetCellInput(0, 7, 0, 5);
        // 12 is typed at (3,4) and fails its check. Return moves to (3,5), where 5 is typed. The
        // window starts each case unqualified, with node image 11.
        click(*window, 3, 4);
        QTest::keyClicks(window->docCell, QStringLiteral("12"));
        QTest::keyClick(window->docCell, Qt::Key_Return);
        QTest::keyClicks(window->docCell, QStringLiteral("5"));
        QTest::keyClick(window->docCell, Qt::Key_Return);
        ASSERT_EQ(doc.GetCellString(3, 4, 0), QStringLiteral("12"));
        ASSERT_EQ(doc.GetCellString(3, 5, 0), QStringLiteral("5"));
        ASSERT_FALSE(window->Jj());
        ASSERT_EQ(node->data(0, NodeImageRole).toInt(), 11);

        for (const DeletionCase& c : cases) {
            for (bool cut : {false, true}) {
                SCOPED_TRACE(testing::Message() << c.name << (full ? " full" : " limited")
                                                << (cut ? " ctrl+x" : " delete"));
                std::map<QString, QString> before;
                for (int col = c.selection.left(); col <= c.selection.right(); ++col)
                    for (int row = c.selection.top(); row <= c.selection.bottom(); ++row)
                        before[key({col, row})] = doc.GetCellString(col, row, 0);
                // The test reads index(), not count(), because undo moves the index but keeps the
                // commands.
                const int steps = window->docCell->undoStack()->index();
                // Ctrl+X with a read-only anchor is refused. For example, "everything" starts on
                // heading (0,0), so cut clears nothing and the worksheet stays unqualified, while
                // "everything below the headings" starts on (0,2) and clears all nine cells.
                const bool refused = cut && CellNoteProps::IsReadOnlyCell(
                                                doc, 0, c.selection.left(), c.selection.top());
                const QList<QPoint> cleared = refused ? QList<QPoint>() : c.cleared;
                const bool qualifiedAfter = !refused && c.qualifiedAfter;
                // A known text on the clipboard shows whether a refused cut or a Delete left the
                // clipboard alone.
                QApplication::clipboard()->setText(QStringLiteral("留在剪贴板"));
                // Click on the first corner, then Shift+click on the last, to select the range as
                // a user does.
                click(*window, c.selection.left(), c.selection.top());
                const QRect last =
                    window->docCell->cellRect(c.selection.right(), c.selection.bottom());
                QTest::mouseClick(
                    window->docCell->viewport(), Qt::LeftButton, Qt::ShiftModifier,
                    window->docCell->viewport()->mapFrom(window->docCell, last.center()));
                if (cut)
                    QTest::keyClick(window->docCell, Qt::Key_X, Qt::ControlModifier);
                else
                    QTest::keyClick(window->docCell, Qt::Key_Delete);

                // Every cell in the selection is checked: listed cells must be empty and all
                // others unchanged.
                for (const auto& [spot, text] : before) {
                    const QStringList parts = spot.split(QLatin1Char(','));
                    const QPoint cell(parts[0].toInt(), parts[1].toInt());
                    const QString now = doc.GetCellString(cell.x(), cell.y(), 0);
                    EXPECT_EQ(now, cleared.contains(cell) ? QString() : text) << spot.toStdString();
                }
                // The clear counts as one step when anything was cleared, and as no step
                // otherwise.
                EXPECT_EQ(window->docCell->undoStack()->index(),
                          steps + (cleared.isEmpty() ? 0 : 1));
                EXPECT_EQ(window->Jj(), qualifiedAfter);
                EXPECT_EQ(node->data(0, NodeImageRole).toInt(), qualifiedAfter ? 2 : 11);
                const QString verdict =
                    CellNoteProps::GetCellNoteValue(doc, 0, 3, 4, QStringLiteral("qualified"));
                EXPECT_EQ(verdict,
                          cleared.contains(QPoint(3, 4)) ? QString() : QStringLiteral("false"));
                if (cut && c.name == std::string("judged values")) {
                    // Carriage returns and the trailing line break are stripped, leaving the two
                    // cut values one per line.
                    EXPECT_EQ(QApplication::clipboard()->text().remove(QLatin1Char('\r')).trimmed(),
                              QStringLiteral("12\n5"));
                }
                if (refused || !cut) {
                    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("留在剪贴板"));
                }

                // Undo runs only when a step was pushed. Otherwise Ctrl+Z would undo the typing of
                // 5 and break the cases that follow.
                if (!cleared.isEmpty())
                    QTest::keyClick(window->docCell, Qt::Key_Z, Qt::ControlModifier);
                // After undo every cell, the verdict and the node image are back, so the next case
                // starts from the same state.
                for (const auto& [spot, text] : before) {
                    const QStringList parts = spot.split(QLatin1Char(','));
                    EXPECT_EQ(doc.GetCellString(parts[0].toInt(), parts[1].toInt(), 0), text)
                        << "after undo " << spot.toStdString();
                }
                EXPECT_EQ(
                    CellNoteProps::GetCellNoteValue(doc, 0, 3, 4, QStringLiteral("qualified")),
                    QStringLiteral("false"));
                EXPECT_FALSE(window->Jj());
                EXPECT_EQ(node->data(0, NodeImageRole).toInt(), 11);
            }
        }
        window->SetModified(false);
        window->CloseWindow();
        // Flushes the deferred delete so the next pass opens a new window instead of reusing the
        // closed one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Activation sets Cut from the current cell: on a read-only label neither the shared
// button nor the window's command erases it.
TEST_F(TformDocumentMainTest, CutAfterActivationOnAReadOnlyCellDoesNothing)
{
    auto* window = qobject_cast<TformDocument*>(project->OpenDocument(worksheetPt, node, 0));
    ASSERT_TRUE(window);
    CellDocument& doc = *window->docCell->document();
    click(*window, 0, 0);
    // Activation and FormActivate run while the current cell is the read-only heading (0,0).
    auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget());
    main->mdiArea->setActiveSubWindow(nullptr);
    main->mdiArea->setActiveSubWindow(sub);
    window->FormActivate();
    EXPECT_FALSE(window->actionCut->isEnabled());
    EXPECT_FALSE(main->toolbtnCut->isEnabled());
    EXPECT_FALSE(window->actionPaste->isEnabled());
    // Triggering the disabled shared action, and calling actionCutExecute directly, both leave the
    // heading text and the modified flag unchanged.
    main->toolbtnCut->trigger();
    window->actionCutExecute();
    EXPECT_EQ(doc.GetCellString(0, 0, 0), QStringLiteral("项目"));
    EXPECT_FALSE(window->IsModified());

    click(*window, 3, 4);
    // On an editable cell a new activation turns the shared Cut button back on.
    window->FormActivate();
    EXPECT_TRUE(main->toolbtnCut->isEnabled());
    window->SetModified(false);
    window->CloseWindow();
}

TEST_F(TformDocumentMainTest, PreviewFrameOffersNoClose)
{
    // Mode 2 opens the window as a preview, with no parent until the MDI area takes it.
    auto* preview = new TformDocument(nullptr, 2, worksheetPt, project.get());
    QMdiSubWindow* frame = main->mdiArea->addSubWindow(preview);
    ASSERT_TRUE(preview->LoadDocument());
    // Entries are counted before the first show, because showing the frame changes its menu.
    const qsizetype entries = frame->systemMenu()->actions().size();
    frame->show();
    EXPECT_FALSE(frame->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(frame->windowFlags() & Qt::WindowMinimizeButtonHint);
    // Two entries go from the system menu, and it does not end on a separator.
    ASSERT_EQ(frame->systemMenu()->actions().size(), entries - 2);
    EXPECT_FALSE(frame->systemMenu()->actions().constLast()->isSeparator());
    // Shown again, it loses nothing more.
    frame->hide();
    frame->show();
    EXPECT_EQ(frame->systemMenu()->actions().size(), entries - 2);
    // Deleting the frame also deletes the preview, which is its child.
    delete frame;
}
