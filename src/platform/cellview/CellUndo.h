#pragma once

#include "platform/cell/CellPicture.h"
#include "platform/cell/CellSheet.h"
#include "platform/cellview/CellCommand.h"
#include "platform/cellview/CellMerge.h"
#include "platform/cellview/CellOwnStep.h"
#include "platform/cellview/CellSourceTexts.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class CellChangeLog;
class CellDocument;
class QUndoCommand;
class QUndoStack;

// A change of one cell's text inside a user action.
struct CellTextChange
{
    int col;
    int row;
    QString before;
    QString after;
};

// Records what the user changes in a document as steps of an undo stack, each with the
// selection before and after, and runs the user's changes (their undo and redo included)
// inside the owner's guard. The document's modified flag follows the stack.
class CellUndo
{
public:
    using ChangeGuard = std::function<void(const std::function<void()>& change)>;

    // What the steps need of the view that shows the document.
    struct View
    {
        // Where the user is, and putting that back.
        std::function<CellCommand::Place()> place;
        std::function<void(const CellCommand::Place&)> restore;
        // Lays the current sheet out again after a change.
        std::function<void()> relayout;
        // The user changed the number of rows or columns of a sheet.
        std::function<void()> shapeChanged;
        // A step was recorded.
        std::function<void()> changed;
    };

    CellUndo(CellDocument& document, QUndoStack& undoStack, View hooks);

    void setChangeGuard(ChangeGuard guard) { changeGuard = std::move(guard); }
    // Which cell texts follow a source outside the document, for the steps recorded from
    // now on (CellMerge::cell), and what a source gives now (CellSourceTexts).
    void setTextSource(CellMerge::TextSource source) { sources->setSource(std::move(source)); }
    void setSourceText(CellSourceTexts::Text text) { sources->setText(std::move(text)); }
    // The cells that follow a source were shown anew; inside a step of the user's, that step
    // holds what was written.
    void sourcesShown();
    // Runs a change the user makes (inside the guard) or the view makes (without it); the
    // document's notices of it are not taken for the program's.
    void runOwn(const std::function<void()>& change);
    void runOwnUnguarded(const std::function<void()>& change);
    bool isOwnChange() const { return ownChange; }

    // Off forgets the steps; commands then just run.
    void setEnabled(bool enable);
    bool canUndo() const;
    bool canRedo() const;
    // false when there was nothing to undo (redo). A step whose owner's part could not be
    // undone (redone) is not taken at all, the document not touched: lastFailure() tells
    // why (partial: some of the owner's steps could not be put back).
    bool undo();
    bool redo();
    // Of the last undo, redo or settling of the owner's steps; none when all was done.
    const CellOwnStep::Failure& lastFailure() const { return failure; }
    // Steps recorded between these are one step of the user; inside a step they join it.
    void beginGroup(const QString& caption);
    void endGroup();
    // A step of the owner's own joins the stack (or just runs without undo). Pushed while a
    // recorded change runs (applyRecorded), it joins that change's step, after it; a refused
    // change takes it back (undo). Its redo is called when it joins the stack and must then
    // do nothing: what it does is done. A CellSourceStep among them decides the texts of the
    // change's cells that follow its source.
    void push(QUndoCommand* command);
    // Forgets the steps; the document's modified flag stays.
    void forget();
    // Takes the owner's own steps (CellOwnStep) back or forward to the last save.
    void settleOwnSteps();
    // Takes them from the last save to where the document stands again.
    void resumeOwnSteps();
    // Replaces a picture of the document by a file's content as one step. 1 done.
    int replacePicture(int index, const QString& path, const QString& caption);
    // Inside forget(): the stack's clean state says nothing about the document.
    bool forgetting() const { return forgettingUndo; }

    // Records a user action; applied: the change is already made (only redo replays it).
    void record(const QString& caption, std::function<void()> apply, std::function<void()> revert,
                const CellCommand::Place& before, const CellCommand::Place& after, bool applied);
    // The steps below record what the change touches, wherever it writes (CellChangeLog):
    // the cells before and after, the sizes and merges it changes. A step that changes
    // nothing is not recorded; a step inside a step joins the outer one.
    // Applies changes of cell texts of the current sheet as one user action.
    void applyTexts(const QList<CellTextChange>& changes, const QString& caption);
    void applySheet(int sheet, const std::function<void()>& change, const QString& caption);
    // A change the user makes; change returns false to refuse it: what it wrote is put back.
    void applySheetIf(int sheet, const std::function<bool()>& change, const QString& caption);
    void applyRecorded(const std::function<bool()>& change, const QString& caption);
    // A row (rows true) or column command: count inserted at pos, or -count removed.
    void applyAxis(int sheet, bool rows, int pos, int count, const QString& caption);
    // A change of cells and merges, meant for range of sheet.
    void applyRegion(int sheet, const CellRange& range, const std::function<void()>& change,
                     const QString& caption);
    // Runs a move of rows, columns or sheets the user makes, inside the guard, and returns
    // what the guard wrote after it, to be taken back before the move is (null inside a
    // step, whose record keeps it).
    std::shared_ptr<CellChangeLog> runMove(const std::function<void()>& move);
    // Sheets added at at, or removed from there, as one step; the pictures that came with
    // them (the list was picturesBefore) go and come with them, and what the guard wrote
    // after the change (guardWrites) goes before they do.
    void recordSheets(const QString& caption, int at, std::vector<CellSheet> removed,
                      std::vector<CellSheet> added, const CellCommand::Place& before,
                      std::vector<CellPicture> picturesBefore,
                      std::shared_ptr<CellChangeLog> guardWrites = nullptr);

private:
    void guarded(const std::function<void()>& change);
    void pushOrRun(QUndoCommand* command);
    QUndoCommand* command(const QString& caption, std::function<void()> apply,
                          std::function<void()> revert, const CellCommand::Place& before,
                          const CellCommand::Place& after, bool applied);
    // The same, with apply and revert run outside the guard (they run it themselves).
    QUndoCommand* ownCommand(const QString& caption, std::function<void()> apply,
                             std::function<void()> revert, const CellCommand::Place& before,
                             const CellCommand::Place& after, bool applied);
    // Forgets the owner's steps pushed since from, newest first, undoing them when asked.
    void dropAttached(size_t from, bool undo);
    // Takes the owner's own steps from stack index from to stack index to.
    void settleOwnBetween(int from, int to);
    // Undoes (or redoes) the owner's steps within command, all or none; false, with the
    // failure, when one could not be.
    bool settleStep(const QUndoCommand* command, bool undoing);

    CellDocument& doc;
    QUndoStack& stack;
    View view;
    ChangeGuard changeGuard;
    std::shared_ptr<CellSourceTexts> sources = std::make_shared<CellSourceTexts>();
    bool ownChange = false;
    // The record of the step whose change runs, if any.
    CellChangeLog* activeLog = nullptr;
    // The owner's steps pushed while it runs.
    std::vector<std::unique_ptr<QUndoCommand>> attached;
    bool undoEnabled = true;
    bool forgettingUndo = false;
    CellOwnStep::Failure failure;
};
