#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <functional>

class CellDocument;
struct Cell;

// The worksheet's own rules for single cells, kept in their notes and input types: cells
// bound to a project property ("Type") show its value unless locked ("Locked"); template
// cells become read-only; read-only and date cells refuse typing.
class CellRules
{
public:
    // The value of a project property by name; "" for one the project lacks.
    using PropertyLookup = std::function<QString(const QString& name)>;

    // Writes the current property values into every bound, unlocked cell and recalculates.
    static void RefreshPropertyCells(CellDocument& doc, const PropertyLookup& property);
    // The property whose value the cell's text shows: its "Type" unless it is locked.
    static QString PropertySource(const Cell& cell);
    static void SetCellLocked(CellDocument& doc, int sheet, int col, int row);
    // Unlocks the cell and gives a bound cell its property value again.
    static void ClearCellLocked(CellDocument& doc, int sheet, int col, int row,
                                const PropertyLookup& property);
    // Binds the cell to the property (one "Type" line) and shows its value. False when the
    // name cannot be kept in a note.
    static bool BindCellToProperty(CellDocument& doc, int sheet, int col, int row,
                                   const QString& name, const PropertyLookup& property);
    // Makes the range writable when the current cell is read-only, read-only otherwise.
    static void SwitchReadOnly(CellDocument& doc, int sheet, int col1, int row1, int col2, int row2,
                               bool currentReadOnly);
    // 1 when typing into the cell may start: read-only cells refuse it under limited
    // editing, "date" cells always.
    static int AllowEditCell(const CellDocument& doc, int sheet, int col, int row,
                             bool limitedEdit);

    // The template's coloured cells become read-only without background, once per
    // worksheet: the note of the first cell records that it was done, so a colour the
    // user gives a cell later does not lock it. False when it had been done before.
    static bool MarkTemplateReadOnlyCells(CellDocument& doc);
    // The same for one sheet, whatever the record says (a sheet appended from a template).
    static void MarkTemplateSheetReadOnly(CellDocument& doc, int sheet);
    // The stored cells of a sheet inside its size that `keep` takes, as (col, row); a list
    // to work through while writes reorder the cells.
    static QList<QPair<int, int>> StoredCells(const CellDocument& doc, int sheet,
                                              const std::function<bool(const Cell&)>& keep);
    // Gives every cell the read-only colour (previews).
    static void ShowReadOnlyColor(CellDocument& doc);
    // Sheets without a label get "第N页".
    static void LabelSheets(CellDocument& doc);

    // Runs change and puts the worksheet's own notes (mark picture indexes, the read-only
    // record) back into the first cell of sheet 0, wherever the change moved that cell.
    static void KeepWorksheetNotes(CellDocument& doc, const std::function<void()>& change);

    static const QString readOnlyMarkedKey;
};
