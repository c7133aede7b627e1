/*
 * Performs a stored change or its reverse, then restores the place belonging to that side. Redo
 * pairs apply with the after place, undo pairs revert with the before place. QUndoStack::push
 * calls redo, so apply also runs when the command is pushed.
 */
#include "platform/cellview/CellCommand.h"

#include <utility>

CellCommand::CellCommand(const QString& text, std::function<void()> apply,
                         std::function<void()> revert, const Place& before, const Place& after,
                         Restore restore)
    : QUndoCommand(text), applyFn(std::move(apply)), revertFn(std::move(revert)),
      placeBefore(before), placeAfter(after), restoreFn(std::move(restore))
{
}

void CellCommand::redo()
{
    applyFn();
    restoreFn(placeAfter);
}

void CellCommand::undo()
{
    revertFn();
    restoreFn(placeBefore);
}
