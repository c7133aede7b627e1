/*
 * Places a sheet's columns and rows in painter units for drawing and printing. The span helper
 * sums sizes over an index range from the sheet's sparse size maps. Each position is the origin
 * plus the scaled span from the origin column or row to the index, and rectangles combine those
 * positions with scaled sizes.
 */
#include "platform/cellprint/CellGeometry.h"

#include "platform/cell/CellSheet.h"

#include <map>

namespace {

// Sizes differ from the default only for the entries of the map, so a span is the default
// times its length plus the differences inside it.
double span(const std::map<int, int>& sizes, int defaultSize, int a, int b)
{
    // Reversed bounds give the negated forward span, so a column or row before the origin lies at
    // a negative offset from it.
    if (b < a)
        return -span(sizes, defaultSize, b, a);
    // With default 72 and widths {3: 100}, span(2, 5) is 3 * 72 plus the one entry at 3 inside [2,
    // 5), adding 28, so 244.
    double total = double(b - a) * defaultSize;
    for (auto it = sizes.lower_bound(a); it != sizes.end() && it->first < b; ++it)
        total += it->second - defaultSize;
    return total;
}

} // namespace

CellGeometry::CellGeometry(const CellSheet& sheet, double scale, int originCol, int originRow,
                           QPointF origin)
    : m_sheet(sheet), m_scale(scale), m_originCol(originCol), m_originRow(originRow),
      m_origin(origin)
{
}

double CellGeometry::colSpan(int a, int b) const
{
    return span(m_sheet.colWidths(), CellSheet::kDefaultColWidth, a, b);
}

double CellGeometry::rowSpan(int a, int b) const
{
    return span(m_sheet.rowHeights(), CellSheet::kDefaultRowHeight, a, b);
}

double CellGeometry::colX(int col) const
{
    return m_origin.x() + colSpan(m_originCol, col) * m_scale;
}

double CellGeometry::rowY(int row) const
{
    return m_origin.y() + rowSpan(m_originRow, row) * m_scale;
}

double CellGeometry::colWidth(int col) const
{
    return m_sheet.colWidth(col) * m_scale;
}

double CellGeometry::rowHeight(int row) const
{
    return m_sheet.rowHeight(row) * m_scale;
}

QRectF CellGeometry::cellRect(int col, int row) const
{
    return QRectF(colX(col), rowY(row), colWidth(col), rowHeight(row));
}

QRectF CellGeometry::rangeRect(const CellRange& range) const
{
    // Normalizing puts col1/row1 at the top left, so the width runs from col1 up to and including
    // col2.
    const CellRange r = range.normalized();
    const double x = colX(r.col1);
    const double y = rowY(r.row1);
    return QRectF(x, y, colSpan(r.col1, r.col2 + 1) * m_scale,
                  rowSpan(r.row1, r.row2 + 1) * m_scale);
}
