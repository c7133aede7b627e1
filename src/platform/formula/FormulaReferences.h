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
    // The reference error as it stands in a formula.
    static QString lostReference() { return QStringLiteral("#REF!"); }
};
