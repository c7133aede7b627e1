/*
 * Keeps one sheet's cells, sizes, page breaks, merges and diagonal areas, and moves them together
 * when rows or columns are inserted or removed. Cells live in a CellMap keyed by row and column.
 * Formula cells are also listed in the sorted formulas vector, with a parallel places vector
 * recording where each text was written and the span its references cover. A shift that leaves a
 * formula's references on one side of the change moves only its key and sets formulasMoved; find
 * and at then translate that text on first read. Changes that can alter computed results are
 * reported to calcCache.
 */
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
    // Shifted entries are extracted and merged back at the end, so a moved key never meets one not
    // yet visited. For example, heights keyed {2, 5, 8} with from 4 and delta -2 become {2, 6},
    // and row 5 is dropped.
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

// Example: {1, 4, 7} with from 3 and delta -2 gives {1, 5}; with delta 2 it gives {1, 6, 9}.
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
    // An insertion at a span's first index moves the whole span; one inside it grows the span,
    // e.g. inserting 2 at 3 turns [1, 3] into [1, 5].
    if (insert) {
        if (a >= pos)
            a += count;
        if (b >= pos)
            b += count;
        return true;
    }
    const int end = pos + count; // first index after the removed ones
    // A bound inside the removed lines snaps to its edge. Removing 2 at 3 turns [4, 8] into [3, 6]
    // and [2, 6] into [2, 4]; [3, 4] maps to [3, 2] and vanishes.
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
    const Cell* cell = cellMap.get(key(col, row));
    // A formula whose key moved without its text being rewritten is translated here, so callers
    // read references for the cell's current place.
    if (cell && formulasMoved && cell->isFormula()) {
        if (const std::ptrdiff_t i = formulaIndex(key(col, row)); i >= 0)
            placeFormula(std::size_t(i));
    }
    return cell;
}

Cell& CellSheet::at(int col, int row)
{
    // Creates an empty cell when missing; only an existing formula can need placing.
    Cell& cell = cellMap.getOrCreate(key(col, row));
    if (formulasMoved && cell.isFormula()) {
        if (const std::ptrdiff_t i = formulaIndex(key(col, row)); i >= 0)
            placeFormula(std::size_t(i));
    }
    return cell;
}

std::vector<std::pair<CellSheet::Key, Cell>> CellSheet::cellsAlong(bool rowsAxis, int pos,
                                                                   int count) const
{
    std::vector<Key> keys;
    if (rowsAxis) {
        // Keys are ordered by row first, so the rows case starts at column 0 of pos and stops past
        // the last row. The columns case has to scan every cell.
        for (auto it = cellMap.lower_bound(key(0, pos));
             it != cellMap.end() && rowOf(it->first) < pos + count; ++it)
            keys.push_back(it->first);
    } else {
        for (const auto& [k, cell] : cellMap)
            if (colOf(k) >= pos && colOf(k) < pos + count)
                keys.push_back(k);
    }
    std::vector<std::pair<Key, Cell>> out;
    out.reserve(keys.size());
    // Copies are read through find so that a lazily moved formula is placed before its text is
    // copied.
    for (Key k : keys)
        out.emplace_back(k, *find(colOf(k), rowOf(k)));
    return out;
}

void CellSheet::tidy(int col, int row)
{
    const Cell* cell = cellMap.get(key(col, row));
    // Removes the cell only once it holds nothing, keeping the map sparse.
    if (cell && cell->isEmpty())
        erase(col, row);
}

void CellSheet::erase(int col, int row)
{
    // The calculation cache hears of the removal only when the cell had text to lose.
    if (const Cell* cell = cellMap.get(key(col, row)); cell && !cell->text.isEmpty())
        calcCache.noteChanged(col, row);
    cellMap.erase(key(col, row));
    // formulas and places are parallel vectors and must lose the same index together.
    if (const std::ptrdiff_t i = formulaIndex(key(col, row)); i >= 0) {
        formulas.erase(formulas.begin() + i);
        places.erase(places.begin() + i);
    }
}

// The cell's text must already be the new one. A formula entry records the current place with
// bounds unknown, to be parsed at the next row or column shift; a cell that stops being a formula
// leaves both lists.
void CellSheet::noteTextChanged(int col, int row, bool isFormula)
{
    calcCache.noteChanged(col, row);
    const Key k = key(col, row);
    const auto it = std::lower_bound(formulas.begin(), formulas.end(), k);
    const std::ptrdiff_t i = it - formulas.begin();
    const bool known = it != formulas.end() && *it == k;
    if (isFormula) {
        const FormulaPlace place{col, row, false, {}};
        if (known) {
            places[std::size_t(i)] = place;
        } else {
            formulas.insert(it, k);
            places.insert(places.begin() + i, place);
        }
    } else if (known) {
        formulas.erase(it);
        places.erase(places.begin() + i);
    }
}

