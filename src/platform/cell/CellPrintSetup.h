#pragma once

#include <array>

// Print settings of a document.
struct CellPrintSetup
{
    // Margins in 0.1 mm by index 0 left, 1 top, 2 right, 3 bottom.
    std::array<int, 4> margins{200, 250, 200, 250};
    // Paper as Windows numbers it: 9 A4, 8 A3, 11 A5, 13 B5, 1 Letter.
    int paper = 9;
    // 0 portrait, 1 landscape.
    int orientation = 0;
    int copies = 1;
    // Print scale, 1.0 for 100 %.
    double scale = 1.0;
    // Centre the printout on the page horizontally / vertically.
    bool centerHorizontally = false;
    bool centerVertically = false;
    // Sheet options, a sum of 1 no grid lines and 2 no row and column headings in print.
    int sheetOptions = 0;
    // Whether the sheets' own page breaks are used in print.
    bool usePageBreaks = false;

    bool operator==(const CellPrintSetup&) const = default;
};
