#pragma once

#include "platform/cell/CellSheet.h"
#include "platform/cellview/CellAxis.h"
#include "platform/cellview/CellCommand.h"
#include "platform/cellview/CellEditor.h"
#include "platform/cellview/CellSelection.h"
#include "platform/cellview/CellUndo.h"
#include "platform/cellview/CellViewAccess.h"

#include <QAbstractScrollArea>
#include <QRect>
#include <QRegion>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class CellClipboard;
class CellContextMenu;
class CellDocument;
class CellDropList;
class CellEditing;
class CellHeaderResize;
class CellSheetCommands;
class CellViewPainter;
class QTabBar;
class QTimer;
class QUndoStack;

// The spreadsheet widget: shows the current sheet of one CellDocument with headings, grid,
// merged cells, formats, pictures and sheet tabs, and lets the user select, edit, paste,
// undo and open context menus. The document's own operations are reached through
// document(); what is here is the view, the user's actions and their events.
//
// Events. The signals keep the control's names and meanings. Arguments passed as int& or
// QString& are for the handler to change (approve: 1 accept, 0 refuse); they reach the
// handler only through a direct connection (the default for receivers on the GUI thread),
// so never connect them queued. The events come from the user's actions only: writes
// through document() or through the program calls below fire none of them.
//
// Undo. Every user action that changes cells is one command on undoStack(), which keeps
// only what the action changed (CellChangeLog); at most 200 are kept. The
// document's modified flag follows the stack, so undoing back to the state of the last
// save (or of SetModified(false)) clears it again. Program writes to the document outside
// a step are not recorded, and undo and redo leave what they changed as it is (CellMerge):
// a step puts back only the parts that still hold what it left. A program change of a
// sheet's rows, columns or sheets, or a new content (a file loaded), clears the stack.
//
// Editing. Typing replaces the current cell's text, F2 or a double click edits it; Enter
// finishes and moves by the document's CurCellMoveDir (0 and 2 down, 1 right, 3 left,
// 4 up, other values stay), Tab right, Escape cancels. Read-only cells (input type 5) and
// a WorkbookReadonly document open no editor, list or check box and ask nothing.
//
// Parts. The view keeps the layout, the keys and the pointer; CellSelection holds the
// current cell and selection, CellViewPainter paints, CellEditing edits, CellClipboard
// copies and pastes, CellUndo records the steps, CellHeaderResize sizes columns and rows,
// CellContextMenu and CellSheetCommands serve their menu and commands. The parts reach
// what they need of the view beyond this interface through CellViewAccess.
class TCell : public QAbstractScrollArea, private CellViewAccess
{
    Q_OBJECT

public:
    // Context-menu areas of OnMenuStart.
    enum MenuArea { CellArea = 1, TopLabelArea = 2, SideLabelArea = 3, SheetTabArea = 5 };
    // The commands of OnClipboardKey.
    enum ClipboardKey { CutKey = 0, CopyKey = 1, PasteKey = 2 };

    explicit TCell(QWidget* parent = nullptr);
    ~TCell() override;

    CellDocument* document() const { return doc; }
    QUndoStack* undoStack() const { return undo; }

    // --- Current cell and selection (on the current sheet) ---
    int GetCurrentCol() const { return sel.curCol; }
    int GetCurrentRow() const { return sel.curRow; }
    // Makes (col, row) the current cell and the selection, scrolled into view; (-1, -1)
    // leaves no current cell. A program call: OnSelChanged is not fired.
    void MoveToCell(int col, int row);
    // Selects a range with its first cell current (a program call, no event).
    void selectRange(int col1, int row1, int col2, int row2);
    // The selection, inclusive and ordered; the current cell when nothing is selected.
    void GetSelectRange(int& col1, int& row1, int& col2, int& row2) const;
    // The cells of the selection row by row. GetNextSelectedCell returns 0 while it
    // delivered a cell and 1 when the selection is exhausted.
    void GetFirstSelectedCell(int& col, int& row);
    int GetNextSelectedCell(int& col, int& row);
    // The rectangle of a cell (its merged area) in this widget's coordinates.
    void GetCellRect(int col, int row, int& left, int& top, int& right, int& bottom) const;
    QRect cellRect(int col, int row) const;

