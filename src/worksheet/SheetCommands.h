#pragma once

#include <QString>
#include <functional>

class CellDocument;
class CellDrawingMoves;
class DocumentHost;
class TCell;

// The sheet, row, column, merge and formatted copy commands of a worksheet window. Each
// command that changes the worksheet is one undo step of the control and marks the window
// modified.
class SheetCommands
{
public:
    explicit SheetCommands(DocumentHost& host);

    // Appends the first sheet of the worksheet's library template as "第N页": its coloured
    // cells read-only, its bound cells filled. 1 done; 0 after telling why (nothing
    // changed).
    int AppendSheet();
    void CloneSheet();
    void DeleteSheet();
    void RenameSheet();

    void InsertCol();
    void InsertRow();
    void AppendCol();
    void AppendRow();
    void DeleteCol();
    void DeleteRow();
    void GroupCell();
    void UngroupCell();
    void GroupCol();
    void GroupRow();

    void FormattedCopy();
    // Read-only and locked cells keep what they hold; pasted values are judged silently.
    void FormattedPaste();

private:
    TCell& cell() const;
    CellDocument& doc() const;
    bool select(int& col1, int& row1, int& col2, int& row2) const;
    bool refuseAtLimit() const;
    void afterRemoval();
    // Runs a change that moves cells as one undo step; the drawing files planned follow it
    // when change reports that the cells moved. False when the cells did not move, or the
    // files could not (the clerk is told, nothing changed).
    bool withDrawings(const QString& caption, const std::function<bool()>& change,
                      const std::function<void(CellDrawingMoves&)>& plan);
    // delta > 0 inserts delta rows (columns) at `at`; delta < 0 deletes -delta from `at`.
    // As withDrawings.
    bool shiftRows(const QString& caption, int at, int delta);
    bool shiftCols(const QString& caption, int at, int delta);

    DocumentHost& host;
};
