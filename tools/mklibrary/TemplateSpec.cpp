/*
 * Finds cells of a sheet by a linear scan of its cell list, returning the first match in list
 * order.
 */
#include "mklibrary/TemplateSpec.h"

const TemplateCell* TemplateSheet::cellAt(int col, int row) const
{
    for (const TemplateCell& cell : cells) {
        if (cell.col == col && cell.row == row)
            return &cell;
    }
    return nullptr;
}

const TemplateCell* TemplateSheet::cellCovering(int col, int row) const
{
    for (const TemplateCell& cell : cells) {
        // Spans are half-open: col 2 with colSpan 3 covers columns 2, 3 and 4.
        if (col >= cell.col && col < cell.col + cell.colSpan && row >= cell.row &&
            row < cell.row + cell.rowSpan)
            return &cell;
    }
    return nullptr;
}
