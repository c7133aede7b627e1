#pragma once

#include <QString>
#include <QUndoCommand>

// A step of the widget's owner that keeps something outside the document in line with it
// (files that follow cells), pushed into the undo stack beside the document's changes.
// When the document is thrown away unsaved, these steps are taken back to the state of
// the last save (TCell::RevertOwnStepsToSaved); their undo and redo must therefore do
// nothing when called twice in a row.
// An undo or redo that cannot be done changes nothing and says why (LastFailure): the step
// stays where it was, so the opposite call then does nothing either, and the whole step of
// the user it belongs to is not taken.
class CellOwnStep : public QUndoCommand
{
public:
    // The file that could not be written and what the system said.
    struct Failure
    {
        QString path;
        int error = 0;
        QString reason;
        // Some of the files the step had changed before it failed could not be put back.
        bool partial = false;
        bool Failed() const { return error != 0; }
    };

    using QUndoCommand::QUndoCommand;

    // Of the last undo or redo; none when it was done.
    const Failure& LastFailure() const { return failure; }

protected:
    Failure failure;
};
