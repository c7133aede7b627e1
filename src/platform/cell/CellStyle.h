#pragma once

#include <array>
#include <cstdint>

// One side of a cell's frame. Style 0 is no line; other values are line styles
// (1 thin solid, 2 medium, 3 thick, 4 dashed, 5 dotted, 6 double); colour is a palette
// index, -1 the default (black).
struct CellBorderLine
{
    int style = 0;
    int color = -1;

    bool operator==(const CellBorderLine&) const = default;
};

// Everything about a cell that is not its text, note or picture. Plain data so the
// file can keep one table of distinct styles and cells refer to it by number.
struct CellStyle
{
    static constexpr int kNormalInput = 1;
    static constexpr int kReadOnly = 5;
    static constexpr int kPlain = 0;
    static constexpr int kDropDown = 3;
    static constexpr int kCheckBox = 4;

    // Input type: kNormalInput or kReadOnly.
    int input = kNormalInput;
    // Cell type: kPlain, kDropDown (a drop-down list) or kCheckBox.
    int type = kPlain;
    // Font palette index, -1 the default font.
    int font = -1;
    // Point size; 0 the default size.
    double fontSize = 0;
    // Sum of 2 bold, 4 italic, 8 underline.
    int fontStyle = 0;
    // Colour palette indexes; -1 default text colour / no background.
    int textColor = -1;
    int backColor = -1;
    // Horizontal part 1 left, 2 right, 4 centre plus vertical part 8 top, 16 bottom,
    // 32 middle; 0 the default (left, bottom).
    int align = 0;
    // 0 default (one line), 1 one line, 2 wrapped, 3 shrink with "..." when too long.
    int textStyle = 0;
    // 0 default (horizontal), 1 horizontal, 2 vertical upwards, 3 vertical downwards.
    int orientation = 0;
    // Sides 0 left, 1 top, 2 right, 3 bottom.
    std::array<CellBorderLine, 4> borders{};
    bool printHide = false;

    bool operator==(const CellStyle&) const = default;
};
