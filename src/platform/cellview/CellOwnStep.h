#pragma once

#include <QUndoCommand>

// A step of the widget's owner that keeps something outside the document in line with it
// (files that follow cells), pushed into the undo stack beside the document's changes.
// When the document is thrown away unsaved, these steps are taken back to the state of
// the last save (TCell::RevertOwnStepsToSaved); their undo and redo must therefore do
// nothing when called twice in a row.
class CellOwnStep : public QUndoCommand
{
public:
    using QUndoCommand::QUndoCommand;
};
