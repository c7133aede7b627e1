/*
 * Records what one edit step changes in a CellDocument so the step can be put forward or back.
 * Each record is kept at the finest level the step allows: single cells, sizes and outlines, then
 * whole sheets once content or lines move, then the whole book once sheets move. The *Changing
 * calls must come before the document changes, because they read the current document as the
 * before state. When a coarser copy is taken, foldPlaces writes the finer before states into it
 * and drops them, so every copy shows the start of the step. The moves list keeps the structural
 * changes in order, and across() translates places through them. finish() then reads the after
 * states, and put() applies either side, merging in edits made since and swapping the stored
 * states for the opposite put.
 */
#include "platform/cellview/CellChangeLog.h"

#include "platform/cell/CellDocument.h"
#include "platform/cellview/CellSourceStep.h"

#include <algorithm>
#include <utility>

namespace {

// Both folding recorded cells into a sheet copy and carrying merged cells into a sheet about to be
// put go through this, so both give the same text notice and tidy call; places outside the sheet
// are ignored.
void storeCell(CellSheet& sheet, int col, int row, const Cell& cell)
{
    if (!sheet.contains(col, row))
        return;
    sheet.at(col, row) = cell;
    sheet.noteTextChanged(col, row, cell.isFormula());
    sheet.tidy(col, row);
}

// An index along a sheet or the list of sheets after count were inserted at pos (count > 0)
// or -count removed from there; false when it was among those removed.
bool shiftIndex(int& index, int pos, int count)
{
    // For example, inserting 2 at 5 moves index 7 to 9 and leaves 3 alone. Removing 2 at 5 (count
    // -2) returns false for 5 and 6 and moves 8 to 6.
    if (index < pos)
        return true;
    if (count < 0 && index < pos - count)
        return false;
    index += count;
    return true;
}

// Drops the entries whose state after equals their state before.
template <typename Map>
void dropUnchanged(Map& map)
{
    std::erase_if(map, [](const auto& entry) { return entry.second.before == entry.second.after; });
}

} // namespace

// textSource is taken from sources once, here; with no sources it stays an empty function, which
// the code below tests before calling it.
CellChangeLog::CellChangeLog(CellDocument& document, std::shared_ptr<const CellSourceTexts> sources)
    : doc(document), sources(std::move(sources)),
      textSource(this->sources ? this->sources->source() : CellMerge::TextSource())
{
}

// A missing sheet or an unstored place reads as a default cell.
Cell CellChangeLog::storedCell(int sheet, CellSheet::Key key) const
{
    const CellSheet* s = doc.sheet(sheet);
    const Cell* c = s ? s->find(CellSheet::colOf(key), CellSheet::rowOf(key)) : nullptr;
    return c ? *c : Cell();
}

// A missing sheet reads as size 0.
int CellChangeLog::storedSize(const SizeKey& key) const
{
    const auto& [sheet, rowsAxis, index] = key;
    const CellSheet* s = doc.sheet(sheet);
    if (!s)
        return 0;
    return rowsAxis ? s->rowHeight(index) : s->colWidth(index);
}

CellChangeLog::Outline CellChangeLog::storedOutline(int sheet) const
{
    const CellSheet* s = doc.sheet(sheet);
    if (!s)
        return {};
    return {s->label, s->merges(), s->rowBreaks, s->colBreaks, s->diagonals};
}

// Only the first call for a place records its before state, so repeated edits in one step keep the
// state from before the first of them; finish() fills in the after state.
void CellChangeLog::cellChanging(int sheet, int col, int row)
{
    if (keptWhole(sheet))
        return;
    const CellKey key{sheet, CellSheet::key(col, row)};
    if (cells.find(key) == cells.end())
        cells.emplace(key, Change<Cell>{storedCell(sheet, key.second), Cell()});
}

void CellChangeLog::sizeChanging(int sheet, bool rowsAxis, int index)
{
    if (keptWhole(sheet))
        return;
    const SizeKey key{sheet, rowsAxis, index};
    if (sizes.find(key) == sizes.end())
        sizes.emplace(key, Change<int>{storedSize(key), 0});
}

void CellChangeLog::outlineChanging(int sheet)
{
    // As with cells, only the first outline record per sheet is kept.
    if (keptWhole(sheet) || outlines.count(sheet))
        return;
    outlines.emplace(sheet, Change<Outline>{storedOutline(sheet), Outline()});
}

