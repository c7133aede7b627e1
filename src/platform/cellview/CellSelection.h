#pragma once

#include <QHash>
#include <QPoint>
#include <QRect>

class CellDocument;

// The current cell and the selection of the sheet on screen, and what every other sheet was
// left with. A selection covers every merged area it touches whole.
class CellSelection
{
public:
    explicit CellSelection(const CellDocument& document) : doc(document) {}

    // The cells from (col1, row1) to (col2, row2) in either order, as a rectangle.
    static QRect normalized(int col1, int row1, int col2, int row2);

    // The selection, inclusive and ordered; the current cell when nothing is selected.
    void range(int& col1, int& row1, int& col2, int& row2) const;
    // The cells of the selection row by row; next returns false when it is exhausted.
    void first(int& col, int& row);
    bool next(int& col, int& row);

    // The merged area of a cell of the current sheet (the cell itself when not merged).
    QRect mergedArea(int col, int row) const;
    QRect expandToMerges(QRect range) const;

    // Selects the cells from the anchor to (col, row).
    void selectTo(int fromCol, int fromRow, int col, int row);
    // Makes (col, row) current and the whole selection, with its merged area.
    void collapseTo(int col, int row);
    // Nothing current, nothing selected.
    void clear();
    // Keeps the current cell inside a sheet of cols by rows.
    void clampTo(int cols, int rows);
    // Puts back a recorded selection on a sheet of cols by rows.
    void restore(const QRect& range, int col, int row, int cols, int rows);

    // The cell a move by (dCol, dRow) lands on, stepping out of merged areas; extend moves
    // the far edge of the selection instead of the current cell.
    QPoint stepTarget(int dCol, int dRow, bool extend, int cols, int rows) const;

    // Leaves sheet from (scrolled to scroll) for sheet to, which gets back what it was left
    // with; returns to's scroll position.
    QPoint switchSheet(int from, const QPoint& scroll, int to);
    // The sheets changed in number: none remembers its selection any more.
    void forgetSheets() { sheetStates.clear(); }

    int curCol = -1;
    int curRow = -1;
    int anchorCol = -1;
    int anchorRow = -1;
    QRect cells; // left/top = col1/row1, right/bottom = col2/row2

private:
    struct SheetState
    {
        QRect selection;
        int col = -1;
        int row = -1;
        int anchorCol = -1;
        int anchorRow = -1;
        int scrollX = 0;
        int scrollY = 0;
    };

    const CellDocument& doc;
    QHash<int, SheetState> sheetStates;
    int iterIndex = 0;
};
