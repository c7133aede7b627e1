#pragma once

#include "platform/cell/CellRange.h"

#include <QPointF>
#include <QRectF>

class CellSheet;

// Where the columns and rows of one sheet lie in painter units: sizes are the sheet's
// pixels at 100 % times `scale`, and the top left of cell (originCol, originRow) is at
// `origin`. Positions of columns before the origin are negative offsets from it.
class CellGeometry
{
public:
    CellGeometry(const CellSheet& sheet, double scale, int originCol = 0, int originRow = 0,
                 QPointF origin = {});

    double scale() const { return m_scale; }
    double colX(int col) const;
    double rowY(int row) const;
    double colWidth(int col) const;
    double rowHeight(int row) const;
    QRectF cellRect(int col, int row) const;
    QRectF rangeRect(const CellRange& range) const;

private:
    // Sum of the sizes from index a (inclusive) to b (exclusive) at 100 %; negative when b < a.
    double colSpan(int a, int b) const;
    double rowSpan(int a, int b) const;

    const CellSheet& m_sheet;
    double m_scale;
    int m_originCol;
    int m_originRow;
    QPointF m_origin;
};
