#pragma once

#include <array>
#include <optional>

struct CellPrintSetup;

// Page margins of print jobs in 0.1 mm, indexed as the documents store them: 0 left,
// 1 top, 2 right, 3 bottom, and the binding line on the left.
class PrintMargins
{
public:
    using Margins = std::array<int, 4>;

    // A whole worksheet: the binding width on the left, nothing on the right.
    static Margins bindingLeft(const Margins& margins, int width);
    // The binding width of the settings; empty while no binding margin is kept.
    static std::optional<int> bindingWidth();
    // The margins into a print setup, as PrintSetMargin (m1, m0, m3, m2) writes them.
    static void apply(CellPrintSetup& setup, const Margins& margins);
};
