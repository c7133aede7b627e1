#pragma once

#include "platform/cell/CellRange.h"

// A diagonal line drawn across a range, from its first to its last cell.
struct CellDiagonal
{
    // Kinds as the border commands number them.
    enum Kind { Slash = 6, Backslash = 7 }; // "/" bottom-left to top-right; "\" the other

    CellRange range;
    int kind = Slash;
    int style = 1;
    int color = -1;

    bool operator==(const CellDiagonal&) const = default;
};
