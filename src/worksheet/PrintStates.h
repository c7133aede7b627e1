#pragma once

#include <QColor>
#include <QString>

#include <functional>

class CellDocument;

// The print state of a cell, kept in its note under "PrintVisible": 0 always printed,
// 1 hidden in overlay prints, 2 hidden in normal prints, 3 never printed. A missing, empty
// or unknown value counts as 1 for a read-only cell and 0 for any other.
class PrintStates
{
public:
    static const QString key;

    static int state(const CellDocument& doc, int sheet, int col, int row);
    // Writes the state into the cell's note; false when the note refused it.
    static bool setState(CellDocument& doc, int sheet, int col, int row, int state);
    // The colour the setup dialog shows a state in: white, light grey, yellow, dark grey.
    static QColor color(int state);

    static bool hiddenInPrint(int state) { return state == 2 || state == 3; }
    static bool hiddenInOverlay(int state) { return state == 1 || state == 3; }
    // The cells a normal or an overlay print leaves out, as a painter's filter (sheet, col,
    // row); the document must outlive it.
    static std::function<bool(int, int, int)> printFilter(const CellDocument& doc);
    static std::function<bool(int, int, int)> overlayFilter(const CellDocument& doc);
};
