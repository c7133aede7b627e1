#pragma once

#include "worksheet/CellRules.h"

class CellDocument;

// What a worksheet copy goes through before the tree's print commands print it; the
// worksheet itself is never changed.
class PrintPreparation
{
public:
    // Coloured template cells become read-only without background on every sheet, and
    // property cells show the project's current values.
    static void PrepareForPrint(CellDocument& doc, const CellRules::PropertyLookup& property);
    // Overlay print on pre-printed forms: only the filled-in values print. A cell's
    // "PrintVisible" note decides ("1" and "3" hide it; none: read-only cells hide), every
    // cell gets the thin border style 1, and the page keeps the top and bottom margins with
    // bindingWidth on the left and none on the right, at 100 %, without grid or headings.
    static void PrepareOverlay(CellDocument& doc, int bindingWidth);
};
