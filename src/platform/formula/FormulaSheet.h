#pragma once

#include <QList>
#include <QPoint>
#include <QString>

// One sheet as the formula engine sees it. The cell model adapts its sheets to this.
// Cells are (col, row) from 0; QPoint carries them as (x = col, y = row).
class FormulaSheet
{
public:
    virtual ~FormulaSheet();

    virtual int columnCount() const = 0;
    virtual int rowCount() const = 0;

    // What the user entered; a formula starts with "=". Cells outside the sheet are never
    // asked for. A cell covered by a merge should answer with an empty text: references to
    // it are read from mergeAnchor().
    virtual QString cellText(int col, int row) const = 0;

    // Stores the display text computed for a formula cell (a number in general format,
    // a text, "TRUE"/"FALSE" or an error value such as "#DIV/0!").
    virtual void setCellValue(int col, int row, const QString& value) = 0;

    // The cell that holds the value shown at (col, row): the top-left cell of a merge,
    // else the cell itself.
    virtual QPoint mergeAnchor(int col, int row) const;
    // False when mergeAnchor() is every cell itself.
    virtual bool hasMerges() const { return true; }

    // The cells whose text starts with "=". The default scans every cell; a model with a
    // sparse index can answer faster.
    virtual QList<QPoint> formulaCells() const;
};
