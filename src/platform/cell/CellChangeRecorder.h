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
    // The sheet as a whole: another content or layout put in.
    virtual void sheetChanging(int sheet) = 0;
    // count rows (rowsAxis) or columns of a sheet inserted at pos, or -count removed from
    // there; the cells of the others move along.
    virtual void linesMoving(int sheet, bool rowsAxis, int pos, int count) = 0;
    // The list of sheets replaced.
    virtual void sheetsChanging() = 0;
    // count sheets inserted at pos, or -count removed from there; the others stay as they are.
    virtual void sheetsMoving(int pos, int count) = 0;
    // The list of pictures: one added or replaced.
    virtual void picturesChanging() = 0;
};