void CellChangeLog::sheetChanging(int sheet)
{
    // The whole sheet is copied before its content changes. The Content move makes across() drop
    // positions on this sheet, so no cell is carried through the step.
    keepSheet(sheet);
    moves.push_back({Move::Content, sheet});
}

void CellChangeLog::linesMoving(int sheet, bool rowsAxis, int pos, int count)
{
    // The Lines move keeps the position and count of the insertion or removal, so across() can
    // shift places along that axis.
    keepSheet(sheet);
    moves.push_back({Move::Lines, sheet, rowsAxis, pos, count});
}

void CellChangeLog::sheetsChanging()
{
    // The Book move makes across() drop every cell position; sheet indexes still follow the Sheets
    // moves.
    keepBook();
    moves.push_back({Move::Book});
}

void CellChangeLog::sheetsMoving(int pos, int count)
{
    keepBook();
    moves.push_back({Move::Sheets, 0, false, pos, count});
}

// The copy is taken from the current document, and foldPlaces then writes back the before states
// already recorded for that sheet. The copy therefore shows the sheet as it stood at the start of
// the step.
void CellChangeLog::keepSheet(int sheet)
{
    const CellSheet* now = doc.sheet(sheet);
    if (keptWhole(sheet) || !now)
        return;
    CellSheet copy = *now;
    foldPlaces(sheet, copy);
    sheets.emplace(sheet, Change<CellSheet>{std::move(copy), CellSheet()});
}

void CellChangeLog::keepBook()
{
    if (book)
        return;
    // Sheets already kept whole hold older states than the document, so they replace the current
    // copies before the remaining finer records are folded into every sheet.
    std::vector<CellSheet> copy = doc.book().sheets;
    for (auto& [sheet, change] : sheets)
        copy[size_t(sheet)] = std::move(change.before);
    sheets.clear();
    for (size_t s = 0; s < copy.size(); ++s)
        foldPlaces(int(s), copy[s]);
    book = Change<std::vector<CellSheet>>{std::move(copy), {}};
}

void CellChangeLog::picturesChanging()
{
    // Only the first call records the pictures; later calls in the same step keep the earliest
    // list.
    if (!pictures)
        pictures = Change<std::vector<CellPicture>>{doc.book().pictures, {}};
}

void CellChangeLog::foldPlaces(int sheet, CellSheet& copy)
{
    // Cell keys order by sheet first, so one sheet's records run on from the first key not below
    // (sheet, 0).
    const auto first = cells.lower_bound(CellKey{sheet, 0});
    auto last = first;
    for (; last != cells.end() && last->first.first == sheet; ++last)
        storeCell(copy, CellSheet::colOf(last->first.second), CellSheet::rowOf(last->first.second),
                  last->second.before);
    cells.erase(first, last);
    for (auto it = sizes.begin(); it != sizes.end();) {
        const auto& [s, rowsAxis, index] = it->first;
        if (s != sheet) {
            ++it;
            continue;
        }
        rowsAxis ? copy.setRowHeight(index, it->second.before)
                 : copy.setColWidth(index, it->second.before);
        it = sizes.erase(it);
    }
    if (auto it = outlines.find(sheet); it != outlines.end()) {
        const Outline& o = it->second.before;
        // Only the outline's parts of the layout are overwritten; the rest of the layout stays as
        // copied.
        CellSheet::Layout layout = copy.layout();
        layout.merges = o.merges;
        layout.rowBreaks = o.rowBreaks;
        layout.colBreaks = o.colBreaks;
        layout.diagonals = o.diagonals;
        copy.setLayout(layout);
        copy.label = o.label;
        outlines.erase(it);
    }
}

void CellChangeLog::follow(const CellSourceStep& step)
{
    // The first step followed under a source name is kept; later steps with the same name are
    // ignored.
    followed.try_emplace(step.SourceName(), &step);
}

const CellSourceStep* CellChangeLog::decidingStep(const Cell& put, const Cell& other,
                                                  const Cell& to) const
{
    // A followed step decides a cell only when the merged cell, the state being left and the state
    // being put are all bound to the same non-empty source name.
    if (followed.empty() || !textSource)
        return nullptr;
    const QString name = textSource(to);
    if (name.isEmpty() || textSource(other) != name || textSource(put) != name)
        return nullptr;
    const auto it = followed.find(name);
    return it == followed.end() ? nullptr : it->second;
}

