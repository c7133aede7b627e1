#pragma once

#include "platform/cell/CellRange.h"

// What a print, preview or page count covers: every sheet of the document, one sheet, or
// a range of one sheet.
struct CellPrintScope
{
    enum class Kind { AllSheets, Sheet, Selection };

    Kind kind = Kind::AllSheets;
    int sheet = 0;
    CellRange range;

    static CellPrintScope allSheets() { return CellPrintScope{}; }
    static CellPrintScope oneSheet(int sheet) { return CellPrintScope{Kind::Sheet, sheet, {}}; }
    static CellPrintScope selection(int sheet, const CellRange& range)
    {
        return CellPrintScope{Kind::Selection, sheet, range};
    }
};
