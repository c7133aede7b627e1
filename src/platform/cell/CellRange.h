#pragma once

// An inclusive rectangle of cells (col1, row1) to (col2, row2) on one sheet.
struct CellRange
{
    int col1 = 0;
    int row1 = 0;
    int col2 = 0;
    int row2 = 0;

    bool contains(int col, int row) const
    {
        return col >= col1 && col <= col2 && row >= row1 && row <= row2;
    }
    bool intersects(const CellRange& o) const
    {
        return col1 <= o.col2 && o.col1 <= col2 && row1 <= o.row2 && o.row1 <= row2;
    }
    bool isSingleCell() const { return col1 == col2 && row1 == row2; }
    // The same range with col1 <= col2 and row1 <= row2.
    CellRange normalized() const;
    bool operator==(const CellRange&) const = default;
};
