/*
 * Puts the corners in order, e.g. (3, 5)-(1, 2) becomes (1, 2)-(3, 5).
 */
#include "platform/cell/CellRange.h"

#include <algorithm>

CellRange CellRange::normalized() const
{
    return {std::min(col1, col2), std::min(row1, row2), std::max(col1, col2), std::max(row1, row2)};
}
