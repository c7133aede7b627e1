/*
 * Turns a print command into a CellPrintJob over the window's document and hands it to CellPrinter
 * to print or preview. document() builds the scope, paper setup and options for each command, and
 * job() wraps that document with its copy count. print() and preview() rebuild the same document
 * to pass its setup as the first setup. All dialogs go through Prompt::current by way of the
 * chooser and shower lambdas.
 */
#include "worksheet/WorksheetPrintJob.h"

#include "core/PrintMargins.h"
#include "core/Prompt.h"
#include "platform/cell/CellDocument.h"
#include "platform/cellprint/CellPrinter.h"
#include "worksheet/PrintStates.h"

namespace {

CellPrinter::ChoosePrinter chooser(QWidget* parent)
{
    // The lambda keeps the raw parent pointer, so that widget must outlive the print.
    return [parent](QPrinter& printer) { return Prompt::current().choosePrinter(printer, parent); };
}

CellPrinter::ShowDialog shower()
{
    return [](QDialog& dialog) { return Prompt::current().exec(dialog); };
}

} // namespace

WorksheetPrintJob::WorksheetPrintJob(const CellDocument& document, double printScale,
                                     QWidget* parent)
    : m_document(document), m_printScale(printScale), m_parent(parent)
{
}

CellPrintJob::Document WorksheetPrintJob::document(Command command, int sheet,
                                                   const CellRange& range) const
{
    // The window's document, borrowed for the print.
    std::shared_ptr<const CellDocument> shared(&m_document, [](const CellDocument*) {});
    CellPrintJob::Document result = CellPrintJob::documentOf(shared, CellPrintScope::allSheets());
    CellPrintSetup& setup = result.setup;
    result.options.readOnlyColor = Qt::white;
    result.options.cellBackgrounds = false;
    // This is the default filter for every command; Overlay replaces it below.
    result.options.hideCell = PrintStates::printFilter(m_document);
    switch (command) {
    case Command::Worksheet:
        placeOnPaper(setup);
        setup.sheetOptions = 3;
        break;
    case Command::CurrentSheet:
        result.scope = CellPrintScope::oneSheet(sheet);
        placeOnPaper(setup);
        setup.scale = m_printScale;
        break;
    // Selection skips placeOnPaper, so its margins and centring stay as documentOf set them.
    case Command::Selection:
        result.scope = CellPrintScope::selection(sheet, range);
        setup.scale = m_printScale;
        result.options.frameCells = true;
        break;
    case Command::Overlay:
        // The values land on the boxes of the form printed the ordinary way.
        result.scope = CellPrintScope::oneSheet(0);
        placeOnPaper(setup);
        setup.sheetOptions = 3;
        result.options.hideCell = PrintStates::overlayFilter(m_document);
        result.options.frameCells = true;
        break;
    }
    return result;
}

CellPrintJob WorksheetPrintJob::job(Command command, int sheet, const CellRange& range) const
{
    CellPrintJob job({document(command, sheet, range)});
    job.setCopies(m_document.PrintGetPrintCopies());
    return job;
}

int WorksheetPrintJob::print(Command command, int sheet, const CellRange& range)
{
    CellPrintJob printJob = job(command, sheet, range);
    // The setup is rebuilt rather than read back from the job; both calls read the same members,
    // so they agree.
    const CellPrintSetup first = document(command, sheet, range).setup;
    // Only Status::Printed maps to 1; every other status gives 0.
    return CellPrinter::print(printJob, first, chooser(m_parent)) == CellPrintJob::Status::Printed
               ? 1
               : 0;
}

int WorksheetPrintJob::preview(Command command, int sheet, const CellRange& range)
{
    CellPrintJob printJob = job(command, sheet, range);
    const CellPrintSetup first = document(command, sheet, range).setup;
    return CellPrinter::preview(printJob, first, shower(), chooser(m_parent), m_parent);
}

void WorksheetPrintJob::placeOnPaper(CellPrintSetup& setup)
{
    // A missing binding width counts as 0.
    const int binding = PrintMargins::bindingWidth().value_or(0);
    PrintMargins::apply(setup, PrintMargins::bindingLeft(setup.margins, binding));
    // CurrentSheet and Overlay call this before their own settings, so CurrentSheet's later scale
    // overrides this 1.0.
    setup.scale = 1.0;
    setup.centerHorizontally = true;
    setup.centerVertically = true;
}

int WorksheetPrintJob::pageSetup(CellDocument& document, QWidget* parent)
{
    return CellPrinter::PrintPageSetup(document, shower(), parent);
}
