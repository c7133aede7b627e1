#include "platform/cell/CellSheet.h"

#include "platform/formula/FormulaReferences.h"

#include <algorithm>
#include <utility>

namespace {

// Moves the keys of a map at or after from by delta; keys that fall in [from, from - delta)
// when delta < 0 are dropped.
template <typename Map, typename KeyOf, typename MakeKey>
void shiftMap(Map& map, int from, int delta, KeyOf keyOf, MakeKey makeKey)
{
    Map moved;
    for (auto it = map.begin(); it != map.end();) {
        const int k = keyOf(it->first);
        if (k < from) {
            ++it;
            continue;
        }
        auto node = map.extract(it++);
        if (delta < 0 && k < from - delta)
            continue;
        node.key() = makeKey(node.key(), k + delta);
        moved.insert(std::move(node));
    }
    map.merge(moved);
}

std::set<int> shiftSet(const std::set<int>& set, int from, int delta)
{
    std::set<int> out;
    for (int v : set) {
        if (v < from)
            out.insert(v);
        else if (delta > 0 || v >= from - delta)
            out.insert(v + delta);
    }
    return out;
}

// Moves an inclusive span [a, b] for count inserted at pos; or for count removed at pos.
// False when the span vanishes.
bool shiftSpan(int& a, int& b, int pos, int count, bool insert)
{
    if (insert) {
        if (a >= pos)
            a += count;
        if (b >= pos)
            b += count;
        return true;
    }
    const int end = pos + count; // first index after the removed ones
    auto map = [&](int v, bool isEnd) {
        if (v < pos)
            return v;
        if (v >= end)
            return v - count;
        return isEnd ? pos - 1 : pos;
    };
    const int na = map(a, false);
    const int nb = map(b, true);
    if (nb < na)
        return false;
    a = na;
    b = nb;
    return true;
}

} // namespace

CellSheet::CellSheet(int cols, int rows, const QString& label)
    : label(label), cols(cols), rows(rows)
{
}

const Cell* CellSheet::find(int col, int row) const
{
    return cellMap.get(key(col, row));
}

Cell& CellSheet::at(int col, int row)
{
    return cellMap.getOrCreate(key(col, row));
}

void CellSheet::tidy(int col, int row)
{
    const Cell* cell = cellMap.get(key(col, row));
    if (cell && cell->isEmpty())
        erase(col, row);
}

void CellSheet::erase(int col, int row)
{
    if (const Cell* cell = cellMap.get(key(col, row)); cell && !cell->text.isEmpty())
        calcCache.noteChanged(col, row);
    cellMap.erase(key(col, row));
    formulas.erase(key(col, row));
}

void CellSheet::noteTextChanged(int col, int row, bool isFormula)
{
    calcCache.noteChanged(col, row);
    if (isFormula)
        formulas.insert(key(col, row));
    else
        formulas.erase(key(col, row));
}

int CellSheet::colWidth(int col) const
{
    auto it = widths.find(col);
    return it == widths.end() ? kDefaultColWidth : it->second;
}

int CellSheet::rowHeight(int row) const
{
    auto it = heights.find(row);
    return it == heights.end() ? kDefaultRowHeight : it->second;
}

void CellSheet::setColWidth(int col, int width)
{
    if (width == kDefaultColWidth)
        widths.erase(col);
    else
        widths[col] = width;
}

void CellSheet::setRowHeight(int row, int height)
{
    if (height == kDefaultRowHeight)
        heights.erase(row);
    else
        heights[row] = height;
}

void CellSheet::shiftFormulaKeys(bool rowsAxis, int pos, int count)
{
    // The keys keep their order: cells move together along one axis.
    std::set<Key> moved;
    for (Key k : formulas) {
        quint64 shifted = k;
        if (FormulaReferences::shiftKey(shifted, rowsAxis, pos, count))
            moved.insert(moved.end(), Key(shifted));
    }
    formulas = std::move(moved);
}

void CellSheet::shiftFormulas(bool rowsAxis, int pos, int count)
{
    const auto axis = rowsAxis ? FormulaReferences::Axis::Rows : FormulaReferences::Axis::Cols;
    calcCache.shift(rowsAxis, pos, count);
    for (Key k : formulas) {
        Cell& cell = cellMap.getOrCreate(k);
        bool reshaped = false;
        QString moved = FormulaReferences::shift(cell.text, axis, pos, count, &reshaped);
        if (moved != cell.text) {
            calcCache.noteRewritten(colOf(k), rowOf(k), reshaped);
            cell.text = std::move(moved);
        }
    }
}

void CellSheet::noteMergesMeeting(bool rowsAxis, int pos, int count)
{
    for (const CellRange& m : mergeList) {
        const int first = rowsAxis ? m.row1 : m.col1;
        const int last = rowsAxis ? m.row2 : m.col2;
        // Inserted inside an area, or removed from one: it grows or shrinks.
        const bool meets =
            count > 0 ? first < pos && pos <= last : first < pos - count && pos <= last;
        if (meets) {
            calcCache.invalidate();
            return;
        }
    }
}

CellSheet::Layout CellSheet::layout() const
{
    return {cols, rows, widths, heights, rowBreaks, colBreaks, mergeList, diagonals};
}

void CellSheet::setLayout(const Layout& layout)
{
    if (layout.cols != cols || layout.rows != rows || layout.merges != mergeList)
        calcCache.invalidate();
    cols = layout.cols;
    rows = layout.rows;
    widths = layout.widths;
    heights = layout.heights;
    rowBreaks = layout.rowBreaks;
    colBreaks = layout.colBreaks;
    mergeList = layout.merges;
    diagonals = layout.diagonals;
}

