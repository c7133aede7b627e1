#pragma once

#include "platform/cellprint/CellPrintJob.h"
#include "platform/cellprint/CellPrintScope.h"

#include <functional>

class CellDocument;
class QDialog;
class QPrinter;
class QWidget;

// Printing, preview and page setup through dialogs that the caller shows: the printer comes
// from a callback (the print dialog), the preview and page-setup dialogs are shown by
// another, so every modal step stays with the caller. The work is CellPrintJob's.
class CellPrinter
{
public:
    // Sets up printer and returns true, or false when the user cancelled.
    using ChoosePrinter = std::function<bool(QPrinter& printer)>;
    // Shows a built dialog modally and returns its result.
    using ShowDialog = std::function<int(QDialog& dialog)>;

    // Prints the scope onto printer without asking: the document's paper, orientation and
    // copies are put on the printer first. The number of pages printed, 0 when nothing was.
    static int printTo(const CellDocument& document, const CellPrintScope& scope,
                       QPrinter& printer);

    // Asks for a printer set to `first` (the first document's setup) and the job's copies,
    // then prints the job with the copies chosen. Cancelled when the dialog was.
    static CellPrintJob::Status print(CellPrintJob& job, const CellPrintSetup& first,
                                      const ChoosePrinter& choose);
    // The job's preview; its "打印" asks for a printer and prints the same job. 1 when the
    // job was printed from the preview.
    static int preview(CellPrintJob& job, const CellPrintSetup& first, const ShowDialog& show,
                       const ChoosePrinter& choose, QWidget* parent);

    // One document's scope by its own setup: 1 printed, 0 cancelled or nothing printed.
    static int PrintSheet(const CellDocument& document, const CellPrintScope& scope,
                          const ChoosePrinter& choose);
    // The page-setup dialog over the document's paper, orientation and margins; on OK they
    // are written back. 1 accepted, 0 cancelled.
    static int PrintPageSetup(CellDocument& document, const ShowDialog& show, QWidget* parent);

    // Paper, orientation, margins and copies of a setup onto printer.
    static void applySetup(const CellPrintSetup& setup, QPrinter& printer);
    // Paper, orientation and margins from printer (after a page-setup dialog) into the
    // document.
    static void takeSetup(CellDocument& document, const QPrinter& printer);
};