    // --- Editing ---
    // Opens the editor on the current cell as F2 does (asks OnAllowEditCell). 1 opened.
    int beginEdit();
    bool isEditing() const;
    CellEditor* editor() const { return editorWidget; }
    // Finishes an open editor as Enter would, without moving. Nothing when none is open.
    void SaveEdit();
    void cancelEdit();

    // --- Screen ---
    void SetScreenScale(int sheet, double scale);
    double GetScreenScale(int sheet) const;
    // Repaints the whole view.
    void Invalidate();
    void ReDraw();
    QTabBar* sheetTabs() const { return tabs; }
    // Kept for the callers' sake: the texts of the widget are Chinese whatever the language.
    void LocalizeControl(int language);

    // --- Context menu: only inside OnMenuStart; an empty caption adds a separator ---
    int AddPopMenu(int id, const QString& caption, int flags);

    // --- Undo ---
    // 0 switches undo off and forgets the commands.
    void EnableUndo(int enable);
    int GetUndoState() const;
    int GetRedoState() const;
    void Undo();
    void Redo();
    // Of the last Undo, Redo, RevertOwnStepsToSaved or ResumeOwnSteps: why an owner's step
    // could not be taken (an undo or redo then changed nothing); none when all was done.
    const CellOwnStep::Failure& LastStepFailure() const;

    // --- Clipboard ---
    // Plain text of the selection, tab-separated, as other spreadsheets read and write it.
    void copy();
    void cut();
    // Pastes the clipboard text at the selection; one value fills a larger selection.
    void paste();
    // Formatted copy of a range of the current sheet, for Paste within this program (also
    // into another window: the cells travel on the clipboard, beside their plain text).
    void CopyRange(int col1, int row1, int col2, int row2);
    // Pastes the cells of the last CopyRange with their formats and merges, top left at
    // (col, row), as one undo step.
    // what 0 texts and formats, 1 texts only, 2 formats only; keepReadOnly 1 leaves
    // read-only cells as they are. 1 done, 0 nothing to paste or not allowed.
    // keepCell, when given, names more cells to leave as they are. A merged area holding a
    // kept cell stays merged and whole. finish, when given, runs on the pasted range within
    // the same undo step.
    int Paste(int col, int row, int what, int keepReadOnly, int reserved,
              const std::function<bool(int col, int row)>& keepCell = {},
              const std::function<void(const CellRange& pasted)>& finish = {});