void CellChangeLog::absorb(CellChangeLog& inner)
{
    // This log's own records are older than the inner log's, so they win; the inner ones are taken
    // only where this log has none. The inner moves are appended after this log's, keeping their
    // order for across().
    if (!pictures && inner.pictures)
        pictures = std::move(inner.pictures);
    moves.insert(moves.end(), inner.moves.begin(), inner.moves.end());
    if (book)
        return;
    // The inner book copy is the base here, but this log's earlier sheet copies and finer records
    // still hold older states, so they are laid over it; the finer records are then cleared.
    if (inner.book) {
        std::vector<CellSheet> copy = std::move(inner.book->before);
        for (auto& [sheet, change] : sheets)
            if (size_t(sheet) < copy.size())
                copy[size_t(sheet)] = std::move(change.before);
        sheets.clear();
        for (size_t s = 0; s < copy.size(); ++s)
            foldPlaces(int(s), copy[s]);
        cells.clear();
        sizes.clear();
        outlines.clear();
        book = Change<std::vector<CellSheet>>{std::move(copy), {}};
        return;
    }
    for (auto& [sheet, change] : inner.sheets) {
        if (sheets.count(sheet))
            continue;
        CellSheet copy = std::move(change.before);
        foldPlaces(sheet, copy);
        sheets.emplace(sheet, Change<CellSheet>{std::move(copy), CellSheet()});
    }
    // Inner records for sheets that this log now keeps whole are dropped, because the sheet copy
    // already holds an older state.
    for (auto& [key, change] : inner.cells)
        if (!keptWhole(key.first))
            cells.try_emplace(key, std::move(change));
    for (auto& [key, change] : inner.sizes)
        if (!keptWhole(std::get<0>(key)))
            sizes.try_emplace(key, change);
    for (auto& [sheet, change] : inner.outlines)
        if (!keptWhole(sheet))
            outlines.try_emplace(sheet, std::move(change));
}

bool CellChangeLog::finish()
{
    // put() later hands this mark to the sources' putBack.
    if (sources)
        takenOut = sources->mark();
    if (pictures) {
        pictures->after = doc.book().pictures;
        if (CellMerge::samePictures(pictures->before, pictures->after))
            pictures.reset();
    }
    // With a book copy, the whole book is the record and counts as a change without any
    // comparison.
    if (book) {
        book->after = doc.book().sheets;
        return true;
    }
    for (auto it = sheets.begin(); it != sheets.end();) {
        const CellSheet* now = doc.sheet(it->first);
        // A sheet that no longer exists has no after state, so its record is dropped.
        if (!now) {
            it = sheets.erase(it);
            continue;
        }
        it->second.after = *now;
        ++it;
    }
    for (auto& [key, change] : cells)
        change.after = storedCell(key.first, key.second);
    for (auto& [key, change] : sizes)
        change.after = storedSize(key);
    for (auto& [sheet, change] : outlines)
        change.after = storedOutline(sheet);
    // Whole-sheet records are never compared; any that remain count as a change.
    dropUnchanged(cells);
    dropUnchanged(sizes);
    dropUnchanged(outlines);
    return !cells.empty() || !sizes.empty() || !outlines.empty() || !sheets.empty() ||
           pictures.has_value();
}

// Puts the step's after state (true) or its before state (false), merging in what was edited
// since.
void CellChangeLog::put(bool after)
{
    // Pictures first: the cells put back may show them.
    putPictures(after);
    putSheets(after);
    if (!book)
        putPlaces(after);
    if (sources)
        takenOut = sources->mark();
}

void CellChangeLog::putPictures(bool after)
{
    if (!pictures)
        return;
    // The pictures are replaced only when the document still holds exactly the list this put moves
    // away from; a list changed since is left alone.
    const std::vector<CellPicture>& from = after ? pictures->before : pictures->after;
    if (CellMerge::samePictures(doc.book().pictures, from))
        doc.setPictures(after ? pictures->after : pictures->before);
}