std::ptrdiff_t CellSheet::formulaIndex(Key k) const
{
    const auto it = std::lower_bound(formulas.begin(), formulas.end(), k);
    return it != formulas.end() && *it == k ? it - formulas.begin() : -1;
}

// Translates the stored text by how far the key moved since it was written. For example, a text
// written at (2, 5) and now keyed at (2, 8) has its references moved down 3 rows; known bounds
// move the same amount, so they need no new parse.
void CellSheet::placeFormula(std::size_t i) const
{
    FormulaPlace& place = places[i];
    const int col = colOf(formulas[i]);
    const int row = rowOf(formulas[i]);
    if (place.col == col && place.row == row)
        return;
    // Reads stay const: the text is rewritten as the cell's moves already said.
    Cell& cell = const_cast<CellMap&>(cellMap).getOrCreate(formulas[i]);
    cell.text = FormulaReferences::translate(cell.text, col - place.col, row - place.row);
    if (place.boundsKnown) {
        place.bounds.col1 += col - place.col;
        place.bounds.col2 += col - place.col;
        place.bounds.row1 += row - place.row;
        place.bounds.row2 += row - place.row;
    }
    place.col = col;
    place.row = row;
}

void CellSheet::placeFormulas() const
{
    for (std::size_t i = 0; i < formulas.size(); ++i)
        placeFormula(i);
    // Once every formula is placed, no key differs from its place, so reads can skip the check.
    formulasMoved = false;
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
    // Only widths that differ from the default are stored; setting the default erases the entry.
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

// count is positive for an insertion and negative for a removal at pos. This must run after
// cellMap has been rekeyed, since it reads each formula's text at its moved key. Entries whose
// cell was removed are dropped, and kept ones are compacted in place, so formulas stays sorted.
void CellSheet::shiftFormulas(bool rowsAxis, int pos, int count, Rewritten* rewritten)
{
    const auto axis = rowsAxis ? FormulaReferences::Axis::Rows : FormulaReferences::Axis::Cols;
    const int limit = FormulaReferences::nameLimit(rowsAxis);
    const int end = count > 0 ? pos : pos - count; // first index after the removed ones
    calcCache.shift(rowsAxis, pos, count);
    // Keys keep their order: cells move together along one axis.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < formulas.size(); ++i) {
        const Key k = formulas[i];
        quint64 moved = k;
        if (!FormulaReferences::shiftKey(moved, rowsAxis, pos, count))
            continue;
        FormulaPlace place = places[i];
        // These bounds come from the text as written at place, so they are in that place's
        // coordinates until adjusted by since.
        if (!place.boundsKnown) {
            place.bounds = FormulaReferences::bounds(cellMap.get(moved)->text);
            place.boundsKnown = true;
        }
        // What the references name now; they moved as the cell did since the text was written.
        const int at = rowsAxis ? rowOf(k) : colOf(k);
        const int since = at - (rowsAxis ? place.row : place.col);
        const int low = (rowsAxis ? place.bounds.row1 : place.bounds.col1) + since;
        const int high = (rowsAxis ? place.bounds.row2 : place.bounds.col2) + since;
        // The cell and all it reads lie on one side of the change: its text still holds.
        const bool along = place.bounds.empty() || (at < pos && high < pos) ||
                           (at >= end && low >= end && (count < 0 || high + count < limit));
        // Example: inserting 2 rows at 10, a formula on row 20 reading rows 12 to 15 only has its
        // key moved to 22 and is placed on its next read. One reading rows 5 to 15 straddles the
        // change and is rewritten now, as is one pushed past nameLimit.
        if (!along) {
            Cell& cell = cellMap.getOrCreate(Key(moved));
            // The text is first brought to the cell's place before the change, the frame
            // FormulaReferences::shift works in.
            QString before =
                FormulaReferences::translate(cell.text, colOf(k) - place.col, rowOf(k) - place.row);
            bool reshaped = false;
            QString after = FormulaReferences::shift(before, axis, pos, count, &reshaped);
            if (after != before) {
                calcCache.noteRewritten(colOf(moved), rowOf(moved), reshaped);
                // rewritten receives the old key with the text as it stood there before the shift.
                if (rewritten)
                    rewritten->emplace_back(k, std::move(before));
            }
            cell.text = std::move(after);
            // The new text belongs to the moved key, so place and bounds restart there.
            place = {colOf(moved), rowOf(moved), true, FormulaReferences::bounds(cell.text)};
        } else if (moved != k) {
            formulasMoved = true;
        }
        formulas[kept] = Key(moved);
        places[kept] = place;
        ++kept;
    }
    formulas.resize(kept);
    places.resize(kept);
}