    // A change the program makes to a range of the current sheet for the user (formats,
    // texts) as one undo step; undo puts back what it changed.
    void ApplyToRange(int col1, int row1, int col2, int row2, const std::function<void()>& change,
                      const QString& caption);
    // Several commands of the user as one undo step (groups nest).
    void beginUndoGroup(const QString& caption);
    void endUndoGroup();
    // A step of the owner's own (files that follow the cells) joins the undo stack, inside
    // the open group, or, pushed while a change of applySheetIf (an edit, a pick, a tick)
    // runs, that change's step; without undo it just runs. The stack takes it.
    void PushUndoStep(QUndoCommand* command);
    // Before the document is thrown away unsaved: the owner's own steps (CellOwnStep) are
    // undone or redone, newest first, to where the document was last saved (all of them
    // undone when no step leads there), so what they keep outside matches the saved file.
    void RevertOwnStepsToSaved();
    // The document was not thrown away after all: the owner's own steps are taken to where
    // the document stands again.
    void ResumeOwnSteps();
    // Replaces picture index of the document by the file's content as one undo step of the
    // user (the picture before and after). 1 done.
    int UpdateImage(int index, const QString& path);
    // Runs around every change the user's commands make to the document, their undo and
    // redo included: the owner keeps what must stay in place (a worksheet's own notes).
    using ChangeGuard = CellUndo::ChangeGuard;
    void setChangeGuard(ChangeGuard guard) { cellUndo->setChangeGuard(std::move(guard)); }
    // The source outside the document whose value a cell's text shows (a bound property):
    // undo and redo of a step that binds or frees the cell give it the step's own text,
    // whatever the source wrote there since.
    using TextSource = CellMerge::TextSource;
    void setTextSource(TextSource source) { cellUndo->setTextSource(std::move(source)); }
    // What a source gives now; after sourcesShown() (the cells that follow a source shown
    // anew from outside the history), a cell that undo or redo puts back shows it too.
    void setSourceText(CellSourceTexts::Text text) { cellUndo->setSourceText(std::move(text)); }
    void sourcesShown() { cellUndo->sourcesShown(); }
    // Runs a program change of one sheet as one undo step of the user.
    void applySheet(int sheet, const std::function<void()>& change, const QString& caption);
    // A value the user enters through the program (pasted, picked, chosen in a dialog) with
    // whatever the input rules do with it, as one undo step that keeps what it changed (the
    // cells it wrote, sizes and merges, on any sheet). change returns false to refuse: what
    // it wrote is put back at once. No step is recorded when nothing changed.
    void applySheetIf(int sheet, const std::function<bool()>& change, const QString& caption);
    // Inside OnDropCellSelected: takes the picked value back, with nothing recorded.
    void RefuseChange();

    // --- Structural commands of the user (undoable; each marks the document modified) ---
    // Row and column commands move formula references; their undo reverses the command and
    // puts back only what it removed, so later changes elsewhere stay.
    void InsertCol(int col, int count, int sheet);
    void InsertRow(int row, int count, int sheet);
    void DeleteCol(int col, int count, int sheet);
    void DeleteRow(int row, int count, int sheet);
    void MergeCells(int col1, int row1, int col2, int row2);
    void UnmergeCells(int col1, int row1, int col2, int row2);
    // count new empty sheets before sheet; the first becomes current.
    void InsertSheet(int sheet, int count);
    void DeleteSheet(int first, int count);
    void CopySheet(int target, int source);
    // Appends the sheets of a file (count -1: all); 1 done. prepare, when given, finishes
    // the new sheets (from firstNew on) within the same undo step.
    int AppendSheetFromFileEx(const QString& path, const QString& password, int first, int count,
                              const std::function<void(int firstNew)>& prepare = {});
    void SetSheetLabel(int sheet, const QString& label);

signals:
    void OnAllowEditCell(int col, int row, int& approve);
    // Before the edited text of the current cell is stored: the handler may change text;
    // approve 0 keeps the stored text.
    void OnEditFinish(QString& text, int& approve);
    // Before the contents of the selection are deleted (once, for the current cell).
    void OnAllowDelCell(int col, int row, int& approve);
    // Then for each cell the deletion would clear (editable and not empty), inside the same
    // undo step: approve 0 keeps that cell's text.
    void OnAllowClearCell(int col, int row, int& approve);
    // After a value was picked from a drop-down cell's list and stored.
    void OnDropCellSelected(int col, int row);
    void OnSelChanged(int oldCol, int oldRow, int newCol, int newRow);
    // After the user changed cells (typing, picking, toggling, deleting, pasting, undo).
    void OnChangeCell(int col, int row);
    // Area: 1 cells, 2 column headings, 3 row headings, 5 sheet tabs.
    void OnMenuStart(int col, int row, int area);
    void OnMenuCommand(int col, int row, int id);
    // upDown: 0 pressed, 1 released.
    void OnMouseLClick(int col, int row, int upDown);
    void OnExit();
    // A key that cuts, copies or pastes (Ctrl+X, Ctrl+C, Ctrl+V and the platform's other keys
    // for them) while no editor is open; command is a ClipboardKey. A handler that sets
    // handled to 1 has answered the key by the owner's own rules; otherwise the widget cuts,
    // copies or pastes the selection itself.
    void OnClipboardKey(int command, int& handled);
    // After an undo or redo of the user.
    void OnUndoRedo();
    // An undo (undoing true) or redo was not taken: an owner's step could not be
    // (LastStepFailure tells why). Nothing changed, and OnChangeCell and OnUndoRedo are not
    // sent, unless some of the owner's files could not be put back (partial).
    void OnStepRefused(bool undoing);
    // A check box was ticked or cleared by the user; what the handler writes joins the same
    // undo step. Undo and redo fire it not.
    void OnToggleCell(int col, int row);
    // GetUndoState or GetRedoState may have changed (a step, an undo, the steps forgotten).
    void undoStateChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool viewportEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    struct Hit
    {
        MenuArea area = CellArea;
        int col = -1;
        int row = -1;
        bool corner = false;
    };

