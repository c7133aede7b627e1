#pragma once

#include "platform/formula/FormulaValue.h"

#include <QHash>
#include <functional>
#include <vector>

class FormulaCellTable;
class FormulaSheet;
struct FormulaNode;

// Evaluates parsed formulas against a sheet. Referenced formula cells are read from the
// results calculated so far; other cells from their text.
class FormulaEvaluator
{
public:
    static quint64 key(int col, int row) { return (quint64(quint32(row)) << 32) | quint32(col); }

    FormulaEvaluator(const FormulaSheet& sheet, const FormulaCellTable& results);

    FormulaValue evaluate(const FormulaNode& node) const;

    // Half away from zero at digits decimals (negative: tens, hundreds, ...), after taking
    // the value to 15 significant digits so that 1.005 rounds to 1.01.
    static double round(double value, int digits);

private:
    // A cell as stored, without following merges (how ranges read).
    FormulaValue cellValue(int col, int row) const;
    // A single reference: outside the sheet is #REF!, a merged cell reads its top-left cell.
    FormulaValue referenceValue(int col, int row) const;
    bool inside(const FormulaNode& node) const;
    // Gives each cell of the range `node` to `take`, row by row; a range outside the sheet is
    // #REF!, and the first error value met stops the walk and is given back.
    FormulaValue rangeValues(const FormulaNode& node,
                             const std::function<void(const FormulaValue&)>& take) const;

    FormulaValue binary(const FormulaNode& node) const;
    FormulaValue call(const FormulaNode& node) const;

    // The numbers SUM, AVERAGE, MAX and MIN see; an Error value when an argument is one.
    FormulaValue numbers(const std::vector<FormulaNode>& args, std::vector<double>* out) const;
    FormulaValue count(const std::vector<FormulaNode>& args, bool nonEmpty) const;
    FormulaValue logical(const std::vector<FormulaNode>& args, bool all) const;
    FormulaValue aggregate(const FormulaNode& node) const;
    FormulaValue round(const std::vector<FormulaNode>& args) const;
    FormulaValue choose(const std::vector<FormulaNode>& args) const;

    const FormulaSheet& sheet;
    const FormulaCellTable& results;
};