// A merge changes size only when an insertion lands strictly inside it, or a removal overlaps it
// without starting after it. For example, removing rows 3 and 4 meets a merge of rows 4 to 6 but
// not one of rows 6 to 8. The first such merge invalidates the whole cache.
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
    // Only a change of size or merges can alter results; widths, heights, breaks and diagonals
    // alone keep the cache.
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

void CellSheet::insertRows(int row, int count, Rewritten* rewritten)
{
    // linesChanged may clip count, down to zero for a position outside the sheet, and then nothing
    // changes.
    count = count > 0 ? linesChanged(true, row, count) : 0;
    if (count <= 0)
        return;
    noteMergesMeeting(true, row, count);
    rows += count;
    // Cells move before shiftFormulas runs, because it reads formula texts at their new keys.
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
    shiftFormulas(true, row, count, rewritten);
}

void CellSheet::deleteRows(int row, int count, Rewritten* rewritten)
{
    // linesChanged returns a non-positive number for a removal; it is negated here into the count
    // actually removed.
    count = count > 0 ? -linesChanged(true, row, -count) : 0;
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
    // A merge reduced to one cell is dropped as well; diagonals are dropped only when their span
    // vanishes.
    std::erase_if(mergeList, [&](CellRange& m) {
        return !shiftSpan(m.row1, m.row2, row, count, false) || m.isSingleCell();
    });
    std::erase_if(diagonals, [&](CellDiagonal& d) {
        return !shiftSpan(d.range.row1, d.range.row2, row, count, false);
    });
    shiftFormulas(true, row, -count, rewritten);
}

void CellSheet::insertCols(int col, int count, Rewritten* rewritten)
{
    count = count > 0 ? linesChanged(false, col, count) : 0;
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
    shiftFormulas(false, col, count, rewritten);
}

void CellSheet::deleteCols(int col, int count, Rewritten* rewritten)
{
    count = count > 0 ? -linesChanged(false, col, -count) : 0;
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
    shiftFormulas(false, col, -count, rewritten);
}

// An insertion is allowed at 0 to size and capped so the sheet stays within the maximum. A removal
// at 0 to size - 1 is clipped to the lines that exist, e.g. with 10 rows, removing 5 at 8 gives
// -2.
int CellSheet::linesChanged(bool rowsAxis, int pos, int count) const
{
    const int size = rowsAxis ? rows : cols;
    if (count > 0) {
        if (pos < 0 || pos > size)
            return 0;
        return std::max(0, std::min(count, (rowsAxis ? kMaxRows : kMaxCols) - size));
    }
    if (pos < 0 || pos >= size)
        return 0;
    return -std::min(-count, size - pos);
}

void CellSheet::setSize(int newCols, int newRows)
{
    newCols = std::clamp(newCols, 0, kMaxCols);
    newRows = std::clamp(newRows, 0, kMaxRows);
    // Shrinking goes through deleteRows and deleteCols, so cells, merges and formula references
    // beyond the new edge are handled; growing only sets the size.
    if (newRows < rows)
        deleteRows(newRows, rows - newRows);
    if (newCols < cols)
        deleteCols(newCols, cols - newCols);
    rows = newRows;
    cols = newCols;
}

const CellRange* CellSheet::mergeAt(int col, int row) const
{
    // Linear scan returning the first merge that holds the cell, or nullptr.
    for (const CellRange& m : mergeList)
        if (m.contains(col, row))
            return &m;
    return nullptr;
}

bool CellSheet::merge(const CellRange& range)
{
    CellRange r = range.normalized();
    // Clips to the sheet; on a sheet with no columns or rows, col2 or row2 becomes -1 and the
    // range is refused.
    r.col1 = std::max(r.col1, 0);
    r.row1 = std::max(r.row1, 0);
    r.col2 = std::min(r.col2, cols - 1);
    r.row2 = std::min(r.row2, rows - 1);
    if (r.col2 < r.col1 || r.row2 < r.row1 || r.isSingleCell())
        return false;
    // Grow over every area the new one touches, until nothing more is touched.
    bool grown = true;
    // The scan restarts after each absorption, because erase invalidates the iterator and the
    // grown range may now touch a merge seen earlier. For example, merges (0,0)-(1,1) and
    // (3,0)-(4,1) with a new (1,0)-(3,0) become one (0,0)-(4,1).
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
    // Every merge touching the range is removed whole, never cut; the cache is invalidated only
    // when one was removed.
    if (std::erase_if(mergeList, [&](const CellRange& m) { return m.intersects(r); }) > 0)
        calcCache.invalidate();
}
