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
};
