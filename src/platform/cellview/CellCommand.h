#pragma once

#include <QRect>
#include <QUndoCommand>

#include <functional>

// One user action on the document as an undo step: the change and its reverse as
// functions that hold what they need (texts, cells or sheets as they were), plus the
// selection before and after, which undo and redo bring back.
class CellCommand : public QUndoCommand
{
public:
    struct Place
    {
        int sheet = 0;
        QRect selection;
        int col = -1;
        int row = -1;
    };
    using Restore = std::function<void(const Place&)>;

    CellCommand(const QString& text, std::function<void()> apply, std::function<void()> revert,
                const Place& before, const Place& after, Restore restore);

    void redo() override;
    void undo() override;

private:
    std::function<void()> applyFn;
    std::function<void()> revertFn;
    Place placeBefore;
    Place placeAfter;
    Restore restoreFn;
};
