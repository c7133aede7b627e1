#pragma once

#include <QString>

class FormulaCache;
class FormulaSheet;

// Spreadsheet formulas over one FormulaSheet.
//
// A cell text starting with "=" is a formula:
//   numbers (1, 2.5, .5, 1e3), texts ("a ""quoted"" text"), references A1, $B$2 and ranges
//   A1:C3 on the same sheet (column letters, then the row from 1; case does not matter);
//   operators from the loosest binding: comparisons = <> < <= > >=, then &, then + -,
//   then * /, then ^, then unary - and + (so -2^2 is 4; every binary operator groups from
//   the left, so 2^3^2 is 64);
//   functions SUM, AVERAGE, MAX, MIN, COUNT, COUNTA, ROUND, ABS, IF, AND, OR, NOT.
// A referenced plain cell counts as a number when its whole text (spaces trimmed) is one,
// as empty when empty (0 in arithmetic, "" in &), else as a text. Ranges inside SUM,
// AVERAGE, MAX, MIN, COUNT, AND and OR use their numbers only; COUNTA counts non-empty cells.
// Text comparisons ignore case; numbers sort before texts.
//
// Results display as: numbers in a general format (up to 15 significant digits, no trailing
// zeros, "." as decimal point, exponent form only for very large or small values), texts as
// they are, "TRUE"/"FALSE", or an error value:
//   "#DIV/0!"  division by zero, AVERAGE of no numbers
//   "#VALUE!"  a text where a number is needed, a wrong number of arguments
//   "#REF!"    a reference outside the sheet
//   "#NAME?"   an unknown function or name
//   "#NUM!"    a result that is not a finite number (overflow, root of a negative)
//   "#ERROR!"  a formula that cannot be parsed
//   "#CYCLE!"  the cell is part of a circular reference (a self-reference included)
// An error in an operand becomes the result (the first one from the left).
class FormulaEngine
{
public:
    static bool isFormula(const QString& text) { return text.startsWith(QLatin1Char('=')); }

    // Recalculates every formula cell of sheet, each after the formula cells it refers to,
    // and writes each result with FormulaSheet::setCellValue. Only texts starting with "="
    // are parsed. Cells of a cycle get "#CYCLE!"; cells that use them get it passed on.
    static void calculateAll(FormulaSheet& sheet);
    // The same, keeping parsed formulas and values in cache between calls: only the formulas
    // that read a cell changed since the last call (as the cache was told), directly or
    // through other formulas, are calculated and written.
    static void calculate(FormulaSheet& sheet, FormulaCache& cache);

private:
    // Calculates the changed formulas and their readers, found through what each formula
    // reads; false, having changed nothing, when the readers form a long chain.
    static bool calculateChanged(FormulaSheet& sheet, FormulaCache& cache);
    static void calculateFull(FormulaSheet& sheet, FormulaCache& cache);
};
