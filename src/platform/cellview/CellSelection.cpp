/*
 * Keeps, for the sheet shown, the current cell, the anchor that extending starts from, and the
 * selected rectangle, with merged areas always taken whole. A rectangle is grown to cover every
 * merge it touches, and a step leaves a merged area in one move. switchSheet saves these per sheet
 * with a scroll position and brings back those of the sheet switched to. Merges are read from the
 * document's current sheet.
 */
#include "platform/cellview/CellSelection.h"

#include "platform/cell/CellDocument.h"

#include <algorithm>

QRect CellSelection::normalized(int col1, int row1, int col2, int row2)
{
    // Any two corners give the same rectangle: (5,2) and (3,4) give columns 3 to 5 and rows 2 to
    // 4, right and bottom inclusive.
    return QRect(QPoint(std::min(col1, col2), std::min(row1, row2)),
                 QPoint(std::max(col1, col2), std::max(row1, row2)));
}

void CellSelection::range(int& col1, int& row1, int& col2, int& row2) const
{
    // An empty selection stands for the current cell alone, which is -1 when there is none.
    if (cells.isEmpty()) {
        col1 = col2 = curCol;
        row1 = row2 = curRow;
        return;
    }
    col1 = cells.left();
    row1 = cells.top();
    col2 = cells.right();
    row2 = cells.bottom();
}

void CellSelection::first(int& col, int& row)
{
    // first and next share iterIndex, so starting one iteration inside another restarts it.
    iterIndex = 0;
    next(col, row);
}

bool CellSelection::next(int& col, int& row)
{
    int c1, r1, c2, r2;
    range(c1, r1, c2, r2);
    const int width = c2 - c1 + 1;
    // No current cell gives a count of 0, so the iteration ends at once.
    const int count = (c1 < 0 || r1 < 0) ? 0 : width * (r2 - r1 + 1);
    if (iterIndex >= count) {
        col = row = -1;
        return false;
    }
    // Row by row: with columns 2 to 4 (width 3), index 4 gives column 3 in the second row.
    col = c1 + iterIndex % width;
    row = r1 + iterIndex / width;
    ++iterIndex;
    return true;
}

QRect CellSelection::mergedArea(int col, int row) const
{
    int c1 = col, r1 = row, c2 = col, r2 = row;
    doc.GetMergeRange(col, row, doc.GetCurSheet(), c1, r1, c2, r2);
    return QRect(QPoint(c1, r1), QPoint(c2, r2));
}

QRect CellSelection::expandToMerges(QRect range) const
{
    const CellSheet* sheet = doc.sheet(doc.GetCurSheet());
    if (!sheet || range.isEmpty())
        return range;
    bool grown = true;
    // Repeated until no merge changes it, since growing over one merge can make the rectangle
    // touch another.
    while (grown) {
        grown = false;
        for (const CellRange& m : sheet->merges()) {
            const QRect mr(QPoint(m.col1, m.row1), QPoint(m.col2, m.row2));
            if (range.intersects(mr) && !range.contains(mr)) {
                range = range.united(mr);
                grown = true;
            }
        }
    }
    return range;
}

void CellSelection::selectTo(int fromCol, int fromRow, int col, int row)
{
    cells = expandToMerges(normalized(fromCol, fromRow, col, row));
}

void CellSelection::collapseTo(int col, int row)
{
    const QRect m = mergedArea(col, row);
    // Current cell and anchor go to the merge's top-left cell, and the selection becomes the
    // merged area.
    curCol = anchorCol = m.left();
    curRow = anchorRow = m.top();
    selectTo(curCol, curRow, curCol, curRow);
}

void CellSelection::clear()
{
    curCol = curRow = anchorCol = anchorRow = -1;
    cells = QRect();
}

void CellSelection::clampTo(int cols, int rows)
{
    // Nothing changes while the current cell still fits; otherwise it is pulled to the last column
    // and row and the selection collapses to it, or to no cell when the sheet has none left.
    if (curCol < cols && curRow < rows)
        return;
    curCol = std::min(curCol, cols - 1);
    curRow = std::min(curRow, rows - 1);
    if (curCol < 0 || curRow < 0)
        curCol = curRow = -1;
    anchorCol = curCol;
    anchorRow = curRow;
    cells = curCol < 0 ? QRect() : expandToMerges(QRect(curCol, curRow, 1, 1));
}

void CellSelection::restore(const QRect& range, int col, int row, int cols, int rows)
{
    curCol = std::min(col, cols - 1);
    curRow = std::min(row, rows - 1);
    anchorCol = curCol;
    anchorRow = curRow;
    // The part of the saved range outside the sheet is cut off.
    cells = expandToMerges(range.intersected(QRect(0, 0, cols, rows)));
}

QPoint CellSelection::stepTarget(int dCol, int dRow, bool extend, int cols, int rows) const
{
    const QRect& selection = cells;
    // From the current cell's merged area, step out of it in the wanted direction.
    int col = extend ? (dCol > 0   ? selection.right()
                        : dCol < 0 ? selection.left()
                                   : anchorCol)
                     : curCol;
    int row = extend ? (dRow > 0   ? selection.bottom()
                        : dRow < 0 ? selection.top()
                                   : anchorRow)
                     : curRow;
    if (extend) {
        // Shrink first when the anchor is on the far side.
        if (dCol > 0 && anchorCol == selection.right() && selection.left() < anchorCol)
            col = selection.left();
        if (dCol < 0 && anchorCol == selection.left() && selection.right() > anchorCol)
            col = selection.right();
        if (dRow > 0 && anchorRow == selection.bottom() && selection.top() < anchorRow)
            row = selection.top();
        if (dRow < 0 && anchorRow == selection.top() && selection.bottom() > anchorRow)
            row = selection.bottom();
    }
    // Example: the current cell is in a merge spanning columns 2 to 4 and the step goes right, so
    // col = 4 + 1 = 5.
    const QRect m = mergedArea(col, row);
    if (dCol > 0)
        col = m.right() + dCol;
    else if (dCol < 0)
        col = m.left() + dCol;
    if (dRow > 0)
        row = m.bottom() + dRow;
    else if (dRow < 0)
        row = m.top() + dRow;
    // Clamped so a step never leaves the sheet.
    return QPoint(std::clamp(col, 0, cols - 1), std::clamp(row, 0, rows - 1));
}

QPoint CellSelection::switchSheet(int from, const QPoint& scroll, int to)
{
    // Each sheet comes back with the selection and scroll position it was left with.
    if (from >= 0)
        sheetStates[from] = {cells, curCol, curRow, anchorCol, anchorRow, scroll.x(), scroll.y()};
    // A sheet not saved before gets a default-constructed state.
    const SheetState state = sheetStates.value(to);
    curCol = state.col;
    curRow = state.row;
    anchorCol = state.anchorCol;
    anchorRow = state.anchorRow;
    cells = state.selection;
    return QPoint(state.scrollX, state.scrollY);
}
