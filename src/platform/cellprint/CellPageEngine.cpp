/*
 * Splits what the print scope asks for into pages and paints them. layout() turns the setup's
 * margins and scale into a printable rectangle and a device scale, then cuts each sheet's range
 * into column bands and row bands; every pair of bands becomes a Page holding its sheet, cell
 * range and top-left origin. paintPage() draws one of those pages through a CellGeometry anchored
 * at that origin, so layout() must run first. print() sets the device's paper and then does both
 * in order.
 */
#include "platform/cellprint/CellPageEngine.h"

#include "platform/cell/CellDocument.h"
#include "platform/cellprint/CellGeometry.h"
#include "platform/cellprint/CellPainter.h"

#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>

#include <functional>

namespace {

// A run of indexes first..last and its summed size in device units.
struct Band
{
    int first;
    int last;
    double size;
};

// Splits first..last into runs that fit into `available`, starting a new run at every break.
// An index wider than the page gets a run of its own. `slack` absorbs rounding of sizes
// that fill the page exactly.
std::vector<Band> bands(int first, int last, const std::function<double(int)>& size,
                        double available, double slack, const std::set<int>* breaks)
{
    std::vector<Band> result;
    int i = first;
    // A band always takes its first index before any size check, so an index wider than the page
    // gets a page of its own. With available 100, slack 0.5 and sizes 40, 40, 40, the bands are
    // 0..1 (80) and 2..2 (40).
    while (i <= last) {
        Band band{i, i, size(i)};
        while (band.last < last) {
            const int next = band.last + 1;
            if (breaks && breaks->count(next))
                break;
            const double grown = band.size + size(next);
            if (grown > available + slack)
                break;
            band.size = grown;
            band.last = next;
        }
        result.push_back(band);
        i = band.last + 1;
    }
    return result;
}

QPageSize pageSizeOf(int paper)
{
    // Paper numbers not listed here fall back to A4.
    switch (paper) {
    case 1:
        return QPageSize(QPageSize::Letter);
    case 5:
        return QPageSize(QPageSize::Legal);
    case 8:
        return QPageSize(QPageSize::A3);
    case 11:
        return QPageSize(QPageSize::A5);
    case 12:
        return QPageSize(QPageSize::JisB4);
    case 13:
        return QPageSize(QPageSize::JisB5);
    default:
        return QPageSize(QPageSize::A4);
    }
}

} // namespace

CellPageEngine::CellPageEngine(const CellDocument& document) : m_document(document) {}

const CellPrintSetup& CellPageEngine::setup() const
{
    // A setup set on the engine takes precedence over the document's own.
    return m_setup ? *m_setup : m_document.printSetup();
}

QPageLayout CellPageEngine::pageLayout(const CellPrintSetup& setup)
{
    // Zero margins: layout() applies the setup's margins itself against the whole paper.
    return QPageLayout(pageSizeOf(setup.paper),
                       setup.orientation == 1 ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0));
}

CellRange CellPageEngine::usedRange(int sheet) const
{
    // Starts empty (col2 and row2 at -1) at the first column and row, then grows to the furthest
    // cell, merged area or diagonal.
    CellRange used{0, 0, -1, -1};
    const CellSheet* s = m_document.sheet(sheet);
    if (!s)
        return used;
    for (const auto& [key, cell] : s->cells()) {
        used.col2 = std::max(used.col2, CellSheet::colOf(key));
        used.row2 = std::max(used.row2, CellSheet::rowOf(key));
    }
    for (const CellRange& merge : s->merges()) {
        used.col2 = std::max(used.col2, merge.col2);
        used.row2 = std::max(used.row2, merge.row2);
    }
    for (const CellDiagonal& diagonal : s->diagonals) {
        const CellRange r = diagonal.range.normalized();
        used.col2 = std::max(used.col2, r.col2);
        used.row2 = std::max(used.row2, r.row2);
    }
    used.col2 = std::min(used.col2, s->cols - 1);
    used.row2 = std::min(used.row2, s->rows - 1);
    // An empty sheet yields col2 = row2 = -1, which layoutRange() skips as an empty range.
    if (used.col2 < 0 || used.row2 < 0)
        used.col2 = used.row2 = -1;
    return used;
}