void CellChangeLog::putSheets(bool after)
{
    // The opposite put starts from the state put and brings back the one found.
    if (book) {
        // Edits made since (now against from) are carried into the state being put, at places
        // translated across the logged moves; this is tried only while the sheet count still
        // matches.
        std::vector<CellSheet> put = after ? book->after : book->before;
        std::vector<CellSheet> now = doc.book().sheets;
        const std::vector<CellSheet>& from = after ? book->before : book->after;
        if (now.size() == from.size()) {
            for (size_t s = 0; s < now.size(); ++s) {
                // With column -1, across() follows only the sheet index; a sheet the moves removed
                // yields -1 and is skipped.
                const int there = across({int(s), -1, -1}, after).sheet;
                if (there >= 0 && size_t(there) < put.size())
                    carry(int(s), now[s], from[s], put[size_t(there)], after);
            }
        }
        for (size_t s = 0; s < put.size(); ++s)
            showPutBack(int(s), put[s], after);
        doc.replaceSheets(put);
        (after ? book->before : book->after) = std::move(now);
        (after ? book->after : book->before) = std::move(put);
        return;
    }
    for (auto& [sheet, change] : sheets) {
        const CellSheet* current = doc.sheet(sheet);
        // A sheet that no longer exists is skipped, and its record stays as it was.
        if (!current)
            continue;
        CellSheet now = *current;
        CellSheet put = after ? change.after : change.before;
        carry(sheet, now, after ? change.before : change.after, put, after);
        showPutBack(sheet, put, after);
        doc.replaceSheet(sheet, put);
        (after ? change.before : change.after) = std::move(now);
        (after ? change.after : change.before) = std::move(put);
    }
}

CellChangeLog::Spot CellChangeLog::across(Spot at, bool forward) const
{
    // Counts are negated when walking back. A column of -1 marks a place that did not survive, and
    // a sheet of -1 ends the walk. For example, after 3 rows are inserted at 4, row 6 maps forward
    // to 9; walking back, 9 maps to 6 and rows 4 to 6 are lost.
    const auto step = [&](const Move& m) {
        const int count = forward ? m.count : -m.count;
        switch (m.kind) {
        case Move::Book:
            at.col = -1;
            break;
        case Move::Sheets:
            if (!shiftIndex(at.sheet, m.pos, count))
                at.sheet = -1;
            break;
        case Move::Content:
            if (m.sheet == at.sheet)
                at.col = -1;
            break;
        case Move::Lines:
            // A place already lost stays lost.
            if (m.sheet == at.sheet && at.col >= 0 &&
                !shiftIndex(m.rowsAxis ? at.row : at.col, m.pos, count))
                at.col = -1;
            break;
        }
    };
    if (forward) {
        for (auto it = moves.begin(); it != moves.end() && at.sheet >= 0; ++it)
            step(*it);
    } else {
        for (auto it = moves.rbegin(); it != moves.rend() && at.sheet >= 0; ++it)
            step(*it);
    }
    return at;
}

void CellChangeLog::carry(int sheet, const CellSheet& now, const CellSheet& from, CellSheet& to,
                          bool forward) const
{
    CellMerge::keepView(to, now);
    // keepView runs whatever the dimensions are; carrying the cells below needs both sides to have
    // the same dimensions.
    if (now.cols != from.cols || now.rows != from.rows)
        return;
    // Both walks go in key order: the cells of either side, one key at a time.
    const Cell none;
    const CellMap& a = now.cells();
    const CellMap& b = from.cells();
    auto i = a.begin();
    auto j = b.begin();
    // For example, keys 3 and 5 in now and 5 and 8 in from visit 3 (only now), 5 (both) and 8
    // (only from, so it counts as removed since).
    while (i != a.end() || j != b.end()) {
        const bool inNow = j == b.end() || (i != a.end() && i->first <= j->first);
        const bool inFrom = i == a.end() || (j != b.end() && j->first <= i->first);
        const CellSheet::Key key = inNow ? i->first : j->first;
        const Cell& is = inNow ? i->second : none;
        const Cell& was = inFrom ? j->second : none;
        if (inNow)
            ++i;
        if (inFrom)
            ++j;
        if (is == was)
            continue;
        const Spot there = across({sheet, CellSheet::colOf(key), CellSheet::rowOf(key)}, forward);
        // Places lost across the moves, or outside the sheet being put, are skipped.
        if (there.col < 0 || !to.contains(there.col, there.row))
            continue;
        const Cell* put = to.find(there.col, there.row);
        // A three-way merge of the cell as it is, as it was and as this put would place it.
        storeCell(to, there.col, there.row,
                  CellMerge::cell(is, was, put ? *put : none, textSource));
    }
}