void CellSheet::insertRows(int row, int count)
{
    if (count <= 0 || row < 0 || row > rows)
        return;
    count = std::min(count, kMaxRows - rows);
    if (count <= 0)
        return;
    noteMergesMeeting(true, row, count);
    rows += count;
    cellMap.rekey([&](Key k, Key& moved) {
        moved = rowOf(k) >= row ? key(colOf(k), rowOf(k) + count) : k;
        return true;
    });
    shiftMap(
        heights, row, count, [](int k) { return k; }, [](int, int r) { return r; });
    rowBreaks = shiftSet(rowBreaks, row, count);
    for (CellRange& m : mergeList)
        shiftSpan(m.row1, m.row2, row, count, true);
    for (CellDiagonal& d : diagonals)
        shiftSpan(d.range.row1, d.range.row2, row, count, true);
    shiftFormulaKeys(true, row, count);
    shiftFormulas(true, row, count);
}

void CellSheet::deleteRows(int row, int count)
{
    if (row < 0 || row >= rows)
        return;
    count = std::min(count, rows - row);
    if (count <= 0)
        return;
    noteMergesMeeting(true, row, -count);
    rows -= count;
    cellMap.rekey([&](Key k, Key& moved) {
        const int r = rowOf(k);
        if (r >= row && r < row + count)
            return false;
        moved = r >= row ? key(colOf(k), r - count) : k;
        return true;
    });
    shiftMap(
        heights, row, -count, [](int k) { return k; }, [](int, int r) { return r; });
    rowBreaks = shiftSet(rowBreaks, row, -count);
    std::erase_if(mergeList, [&](CellRange& m) {
        return !shiftSpan(m.row1, m.row2, row, count, false) || m.isSingleCell();
    });
    std::erase_if(diagonals, [&](CellDiagonal& d) {
        return !shiftSpan(d.range.row1, d.range.row2, row, count, false);
    });
    shiftFormulaKeys(true, row, -count);
    shiftFormulas(true, row, -count);
}

void CellSheet::insertCols(int col, int count)
{
    if (count <= 0 || col < 0 || col > cols)
        return;
    count = std::min(count, kMaxCols - cols);
    if (count <= 0)
        return;
    noteMergesMeeting(false, col, count);
    cols += count;
    cellMap.rekey([&](Key k, Key& moved) {
        moved = colOf(k) >= col ? key(colOf(k) + count, rowOf(k)) : k;
        return true;
    });
    shiftMap(
        widths, col, count, [](int k) { return k; }, [](int, int c) { return c; });
    colBreaks = shiftSet(colBreaks, col, count);
    for (CellRange& m : mergeList)
        shiftSpan(m.col1, m.col2, col, count, true);
    for (CellDiagonal& d : diagonals)
        shiftSpan(d.range.col1, d.range.col2, col, count, true);
    shiftFormulaKeys(false, col, count);
    shiftFormulas(false, col, count);
}

void CellSheet::deleteCols(int col, int count)
{
    if (col < 0 || col >= cols)
        return;
    count = std::min(count, cols - col);
    if (count <= 0)
        return;
    noteMergesMeeting(false, col, -count);
    cols -= count;
    cellMap.rekey([&](Key k, Key& moved) {
        const int c = colOf(k);
        if (c >= col && c < col + count)
            return false;
        moved = c >= col ? key(c - count, rowOf(k)) : k;
        return true;
    });
    shiftMap(
        widths, col, -count, [](int k) { return k; }, [](int, int c) { return c; });
    colBreaks = shiftSet(colBreaks, col, -count);
    std::erase_if(mergeList, [&](CellRange& m) {
        return !shiftSpan(m.col1, m.col2, col, count, false) || m.isSingleCell();
    });
    std::erase_if(diagonals, [&](CellDiagonal& d) {
        return !shiftSpan(d.range.col1, d.range.col2, col, count, false);
    });
    shiftFormulaKeys(false, col, -count);
    shiftFormulas(false, col, -count);
}

void CellSheet::setSize(int newCols, int newRows)
{
    newCols = std::clamp(newCols, 0, kMaxCols);
    newRows = std::clamp(newRows, 0, kMaxRows);
    if (newRows < rows)
        deleteRows(newRows, rows - newRows);
    if (newCols < cols)
        deleteCols(newCols, cols - newCols);
    rows = newRows;
    cols = newCols;
}

const CellRange* CellSheet::mergeAt(int col, int row) const
{
    for (const CellRange& m : mergeList)
        if (m.contains(col, row))
            return &m;
    return nullptr;
}

bool CellSheet::merge(const CellRange& range)
{
    CellRange r = range.normalized();
    r.col1 = std::max(r.col1, 0);
    r.row1 = std::max(r.row1, 0);
    r.col2 = std::min(r.col2, cols - 1);
    r.row2 = std::min(r.row2, rows - 1);
    if (r.col2 < r.col1 || r.row2 < r.row1 || r.isSingleCell())
        return false;
    // Grow over every area the new one touches, until nothing more is touched.
    bool grown = true;
    while (grown) {
        grown = false;
        for (auto it = mergeList.begin(); it != mergeList.end(); ++it) {
            if (it->intersects(r)) {
                r = {std::min(r.col1, it->col1), std::min(r.row1, it->row1),
                     std::max(r.col2, it->col2), std::max(r.row2, it->row2)};
                mergeList.erase(it);
                grown = true;
                break;
            }
        }
    }
    mergeList.push_back(r);
    calcCache.invalidate();
    return true;
}

void CellSheet::unmerge(const CellRange& range)
{
    const CellRange r = range.normalized();
    if (std::erase_if(mergeList, [&](const CellRange& m) { return m.intersects(r); }) > 0)
        calcCache.invalidate();
}
