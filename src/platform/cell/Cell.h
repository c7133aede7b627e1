#pragma once

#include "platform/cell/CellImageRef.h"
#include "platform/cell/CellStyle.h"

#include <QString>

// One stored cell. Cells that were never written do not exist in a sheet; reading them
// gives a default Cell.
struct Cell
{
    // What was entered; a formula when it starts with "=".
    QString text;
    // The last computed result of a formula (empty for plain cells).
    QString value;
    // The note; empty when the cell has none.
    QString note;
    // Items of a drop-down list cell (type 3), separated by CR LF.
    QString dropItems;
    CellStyle style;
    CellImageRef image;

    bool isFormula() const { return !text.isEmpty() && text.front() == u'='; }
    // The text to show: the computed value of a formula, else the text.
    const QString& displayText() const { return isFormula() ? value : text; }
    // True when the cell holds nothing that a default cell does not.
    bool isEmpty() const
    {
        return text.isEmpty() && value.isEmpty() && note.isEmpty() && dropItems.isEmpty() &&
               style == CellStyle() && image == CellImageRef();
    }
    bool operator==(const Cell&) const = default;
};