void CellPageEngine::layout(QSizeF paper, double dpi)
{
    m_pages.clear();
    const CellPrintSetup& setup = this->setup();
    m_dpi = dpi;
    // At 600 dpi a margin of 200 (20 mm) is 200 * 600 / 254, about 472 device units.
    const double unit = dpi / 254.0; // device units per 0.1 mm
    m_printable = QRectF(
        QPointF(setup.margins[0] * unit, setup.margins[1] * unit),
        QPointF(paper.width() - setup.margins[2] * unit, paper.height() - setup.margins[3] * unit));
    // Margins that leave no room fall back to the whole paper.
    if (m_printable.width() <= 0 || m_printable.height() <= 0)
        m_printable = QRectF(QPointF(0, 0), paper);
    // A non-positive scale counts as 1; sheet sizes are pixels at 96 dpi, so at 300 dpi and scale
    // 1 m_scale is 3.125.
    const double printScale = std::clamp(setup.scale > 0 ? setup.scale : 1.0, 0.1, 10.0);
    m_scale = dpi / 96.0 * printScale;

    switch (m_scope.kind) {
    case CellPrintScope::Kind::AllSheets:
        for (int sheet = 0; sheet < m_document.GetTotalSheets(); ++sheet)
            layoutRange(sheet, usedRange(sheet));
        break;
    case CellPrintScope::Kind::Sheet:
        layoutRange(m_scope.sheet, usedRange(m_scope.sheet));
        break;
    case CellPrintScope::Kind::Selection:
        layoutRange(m_scope.sheet, m_scope.range.normalized());
        break;
    }
}

void CellPageEngine::layoutRange(int sheet, const CellRange& wanted)
{
    const CellSheet* s = m_document.sheet(sheet);
    if (!s)
        return;
    // The range is clamped to the sheet; nothing left means no pages.
    CellRange range = wanted;
    range.col1 = std::max(range.col1, 0);
    range.row1 = std::max(range.row1, 0);
    range.col2 = std::min(range.col2, s->cols - 1);
    range.row2 = std::min(range.row2, s->rows - 1);
    if (range.col1 > range.col2 || range.row1 > range.row2)
        return;
    const CellPrintSetup& setup = this->setup();
    const double scale = m_scale;
    // Half a screen pixel: a form drawn to the page's width in whole pixels still fits.
    const double slack = 0.5 * m_dpi / 96.0;
    // Sheet page breaks split bands only when the setup asks for them.
    const auto columns = bands(
        range.col1, range.col2, [&](int c) { return s->colWidth(c) * scale; }, m_printable.width(),
        slack, setup.usePageBreaks ? &s->colBreaks : nullptr);
    const auto rows = bands(
        range.row1, range.row2, [&](int r) { return s->rowHeight(r) * scale; },
        m_printable.height(), slack, setup.usePageBreaks ? &s->rowBreaks : nullptr);
    // Down the rows first, then across.
    for (const Band& across : columns) {
        // Each column band is paired with every row band, so pages go down a column strip before
        // moving across.
        for (const Band& down : rows) {
            QPointF origin = m_printable.topLeft();
            if (setup.centerHorizontally)
                origin.rx() += std::max(0.0, (m_printable.width() - across.size) / 2);
            if (setup.centerVertically)
                origin.ry() += std::max(0.0, (m_printable.height() - down.size) / 2);
            m_pages.push_back(
                Page{sheet, CellRange{across.first, down.first, across.last, down.last}, origin});
        }
    }
}

void CellPageEngine::paintPage(QPainter& painter, int index) const
{
    if (index < 0 || index >= pageCount())
        return;
    const Page& page = m_pages[size_t(index)];
    const CellSheet* s = m_document.sheet(page.sheet);
    if (!s)
        return;
    // The geometry anchors the page's first column and row at its origin, so the cells land inside
    // the printable area.
    const CellGeometry geometry(*s, m_scale, page.range.col1, page.range.row1, page.origin);
    CellPainter cells(m_document);
    CellPainter::Options options = m_options;
    options.forPrint = true;
    // Grid lines print only when the sheet shows them and bit 1 of sheetOptions is clear.
    options.gridLines = s->showGridLine && !(setup().sheetOptions & 1);
    cells.setOptions(options);
    // Lines on the page's outer edges stick out by half their width.
    const double edge = 3 * m_scale;
    // save() and restore() keep each page's clip from narrowing the next page's.
    painter.save();
    painter.setClipRect(geometry.rangeRect(page.range).adjusted(-edge, -edge, edge, edge),
                        Qt::IntersectClip);
    cells.paint(painter, page.sheet, page.range, geometry);
    painter.restore();
}

int CellPageEngine::print(QPagedPaintDevice& device)
{
    // The paper is set before width() and height() are read, so layout() sees the chosen size.
    device.setPageLayout(pageLayout(setup()));
    device.setPageMargins(QMarginsF(0, 0, 0, 0));
    layout(QSizeF(device.width(), device.height()), device.logicalDpiX());
    if (m_pages.empty())
        return 0;
    QPainter painter;
    if (!painter.begin(&device))
        return 0;
    for (int i = 0; i < pageCount(); ++i) {
        // A new page comes before every page but the first; a failure ends printing with 0.
        if (i > 0 && !device.newPage())
            return 0;
        paintPage(painter, i);
    }
    // The page count is returned only if the painter finishes.
    return painter.end() ? pageCount() : 0;
}
