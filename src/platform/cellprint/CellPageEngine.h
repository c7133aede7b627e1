#pragma once

#include "platform/cell/CellPrintSetup.h"
#include "platform/cell/CellRange.h"
#include "platform/cellprint/CellPainter.h"
#include "platform/cellprint/CellPrintScope.h"

#include <QPageLayout>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <optional>
#include <vector>

class CellDocument;
class QPagedPaintDevice;
class QPainter;

// Cuts the sheets of a document into pages and paints them onto any paint device: a
// printer, a PDF writer, a preview or an image. Uses the document's print setup (margins,
// scale, centring, page breaks, paper and orientation) or one given for this print only;
// print-hidden cells are left out and read-only cells get the document's read-only colour
// unless the painter options say otherwise.
//
//   CellPageEngine engine(document);
//   engine.setScope(CellPrintScope::oneSheet(0));
//   engine.print(printer);                       // every page, or
//   engine.layout(QSizeF(w, h), dpi);            // pages of a w x h device at dpi ...
//   engine.paintPage(painter, 0);                // ... painted one at a time
class CellPageEngine
{
public:
    struct Page
    {
        int sheet = 0;
        CellRange range;
        // Where the top left of the range goes, in device units.
        QPointF origin;
    };

    explicit CellPageEngine(const CellDocument& document);

    void setScope(const CellPrintScope& scope) { m_scope = scope; }
    const CellPrintScope& scope() const { return m_scope; }
    // A print setup in place of the document's; the document is not changed.
    void setSetup(const CellPrintSetup& setup) { m_setup = setup; }
    // This print's setup: the one set, else the document's as it is now.
    const CellPrintSetup& setup() const;
    // Colours, hidden cells and frames of the painted cells; always painted for print.
    void setPainterOptions(const CellPainter::Options& options) { m_options = options; }

    // Lays out the pages for paper of `paper` device units at `dpi` dots per inch.
    void layout(QSizeF paper, double dpi);
    int pageCount() const { return int(m_pages.size()); }
    const std::vector<Page>& pages() const { return m_pages; }
    // Paints one laid-out page; the painter's origin is the paper's top left.
    void paintPage(QPainter& painter, int page) const;

    // Puts the setup's paper, orientation and no margins (the engine places the cells
    // itself) on the device, lays out and paints every page. The number of pages printed;
    // 0 when there is nothing to print or the device could not be painted on.
    int print(QPagedPaintDevice& device);

    // The paper of a print setup (Windows paper numbers; A4 for unknown ones).
    static QPageLayout pageLayout(const CellPrintSetup& setup);
    // The rows and columns of a sheet that hold anything, from A1; empty sheets give
    // col2 or row2 below 0.
    CellRange usedRange(int sheet) const;

private:
    void layoutRange(int sheet, const CellRange& range);

    const CellDocument& m_document;
    CellPrintScope m_scope;
    std::optional<CellPrintSetup> m_setup;
    CellPainter::Options m_options;
    std::vector<Page> m_pages;
    QRectF m_printable;
    double m_scale = 1;
    double m_dpi = 96;
};
