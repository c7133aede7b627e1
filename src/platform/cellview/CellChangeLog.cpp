#include "platform/cellview/CellChangeLog.h"

#include "platform/cell/CellDocument.h"

#include <algorithm>

namespace {

void storeCell(CellSheet& sheet, int col, int row, const Cell& cell)
{
    if (!sheet.contains(col, row))
        return;
    sheet.at(col, row) = cell;
    sheet.noteTextChanged(col, row, cell.isFormula());
    sheet.tidy(col, row);
}

// Drops the entries whose state after equals their state before.
template <typename Map>
void dropUnchanged(Map& map)
{
    std::erase_if(map, [](const auto& entry) { return entry.second.before == entry.second.after; });
}

} // namespace

CellChangeLog::CellChangeLog(CellDocument& document) : doc(document) {}

Cell CellChangeLog::storedCell(int sheet, CellSheet::Key key) const
{
    const CellSheet* s = doc.sheet(sheet);
    const Cell* c = s ? s->find(CellSheet::colOf(key), CellSheet::rowOf(key)) : nullptr;
    return c ? *c : Cell();
}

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
    if (keptWhole(sheet) || outlines.count(sheet))
        return;
    outlines.emplace(sheet, Change<Outline>{storedOutline(sheet), Outline()});
}

void CellChangeLog::sheetChanging(int sheet)
{
    const CellSheet* now = doc.sheet(sheet);
    if (keptWhole(sheet) || !now)
        return;
    CellSheet copy = *now;
    foldPlaces(sheet, copy);
    sheets.emplace(sheet, Change<CellSheet>{std::move(copy), CellSheet()});
}

void CellChangeLog::sheetsChanging()
{
    if (book)
        return;
    std::vector<CellSheet> copy = doc.book().sheets;
    for (auto& [sheet, change] : sheets)
        copy[size_t(sheet)] = std::move(change.before);
    sheets.clear();
    for (size_t s = 0; s < copy.size(); ++s)
        foldPlaces(int(s), copy[s]);
    book = Change<std::vector<CellSheet>>{std::move(copy), {}};
}

void CellChangeLog::foldPlaces(int sheet, CellSheet& copy)
{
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

void CellChangeLog::absorb(CellChangeLog& inner)
{
    if (book)
        return;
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
    if (book) {
        book->after = doc.book().sheets;
        return true;
    }
    for (auto it = sheets.begin(); it != sheets.end();) {
        const CellSheet* now = doc.sheet(it->first);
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
    dropUnchanged(cells);
    dropUnchanged(sizes);
    dropUnchanged(outlines);
    return !cells.empty() || !sizes.empty() || !outlines.empty() || !sheets.empty();
}

void CellChangeLog::put(bool after)
{
    if (book) {
        doc.replaceSheets(after ? book->after : book->before);
        return;
    }
    for (const auto& [sheet, change] : sheets)
        doc.replaceSheet(sheet, after ? change.after : change.before);
    putPlaces(after);
}

void CellChangeLog::putPlaces(bool after)
{
    for (const auto& [sheet, change] : outlines) {
        const Outline& o = after ? change.after : change.before;
        doc.setSheetOutline(sheet, o.merges, o.rowBreaks, o.colBreaks, o.diagonals);
        doc.SetSheetLabel(sheet, o.label);
    }
    // Sizes go back sheet by sheet and axis by axis, with one notice each.
    std::vector<std::pair<int, int>> run;
    for (auto it = sizes.begin(); it != sizes.end();) {
        const int sheet = std::get<0>(it->first);
        const bool rowsAxis = std::get<1>(it->first);
        run.clear();
        for (; it != sizes.end() && std::get<0>(it->first) == sheet &&
               std::get<1>(it->first) == rowsAxis;
             ++it)
            run.emplace_back(std::get<2>(it->first), after ? it->second.after : it->second.before);
        doc.setSizes(sheet, rowsAxis, run);
    }
    for (const auto& [key, change] : cells)
        doc.setCell(CellSheet::colOf(key.second), CellSheet::rowOf(key.second), key.first,
                    after ? change.after : change.before);
}
