#pragma once

#include "platform/cellprint/CellPrintScope.h"

class CellDocument;
class QPrinter;
class QWidget;

// Printing, preview and page setup of a document through Qt's print dialogs. The dialogs
// are thin shells around CellPageEngine; printTo and the setup conversions do the work and
// need no dialog.
class CellPrinter
{
public:
    // Prints the scope onto printer without asking: the document's paper, orientation and
    // copies are put on the printer first. The number of pages printed, 0 when nothing was.
    static int printTo(const CellDocument& document, const CellPrintScope& scope,
                       QPrinter& printer);

    // The print dialog, then printing. 1 printed, 0 cancelled or nothing printed.
    static int PrintSheet(const CellDocument& document, const CellPrintScope& scope,
                          QWidget* parent);
    // The preview window of the scope. 1 when the user printed from it.
    static int PrintPreview(const CellDocument& document, const CellPrintScope& scope,
                            QWidget* parent);
    // The page-setup dialog over the document's paper, orientation and margins; on OK they
    // are written back. 1 accepted, 0 cancelled.
    static int PrintPageSetup(CellDocument& document, QWidget* parent);

    // Paper, orientation, margins and copies of the document onto printer.
    static void applySetup(const CellDocument& document, QPrinter& printer);
    // Paper, orientation and margins from printer (after a page-setup dialog) into the
    // document.
    static void takeSetup(CellDocument& document, const QPrinter& printer);
};
