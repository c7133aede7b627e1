#include "platform/cellview/CellChangeLog.h"

#include "platform/cell/CellDocument.h"

#include <algorithm>
#include <utility>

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

CellChangeLog::CellChangeLog(CellDocument& document, CellMerge::TextSource source)
    : doc(document), textSource(std::move(source))
{
}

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

void CellChangeLog::picturesChanging()
{
    if (!pictures)
        pictures = Change<std::vector<CellPicture>>{doc.book().pictures, {}};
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
    if (!pictures && inner.pictures)
        pictures = std::move(inner.pictures);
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
    if (pictures) {
        pictures->after = doc.book().pictures;
        if (CellMerge::samePictures(pictures->before, pictures->after))
            pictures.reset();
    }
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
    return !cells.empty() || !sizes.empty() || !outlines.empty() || !sheets.empty() ||
           pictures.has_value();
}

void CellChangeLog::put(bool after)
{
    // Pictures first: the cells put back may show them.
    putPictures(after);
    putSheets(after);
    if (!book)
        putPlaces(after);
}

void CellChangeLog::putPictures(bool after)
{
    if (!pictures)
        return;
    const std::vector<CellPicture>& from = after ? pictures->before : pictures->after;
    if (CellMerge::samePictures(doc.book().pictures, from))
        doc.setPictures(after ? pictures->after : pictures->before);
}

void CellChangeLog::putSheets(bool after)
{
    if (book) {
        std::vector<CellSheet> put = after ? book->after : book->before;
        const std::vector<CellSheet>& now = doc.book().sheets;
        if (put.size() == now.size())
            for (size_t s = 0; s < put.size(); ++s)
                CellMerge::keepView(put[s], now[s]);
        // What was written since is what the opposite put brings back.
        (after ? book->before : book->after) = now;
        doc.replaceSheets(put);
        return;
    }
    for (auto& [sheet, change] : sheets) {
        const CellSheet* now = doc.sheet(sheet);
        if (!now)
            continue;
        CellSheet put = after ? change.after : change.before;
        CellMerge::keepView(put, *now);
        (after ? change.before : change.after) = *now;
        doc.replaceSheet(sheet, put);
    }
}

void CellChangeLog::putPlaces(bool after)
{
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
        if (o == storedOutline(sheet))
            continue;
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
             ++it) {
            if (storedSize(it->first) == other(it->second))
                run.emplace_back(std::get<2>(it->first), target(it->second));
        }
        doc.setSizes(sheet, rowsAxis, run);
    }
    for (const auto& [key, change] : cells) {
        const Cell now = storedCell(key.first, key.second);
        const Cell put = CellMerge::cell(now, other(change), target(change), textSource);
        if (put != now)
            doc.setCell(CellSheet::colOf(key.second), CellSheet::rowOf(key.second), key.first, put);
    }
}
