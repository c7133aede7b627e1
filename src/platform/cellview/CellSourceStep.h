#pragma once

#include <QString>
#include <QUndoCommand>

// A step of the owner's that changes a source of cell texts outside the document (a project
// property), pushed while a change of the document runs (CellUndo::push) and so part of that
// change's step: its undo runs before the document's change is taken back, its redo after
// the change is made again, and it puts the source back or forward only while the source is
// as it left it. The cells of the change that follow that source on both sides decide from
// the same fact: they take the step's texts when the source is as the step found it (on
// undo once it was put back, on redo before it is put again), and otherwise show the source
// as it is now (CellSourceTexts).
class CellSourceStep : public QUndoCommand
{
public:
    using QUndoCommand::QUndoCommand;

    // The source's name, as CellMerge::TextSource gives it for the cells that follow it.
    virtual QString SourceName() const = 0;
    // Whether the source holds exactly what it held when the step was made.
    virtual bool SourceAsFound() const = 0;
};
