#pragma once

#include <QString>
#include <QStringView>

#include <algorithm>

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
    // Moves every reference by cols columns and rows rows, as when the formula moves with
    // all the cells it reads. The text is returned unchanged for no move; the caller keeps
    // the references inside what a label can name.
    static QString translate(QStringView formula, int cols, int rows);
    // The columns and rows the references of a formula name, as written (empty when
    // col2 < col1: no reference).
    struct Bounds
    {
        int col1 = 0;
        int row1 = 0;
        int col2 = -1;
        int row2 = -1;
        bool empty() const { return col2 < col1; }
        void add(int col, int row)
        {
            if (empty()) {
                col1 = col2 = col;
                row1 = row2 = row;
                return;
            }
            col1 = std::min(col1, col);
            col2 = std::max(col2, col);
            row1 = std::min(row1, row);
            row2 = std::max(row2, row);
        }
    };
    static Bounds bounds(QStringView formula);
    // The largest row (rowsAxis) or column a reference can name, plus one.
    static int nameLimit(bool rowsAxis);
    // Moves a cell key (row << 32 | column) for count rows (rowsAxis) or columns inserted
    // (count > 0) or removed (count < 0) at pos; false for a removed cell.
    static bool shiftKey(quint64& key, bool rowsAxis, int pos, int count);
    // The reference error as it stands in a formula.
    static QString lostReference() { return QStringLiteral("#REF!"); }
};
