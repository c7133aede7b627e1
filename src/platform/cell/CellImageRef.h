#pragma once

// A picture shown in a cell: an index into the document's picture list.
struct CellImageRef
{
    // -1: no picture.
    int index = -1;
    // Sum of 1 automatic size, 2 keep the aspect ratio, 4 tile.
    int style = 0;
    // Horizontal 1 left, 2 centre, 3 right; vertical 1 top, 2 middle, 3 bottom.
    int horizontal = 2;
    int vertical = 2;

    bool operator==(const CellImageRef&) const = default;
};