void CellChangeLog::showPutBack(int sheet, CellSheet& to, bool after) const
{
    if (!sources)
        return;
    // A cell that stood keeps its text unless it is bound anew.
    sources->putBack(to, takenOut, [&](int col, int row) {
        const Spot there = across({sheet, col, row}, !after);
        const CellSheet* stood = there.sheet >= 0 ? doc.sheet(there.sheet) : nullptr;
        if (there.col < 0 || !stood || !stood->contains(there.col, there.row))
            return false;
        if (!textSource)
            return true;
        const Cell* was = stood->find(there.col, there.row);
        const Cell* is = to.find(col, row);
        return textSource(was ? *was : Cell()) == textSource(is ? *is : Cell());
    });
}

void CellChangeLog::putPlaces(bool after)
{
    // target is the state this put moves to, and other is the state it moves away from.
    const auto target = [after](const auto& change) -> const auto&
    {
        return after ? change.after : change.before;
    };
    const auto other = [after](const auto& change) -> const auto&
    {
        return after ? change.before : change.after;
    };
    for (const auto& [sheet, change] : outlines) {
        Outline o = storedOutline(sheet);
        const Outline& from = other(change);
        const Outline& to = target(change);
        CellMerge::follow(o.label, from.label, to.label);
        CellMerge::follow(o.merges, from.merges, to.merges);
        CellMerge::follow(o.rowBreaks, from.rowBreaks, to.rowBreaks);
        CellMerge::follow(o.colBreaks, from.colBreaks, to.colBreaks);
        CellMerge::follow(o.diagonals, from.diagonals, to.diagonals);
        // An outline already matching the merged result is not set again.
        if (o == storedOutline(sheet))
            continue;
        doc.setSheetOutline(sheet, o.merges, o.rowBreaks, o.colBreaks, o.diagonals);
        doc.SetSheetLabel(sheet, o.label);
    }
    // Sizes go back sheet by sheet and axis by axis, with one notice each.
    std::vector<std::pair<int, int>> run;
    // The size keys order by sheet, then axis, so each run is consecutive. A size is reset only
    // while it still holds the state being left, so sizes changed since are kept.
    for (auto it = sizes.begin(); it != sizes.end();) {
        const int sheet = std::get<0>(it->first);
        const bool rowsAxis = std::get<1>(it->first);
        run.clear();
        for (; it != sizes.end() && std::get<0>(it->first) == sheet &&
               std::get<1>(it->first) == rowsAxis;
             ++it) {
            if (storedSize(it->first) == other(it->second))
                run.emplace_back(std::get<2>(it->first), target(it->second));
        }
        doc.setSizes(sheet, rowsAxis, run);
    }
    for (auto& [key, change] : cells) {
        const Cell now = storedCell(key.first, key.second);
        // The current cell, the state being left and the state being put are merged three ways.
        Cell put = CellMerge::cell(now, other(change), target(change), textSource);
        if (const CellSourceStep* step = decidingStep(put, other(change), target(change))) {
            // When a followed step decides, either the recorded text and value are taken as they
            // are or the source shows its text in the cell, depending on the step.
            if (step->SourceAsFound()) {
                put.text = target(change).text;
                put.value = target(change).value;
            } else {
                sources->show(put);
            }
        } else {
            keepWrittenSince(change, now, put, after);
            // A cell bound anew where it stands shows its source as it is now, as one put
            // back does.
            if (sources && textSource && textSource(put) != textSource(now))
                sources->putBack(put, takenOut);
        }
        // Only cells that differ from what is stored are written.
        if (put != now)
            doc.setCell(CellSheet::colOf(key.second), CellSheet::rowOf(key.second), key.first, put);
    }
}

void CellChangeLog::keepWrittenSince(Change<Cell>& change, const Cell& now, const Cell& put,
                                     bool after)
{
    // The stored opposite state is rewritten, so the next put the other way brings that text back.
    // For example, if a put back gives "x" over a text "z" written since, the after state takes
    // "z" and putting forward again restores it.
    const Cell& from = after ? change.before : change.after;
    const Cell& to = after ? change.after : change.before;
    // A text written since comes back with the opposite put: one that went with its source,
    // and one that is the very text this put would give (a refresh that wrote back what the
    // cell held before the step), which the opposite put could not tell from its own.
    if (now.text != from.text && (put.text != now.text || now.text == to.text)) {
        Cell& back = after ? change.before : change.after;
        back.text = now.text;
        back.value = now.value;
    }
}
