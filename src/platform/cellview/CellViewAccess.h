#pragma once

#include "platform/cellview/CellCommand.h"
#include "platform/cellview/CellEditor.h"

#include <QRect>

class CellAxis;
class CellDropList;
class CellEditing;
class CellSelection;
class CellUndo;

// What the parts of a TCell (editing, clipboard, header sizing, sheet commands) reach of
// their view beyond its public interface: its layout, its selection, its undo record and
// its editors. The view hands itself to its parts through this and nobody else holds it.
class CellViewAccess
{
public:
    virtual const CellSelection& selection() const = 0;
    virtual const CellAxis& colAxis() const = 0;
    virtual const CellAxis& rowAxis() const = 0;
    virtual CellUndo& undoRecord() = 0;
    virtual CellEditing& editing() = 0;
    virtual CellDropList& dropList() = 0;

    // The sheet shown.
    virtual int sheetIndex() const = 0;
    // The cells' part of the viewport, below and right of the headings.
    virtual QRect cellArea() const = 0;
    // A range of cells in viewport coordinates.
    virtual QRect viewRect(int col1, int row1, int col2, int row2) const = 0;
    // Selects from the anchor to (col, row), repainting what changed.
    virtual void setSelection(int anchorCol, int anchorRow, int col, int row) = 0;
    virtual void moveAfterEdit(CellEditor::Move move) = 0;
    // Where the user is, for an undo step.
    virtual CellCommand::Place place() const = 0;
    // The view's own command changed the sheets: their shape is taken as known.
    virtual void rememberShape() = 0;
    // Lays the current sheet out again.
    virtual void relayout() = 0;

protected:
    ~CellViewAccess() = default;
};