    // What the parts reach of the view (CellViewAccess).
    const CellSelection& selection() const override;
    const CellAxis& colAxis() const override;
    const CellAxis& rowAxis() const override;
    CellUndo& undoRecord() override;
    CellEditing& editing() override;
    CellDropList& dropList() override;
    int sheetIndex() const override;
    QRect cellArea() const override;
    QRect viewRect(int col1, int row1, int col2, int row2) const override;
    void setSelection(int anchorCol, int anchorRow, int col, int row) override;
    void moveAfterEdit(CellEditor::Move move) override;
    CellCommand::Place place() const override;
    void rememberShape() override;
    void relayout() override;

    // Tells the owner of the undo (undoing) or redo just taken, or refused.
    void stepTaken(bool undoing);
    int headerWidth() const;
    int headerHeight() const;
    void updateScrollBars();
    void syncTabs();
    void placeTabs();
    Hit hitTest(const QPoint& pos) const;
    void ensureVisible(int col, int row);

    void setCurrent(int col, int row, bool extend, bool byUser);
    void dragTo(const QPoint& pos);
    void moveBy(int dCol, int dRow, bool extend);
    // A cut, copy or paste key, answered by OnClipboardKey or else by the widget; false for
    // any other key.
    bool clipboardKey(QKeyEvent* event);
    void updateSelectionArea(const QRect& before);

    std::vector<std::pair<int, int>> shape() const;
    // Called by the commands after they changed the document.
    void restoreSelection(int sheet, const QRect& selection, int col, int row);

    void documentCellsChanged(int sheet, int col1, int row1, int col2, int row2);
    void documentStructureChanged(int sheet);
    void documentModifiedChanged(bool modified);

    // Asks for a paint and remembers it, so a scroll before the paint moves it along.
    void requestPaint(const QRect& rect);

    CellDocument* doc = nullptr;
    CellSelection sel;
    QUndoStack* undo = nullptr;
    CellEditor* editorWidget = nullptr;
    CellDropList* dropListWidget = nullptr;
    QTabBar* tabs = nullptr;

    std::unique_ptr<CellUndo> cellUndo;
    std::unique_ptr<CellEditing> cellEditing;
    std::unique_ptr<CellClipboard> clipboard;
    std::unique_ptr<CellHeaderResize> headerResize;
    std::unique_ptr<CellContextMenu> contextMenu;
    std::unique_ptr<CellSheetCommands> sheetCommands;
    std::unique_ptr<CellViewPainter> viewPainter;

    CellAxis cols;
    CellAxis rows;
    int shownSheet = -1;
    std::optional<QPoint> pendingScroll;

    bool forwardingKey = false;
    QRegion pendingPaint;
    bool dragging = false;
    enum class DragKind { Cells, Cols, Rows } dragKind = DragKind::Cells;
    QPoint lastDragPos;
    QTimer* autoScroll = nullptr;

    // Columns and rows of every sheet as last seen, to tell program changes of the shape.
    std::vector<std::pair<int, int>> knownShape;
};
