#pragma once

// Told by a CellDocument before it changes, so a step of the user can keep what it touches
// as it was (CellDocument::setRecorder). Only places are named: the recorder reads what
// stands there itself, and reads it only the first time.
class CellChangeRecorder
{
public:
    virtual ~CellChangeRecorder() = default;

    // A stored cell is about to be written, created or removed.
    virtual void cellChanging(int sheet, int col, int row) = 0;
    // The width of a column (rowsAxis false) or the height of a row.
    virtual void sizeChanging(int sheet, bool rowsAxis, int index) = 0;
    // The merges, page breaks, diagonals or label of a sheet.
    virtual void outlineChanging(int sheet) = 0;
    // The sheet as a whole: its rows or columns, or another content put in.
    virtual void sheetChanging(int sheet) = 0;
    // The list of sheets.
    virtual void sheetsChanging() = 0;
    // The list of pictures: one added or replaced.
    virtual void picturesChanging() = 0;
};
