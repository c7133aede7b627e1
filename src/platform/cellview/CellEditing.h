#pragma once

#include "platform/cellview/CellEditor.h"

#include <QString>

class CellDocument;
class CellViewAccess;
class TCell;

// Editing the cells of a TCell: the text editor over the current cell, the list of a
// drop-down cell, check boxes and deleting the selection's texts. Each asks the view's
// handlers first and stores what the user entered as one undo step.
class CellEditing
{
public:
    CellEditing(TCell& cellView, CellViewAccess& viewAccess);

    bool isEditing() const;
    // Opens the editor on the current cell with text; entry: typing started it.
    bool startEdit(const QString& text, bool entry);
    void placeEditor();
    // Stores the edited text and moves on as move says.
    void commitEdit(CellEditor::Move move);
    // Finishes an open editor without moving.
    void save();
    void cancel();
    // The sheet of the cell being edited.
    int editedSheet() const { return editSheet; }

    // Whether the user may change a cell (not read-only), and asking the handler too.
    bool editable(int col, int row) const;
    bool askAllowEdit(int col, int row);
    // What was entered in a cell: the formula of a formula cell, not its value.
    QString storedText(int col, int row, int sheet = -1) const;

    void deleteSelection();
    void toggleCheckBox(int col, int row);
    void openDropList();
    void dropPicked(const QString& text);
    // Inside OnDropCellSelected: takes the picked value back.
    void refuseChange() { refused = true; }

private:
    TCell& view;
    CellViewAccess& access;
    CellDocument& doc;
    int editCol = -1;
    int editRow = -1;
    int editSheet = -1;
    bool committing = false;
    bool refused = false;
};
