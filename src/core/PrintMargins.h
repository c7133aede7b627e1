#pragma once

#include <array>
#include <optional>

struct CellPrintSetup;

// Page margins of print jobs in 0.1 mm, indexed as the documents store them: 0 left,
// 1 top, 2 right, 3 bottom. Keeps the smallest margin per side over several documents and
// makes room for the binding line on the left.
class PrintMargins
{
public:
    using Margins = std::array<int, 4>;

    // Takes a document's margins: each side keeps the smaller one (0 is a margin too).
    void keep(const Margins& margins);
    bool isEmpty() const { return !m_kept; }
    // The kept margins; all 0 before the first keep.
    Margins margins() const { return m_kept.value_or(Margins{0, 0, 0, 0}); }

    // Left and right share their sum so that the left gets `width` more than the right
    // (width - 1 when the sum is odd); a right side below 0 leaves the whole sum left.
    static Margins bindingSplit(const Margins& margins, int width);
    // A whole worksheet: the binding width on the left, nothing on the right.
    static Margins bindingLeft(const Margins& margins, int width);
    // The binding width of the settings; empty while no binding margin is kept.
    static std::optional<int> bindingWidth();
    // The margins into a print setup, as PrintSetMargin (m1, m0, m3, m2) writes them.
    static void apply(CellPrintSetup& setup, const Margins& margins);

private:
    std::optional<Margins> m_kept;
};
