#pragma once

#include "platform/cell/CellRange.h"

#include <QList>
#include <QStringList>

#include <functional>

class CellDocument;
class CellViewAccess;
class TCell;

// The clipboard of a TCell: plain text of the selection, tab-separated as other
// spreadsheets read and write it, and formatted cells with their merges for pasting
// within this program.
class CellClipboard
{
public:
    CellClipboard(TCell& cellView, CellViewAccess& viewAccess);

    void copy();
    void cut();
    // Pastes the clipboard text at the selection; one value fills a larger selection.
    void paste();
    // Formatted copy of a range of the current sheet, beside its plain text.
    void copyRange(int col1, int row1, int col2, int row2);
    // Pastes the cells of the last copyRange, top left at (col, row), as one undo step:
    // what 0 texts and formats, 1 texts only, 2 formats only. Kept cells (read-only ones
    // with keepReadOnly, and those keepCell names) stay as they are, with their merged
    // areas; finish runs on the pasted range within the step. false: nothing pasted.
    bool pasteCells(int col, int row, int what, bool keepReadOnly,
                    const std::function<bool(int col, int row)>& keepCell,
                    const std::function<void(const CellRange& pasted)>& finish);

private:
    // The texts of a range of the current sheet, row by row, as other programs read them.
    QList<QStringList> texts(const CellRange& range) const;

    TCell& view;
    CellViewAccess& access;
    CellDocument& doc;
};
