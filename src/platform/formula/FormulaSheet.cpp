/*
 * Default FormulaSheet answers: each cell anchors itself, and formula cells are found by reading
 * every cell's text, row by row.
 */
#include "platform/formula/FormulaSheet.h"

FormulaSheet::~FormulaSheet() = default;

QPoint FormulaSheet::mergeAnchor(int col, int row) const
{
    return QPoint(col, row);
}

QList<QPoint> FormulaSheet::formulaCells() const
{
    QList<QPoint> cells;
    const int cols = columnCount();
    const int rows = rowCount();
    for (int row = 0; row < rows; ++row) {
        for (int col = 0; col < cols; ++col) {
            if (cellText(col, row).startsWith(QLatin1Char('=')))
                cells.append(QPoint(col, row));
        }
    }
    return cells;
}
