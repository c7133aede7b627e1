/*
 * Connects cell documents to Qt's printer and page dialogs. applySetup copies a document's print
 * setup onto a QPrinter, and takeSetup writes the printer's page back into the document. print,
 * preview and PrintSheet run a CellPrintJob only after a caller-supplied chooser, and for preview
 * a shown dialog, have agreed. Choosing a printer and showing dialogs are passed in as functions,
 * so this code never runs a dialog itself. Most entry points return 1 for printed or accepted and
 * 0 otherwise, while printTo returns the engine's result.
 */
#include "platform/cellprint/CellPrinter.h"

#include "platform/cell/CellDocument.h"
#include "platform/cellprint/CellPageEngine.h"
#include "platform/cellprint/CellPreviewDialog.h"
#include "platform/cellprint/PaperNames.h"

#include <QComboBox>
#include <QPageSetupDialog>
#include <QPrinter>

#include <cmath>

namespace {

// Any page size not listed returns the fallback, so a paper with no number here leaves the
// document's paper unchanged.
int paperNumber(QPageSize::PageSizeId id, int fallback)
{
    switch (id) {
    case QPageSize::Letter:
        return 1;
    case QPageSize::Legal:
        return 5;
    case QPageSize::A3:
        return 8;
    case QPageSize::A4:
        return 9;
    case QPageSize::A5:
        return 11;
    case QPageSize::JisB4:
        return 12;
    case QPageSize::JisB5:
        return 13;
    default:
        return fallback;
    }
}

} // namespace

void CellPrinter::applySetup(const CellPrintSetup& setup, QPrinter& printer)
{
    const QPageLayout layout = CellPageEngine::pageLayout(setup);
    printer.setPageSize(layout.pageSize());
    printer.setPageOrientation(layout.orientation());
    // The page dialog shows the document's margins; the engine places the cells itself.
    printer.setPageMargins(QMarginsF(setup.margins[0] / 10.0, setup.margins[1] / 10.0,
                                     setup.margins[2] / 10.0, setup.margins[3] / 10.0),
                           QPageLayout::Millimeter);
    // A setup with 0 or negative copies still asks for one.
    printer.setCopyCount(std::max(1, setup.copies));
}

void CellPrinter::takeSetup(CellDocument& document, const QPrinter& printer)
{
    const QPageLayout layout = printer.pageLayout();
    document.PrintSetPaper(paperNumber(layout.pageSize().id(), document.PrintGetPaper()));
    document.PrintSetOrient(layout.orientation() == QPageLayout::Landscape ? 1 : 0);
    const QMarginsF m = layout.margins(QPageLayout::Millimeter);
    // Rounded to the nearest tenth of a millimetre: 19.96 mm gives 200.
    auto tenths = [](double mm) { return int(std::lround(mm * 10)); };
    document.PrintSetMargin(tenths(m.top()), tenths(m.left()), tenths(m.bottom()),
                            tenths(m.right()));
}

int CellPrinter::printTo(const CellDocument& document, const CellPrintScope& scope,
                         QPrinter& printer)
{
    applySetup(document.printSetup(), printer);
    // The engine measures from the paper's corner, not from the printable area.
    printer.setFullPage(true);
    CellPageEngine engine(document);
    engine.setScope(scope);
    return engine.print(printer);
}

CellPrintJob::Status CellPrinter::print(CellPrintJob& job, const CellPrintSetup& first,
                                        const ChoosePrinter& choose)
{
    QPrinter printer(QPrinter::HighResolution);
    applySetup(first, printer);
    // The chooser starts from the job's copy count, and the job then takes whatever count was
    // chosen.
    printer.setCopyCount(job.copies());
    // A missing chooser, or one that declines, cancels the job before anything is painted.
    if (!choose || !choose(printer))
        return CellPrintJob::Status::Cancelled;
    job.setCopies(printer.copyCount());
    return job.print(printer);
}

int CellPrinter::preview(CellPrintJob& job, const CellPrintSetup& first, const ShowDialog& show,
                         const ChoosePrinter& choose, QWidget* parent)
{
    CellPreviewDialog dialog(job, parent);
    bool wanted = false;
    // Only the print button's signal counts; the dialog's own result is not used, so closing it in
    // any other way means no print.
    QObject::connect(&dialog, &CellPreviewDialog::printRequested, &dialog,
                     [&wanted] { wanted = true; });
    show(dialog);
    if (!wanted)
        return 0;
    // The same job is painted again on the chosen printer, with its full copy count.
    return print(job, first, choose) == CellPrintJob::Status::Printed ? 1 : 0;
}

int CellPrinter::PrintSheet(const CellDocument& document, const CellPrintScope& scope,
                            const ChoosePrinter& choose)
{
    // The job only reads the document while it prints.
    std::shared_ptr<const CellDocument> shared(&document, [](const CellDocument*) {});
    CellPrintJob job({CellPrintJob::documentOf(shared, scope)});
    // The job's copy count starts from the document's own setting, and the chooser may change it.
    job.setCopies(document.PrintGetPrintCopies());
    return print(job, document.printSetup(), choose) == CellPrintJob::Status::Printed ? 1 : 0;
}

int CellPrinter::PrintPageSetup(CellDocument& document, const ShowDialog& show, QWidget* parent)
{
    QPrinter printer(QPrinter::HighResolution);
    applySetup(document.printSetup(), printer);
    QPageSetupDialog dialog(&printer, parent);
    // The paper combo of Qt's page setup dialog is found by object name; if it is not found, its
    // labels stay as they are.
    if (auto* papers = dialog.findChild<QComboBox*>(QStringLiteral("pageSizeCombo")))
        PaperNames::relabel(*papers);
    // The document is changed only when the dialog is accepted.
    if (show(dialog) != QDialog::Accepted)
        return 0;
    takeSetup(document, printer);
    return 1;
}
