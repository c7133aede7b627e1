#pragma once

#include "platform/formula/FormulaCellTable.h"
#include "platform/formula/FormulaValue.h"

#include <QHash>
#include <QString>
#include <memory>
#include <vector>

struct FormulaNode;

// What the formula engine keeps of one sheet between two calculations: the parsed formulas
// by their text, the value of each formula cell as last calculated, and the cells whose text
// changed since. The owner of the sheet tells it about every change; the engine
// then calculates only the formulas that read a changed cell, directly or through other
// formulas.
//
// A copy starts empty, so that a copied sheet is calculated in full and two sheets never
// share a cache (each may live on its own thread).
class FormulaCache
{
public:
    FormulaCache() = default;
    FormulaCache(const FormulaCache&) {}
    FormulaCache& operator=(const FormulaCache& other);
    FormulaCache(FormulaCache&&) noexcept = default;
    FormulaCache& operator=(FormulaCache&&) noexcept = default;
    ~FormulaCache() = default;

    // Everything is calculated again next time; parsed formulas are kept.
    void invalidate();
    // The text of a cell changed, or the cell went.
    void noteChanged(int col, int row);
    // Rows (rowsAxis) or columns inserted (count > 0) or removed (count < 0) at pos: the
    // values move with their cells, those of removed cells go.
    void shift(bool rowsAxis, int pos, int count);
    // After shift(): the formula now at (col, row) was rewritten. reshaped: one of its
    // references did more than move (see FormulaReferences::shift), so its value may change.
    void noteRewritten(int col, int row, bool reshaped);

    // The cells a formula reads lie inside col1..col2, row1..row2 (empty when col2 < col1).
    using Reads = FormulaCellTable::Reads;

    struct Parsed
    {
        std::shared_ptr<const FormulaNode> tree; // null when the text does not parse
        Reads reads;
        bool hasName = false; // a name: its value may change with the sheet's size
        quint64 used = 0;     // the calculation that used it last
    };

private:
    // What is kept here is the engine's own memory of the sheet: only the engine reads and
    // fills it, and a public route to it would let anyone break what it relies on.
    friend class FormulaEngine;

    Parsed& parsed(const QString& formula);
    void forget(quint64 key);
    // Drops parsed formulas no calculation used for a while once there are many.
    void trim(qsizetype formulaCount);

    QHash<QString, Parsed> trees;
    // The value of each formula cell and what it reads, moved along by shift().
    FormulaCellTable cells;
    std::vector<quint64> changed;
    bool everything = true;
    quint64 generation = 0;
    // The sheet's size when last calculated, moved along by shift().
    int cols = -1;
    int rows = -1;
};
