#pragma once

#include <QString>
#include <QStringView>

// Rewrites the cell references of a formula's text when rows or columns of its sheet are
// inserted or deleted, as a spreadsheet does: references at or after the place move, a
// range that loses some of its cells shrinks, a reference whose cells are all gone becomes
// "#REF!". Texts in quotes and function names stay as they are; "$" markers are kept.
class FormulaReferences
{
public:
    enum class Axis { Rows, Cols };

    // count > 0: count rows (columns) inserted before pos; count < 0: -count removed from
    // pos. The text is returned unchanged when no reference moves. reshaped, when given,
    // is set when a reference does more than move: a range grows or shrinks, or a
    // reference becomes "#REF!".
    static QString shift(QStringView formula, Axis axis, int pos, int count,
                         bool* reshaped = nullptr);
    // Moves a cell key (row << 32 | column) for count rows (rowsAxis) or columns inserted
    // (count > 0) or removed (count < 0) at pos; false for a removed cell.
    static bool shiftKey(quint64& key, bool rowsAxis, int pos, int count);
    // The reference error as it stands in a formula.
    static QString lostReference() { return QStringLiteral("#REF!"); }
};
