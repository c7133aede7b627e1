/*
 * Adapts a CellSheet to the FormulaSheet interface the formula engine reads. It passes sizes,
 * texts, merges and formula positions through, and writes computed results into each cell's value.
 */
#include "platform/cell/CellFormulaSheet.h"

#include "platform/cell/CellSheet.h"

int CellFormulaSheet::columnCount() const
{
    return target.cols;
}

int CellFormulaSheet::rowCount() const
{
    return target.rows;
}

QString CellFormulaSheet::cellText(int col, int row) const
{
    // Cells covered by a merge, other than its top-left cell, read as empty, so only the anchor's
    // text counts.
    if (const CellRange* m = target.mergeAt(col, row); m && (m->col1 != col || m->row1 != row))
        return QString();
    const Cell* cell = target.find(col, row);
    return cell ? cell->text : QString();
}

void CellFormulaSheet::setCellValue(int col, int row, const QString& value)
{
    // Positions that the sheet's contains rejects are ignored.
    if (target.contains(col, row))
        target.at(col, row).value = value;
}

QPoint CellFormulaSheet::mergeAnchor(int col, int row) const
{
    if (const CellRange* m = target.mergeAt(col, row))
        return QPoint(m->col1, m->row1);
    return QPoint(col, row);
}

bool CellFormulaSheet::hasMerges() const
{
    return !target.merges().empty();
}

QList<QPoint> CellFormulaSheet::formulaCells() const
{
    QList<QPoint> out;
    out.reserve(qsizetype(target.formulaKeys().size()));
    for (CellSheet::Key k : target.formulaKeys())
        out.append(QPoint(CellSheet::colOf(k), CellSheet::rowOf(k)));
    return out;
}
