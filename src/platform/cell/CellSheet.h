#pragma once

#include "platform/cell/Cell.h"
#include "platform/cell/CellDiagonal.h"
#include "platform/cell/CellMap.h"
#include "platform/cell/CellRange.h"
#include "platform/formula/FormulaCache.h"
#include "platform/formula/FormulaReferences.h"

#include <QString>

#include <cstdint>
#include <map>
#include <set>
#include <utility>
#include <vector>

// One sheet: its size, its cells (only those ever written), sizes that differ from the
// default, page breaks, merged areas, diagonals and view options.
class CellSheet
{
public:
    // The limits of the .xls export, which also bound what a file may ask for.
    static constexpr int kMaxCols = 256;
    static constexpr int kMaxRows = 65536;
    static constexpr int kDefaultColWidth = 72;
    static constexpr int kDefaultRowHeight = 22;

    using Key = CellMap::Key;
    static Key key(int col, int row)
    {
        return (Key(std::uint32_t(row)) << 32) | std::uint32_t(col);
    }
    static int colOf(Key k) { return int(std::uint32_t(k)); }
    static int rowOf(Key k) { return int(std::uint32_t(k >> 32)); }

    CellSheet() = default;
    CellSheet(int cols, int rows, const QString& label);

    bool contains(int col, int row) const
    {
        return col >= 0 && row >= 0 && col < cols && row < rows;
    }

    // The stored cell or nullptr.
    const Cell* find(int col, int row) const;
    // The stored cell, created when missing. The caller keeps (col, row) inside the sheet.
    Cell& at(int col, int row);
    // Drops the cell when it holds nothing any more.
    void tidy(int col, int row);
    void erase(int col, int row);
    // Cells in row-major order (row, then column).
    const CellMap& cells() const
    {
        if (formulasMoved)
            placeFormulas();
        return cellMap;
    }
    // The cells as stored, for walking keys and styles: a formula's text may not be up to
    // date with where the cell stands; read it through find().
    const CellMap& storedCells() const { return cellMap; }
    // The cells of count rows (rowsAxis) or columns from pos, with their keys.
    std::vector<std::pair<Key, Cell>> cellsAlong(bool rowsAxis, int pos, int count) const;
    // Appends an empty cell for a file's reader to fill; cells must arrive in row-major
    // order (nullptr if not). noteTextChanged() tells about a formula put in.
    Cell* appendLoaded(int col, int row) { return cellMap.appendInOrder(key(col, row)); }
    void reserveCells(std::size_t count) { cellMap.reserve(count); }
    // Cells whose text is a formula, by key, sorted.
    const std::vector<Key>& formulaKeys() const { return formulas; }
    // Keeps formulaKeys() right after the text of a cell changed.
    void noteTextChanged(int col, int row, bool isFormula);

    int colWidth(int col) const;
    int rowHeight(int row) const;
    void setColWidth(int col, int width);
    void setRowHeight(int row, int height);
    const std::map<int, int>& colWidths() const { return widths; }
    const std::map<int, int>& rowHeights() const { return heights; }

    // Rows and columns: count new ones at position, or remove count from position.
    // Cells, sizes, page breaks, merges, diagonals and formula bookkeeping move along;
    // formulas follow (FormulaReferences::shift). rewritten, when given, receives the key
    // and text before the change of each formula whose text the change rewrote; a formula
    // that moves with everything it reads keeps its text as it moves.
    using Rewritten = std::vector<std::pair<Key, QString>>;
    void insertRows(int row, int count, Rewritten* rewritten = nullptr);
    void deleteRows(int row, int count, Rewritten* rewritten = nullptr);
    void insertCols(int col, int count, Rewritten* rewritten = nullptr);
    void deleteCols(int col, int count, Rewritten* rewritten = nullptr);
    // The rows (rowsAxis) or columns that inserting count (> 0) at pos really inserts, or,
    // as a negative number, that removing -count (count < 0) from pos really removes.
    int linesChanged(bool rowsAxis, int pos, int count) const;
    // Everything but the cells and the view options: what a row or column change moves
    // beside the cells, kept to undo it.
    struct Layout
    {
        int cols = 0;
        int rows = 0;
        std::map<int, int> widths;
        std::map<int, int> heights;
        std::set<int> rowBreaks;
        std::set<int> colBreaks;
        std::vector<CellRange> merges;
        std::vector<CellDiagonal> diagonals;
    };
    Layout layout() const;
    // Puts a layout back; the cells are left alone (the caller keeps them inside the size).
    void setLayout(const Layout& layout);

    // Cuts the sheet to its size (after cols or rows shrank).
    void setSize(int newCols, int newRows);

    // The merged area containing the cell, or nullptr.
    const CellRange* mergeAt(int col, int row) const;
    // Merges range, absorbing any merged area it touches. False for a single cell.
    bool merge(const CellRange& range);
    // Splits every merged area that intersects range.
    void unmerge(const CellRange& range);
    const std::vector<CellRange>& merges() const { return mergeList; }
    // Adds a merged area read from a file, already checked to lie inside the sheet.
    void appendLoadedMerge(const CellRange& range) { mergeList.push_back(range); }

    QString label;
    int cols = 0;
    int rows = 0;
    // Page breaks before the given row / column.
    std::set<int> rowBreaks;
    std::set<int> colBreaks;
    std::vector<CellDiagonal> diagonals;

    // View options.
    bool showTopLabel = true;
    bool showSideLabel = true;
    bool showSheetLabel = true;
    bool showGridLine = true;
    double screenScale = 1.0;

    // Set when a text changed on a sheet with formulas; cleared by recalculation.
    mutable bool calculationPending = false;
    // What recalculation keeps between runs; told of every change made here. A copy of the
    // sheet starts with an empty one.
    FormulaCache& formulaCache() const { return calcCache; }

private:
    // Where a formula's text holds as written, and what its references name there. A
    // formula that moved with everything it reads has its text rewritten when read.
    struct FormulaPlace
    {
        int col = 0;
        int row = 0;
        bool boundsKnown = false;
        FormulaReferences::Bounds bounds;
    };
    // Formulas follow rows or columns inserted (count > 0) or removed (count < 0) at pos;
    // the cells have moved already.
    void shiftFormulas(bool rowsAxis, int pos, int count, Rewritten* rewritten);
    // The position of key among the formulas, or -1.
    std::ptrdiff_t formulaIndex(Key k) const;
    // Brings the text of formula i up to where it stands.
    void placeFormula(std::size_t i) const;
    void placeFormulas() const;
    // Recalculation starts over when merged areas change shape at a row or column change.
    void noteMergesMeeting(bool rowsAxis, int pos, int count);

    CellMap cellMap;
    std::vector<Key> formulas;
    // places[i] belongs to formulas[i]; texts are read through find(), at() and cells().
    mutable std::vector<FormulaPlace> places;
    // Some formula stands elsewhere than where its text holds.
    mutable bool formulasMoved = false;
    std::map<int, int> widths;
    std::map<int, int> heights;
    std::vector<CellRange> mergeList;
    mutable FormulaCache calcCache;
};
