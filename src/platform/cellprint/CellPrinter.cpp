#include "platform/cellprint/CellPrinter.h"

#include "platform/cell/CellDocument.h"
#include "platform/cellprint/CellPageEngine.h"

#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

#include <cmath>

namespace {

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

void CellPrinter::applySetup(const CellDocument& document, QPrinter& printer)
{
    const CellPrintSetup& setup = document.printSetup();
    const QPageLayout layout = CellPageEngine::pageLayout(setup);
    printer.setPageSize(layout.pageSize());
    printer.setPageOrientation(layout.orientation());
    // The page dialog shows the document's margins; the engine places the cells itself.
    printer.setPageMargins(QMarginsF(setup.margins[0] / 10.0, setup.margins[1] / 10.0,
                                     setup.margins[2] / 10.0, setup.margins[3] / 10.0),
                           QPageLayout::Millimeter);
    printer.setCopyCount(std::max(1, setup.copies));
}

void CellPrinter::takeSetup(CellDocument& document, const QPrinter& printer)
{
    const QPageLayout layout = printer.pageLayout();
    document.PrintSetPaper(paperNumber(layout.pageSize().id(), document.PrintGetPaper()));
    document.PrintSetOrient(layout.orientation() == QPageLayout::Landscape ? 1 : 0);
    const QMarginsF m = layout.margins(QPageLayout::Millimeter);
    auto tenths = [](double mm) { return int(std::lround(mm * 10)); };
    document.PrintSetMargin(tenths(m.top()), tenths(m.left()), tenths(m.bottom()),
                            tenths(m.right()));
}

int CellPrinter::printTo(const CellDocument& document, const CellPrintScope& scope,
                         QPrinter& printer)
{
    applySetup(document, printer);
    // The engine measures from the paper's corner, not from the printable area.
    printer.setFullPage(true);
    CellPageEngine engine(document);
    engine.setScope(scope);
    return engine.print(printer);
}

int CellPrinter::PrintSheet(const CellDocument& document, const CellPrintScope& scope,
                            QWidget* parent)
{
    QPrinter printer(QPrinter::HighResolution);
    applySetup(document, printer);
    QPrintDialog dialog(&printer, parent);
    if (dialog.exec() != QDialog::Accepted)
        return 0;
    printer.setFullPage(true);
    CellPageEngine engine(document);
    engine.setScope(scope);
    return engine.print(printer) > 0 ? 1 : 0;
}

int CellPrinter::PrintPreview(const CellDocument& document, const CellPrintScope& scope,
                              QWidget* parent)
{
    QPrinter printer(QPrinter::HighResolution);
    applySetup(document, printer);
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setWindowTitle(QStringLiteral("打印预览"));
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [&document, scope](QPrinter* target) {
                         target->setFullPage(true);
                         CellPageEngine engine(document);
                         engine.setScope(scope);
                         engine.print(*target);
                     });
    return dialog.exec() == QDialog::Accepted ? 1 : 0;
}

int CellPrinter::PrintPageSetup(CellDocument& document, QWidget* parent)
{
    QPrinter printer(QPrinter::HighResolution);
    applySetup(document, printer);
    QPageSetupDialog dialog(&printer, parent);
    if (dialog.exec() != QDialog::Accepted)
        return 0;
    takeSetup(document, printer);
    return 1;
}
