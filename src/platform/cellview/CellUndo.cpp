#include "platform/cellview/CellUndo.h"

#include "platform/cell/CellDocument.h"

#include <QPointer>
#include <QUndoStack>

#include <algorithm>
#include <memory>

namespace {

// Whether two states of a sheet agree in everything but their cells (view options aside).
bool sameLayout(const CellSheet& a, const CellSheet& b)
{
    return a.cols == b.cols && a.rows == b.rows && a.label == b.label && a.merges() == b.merges() &&
           a.diagonals == b.diagonals && a.colWidths() == b.colWidths() &&
           a.rowHeights() == b.rowHeights() && a.rowBreaks == b.rowBreaks &&
           a.colBreaks == b.colBreaks;
}

// A cell as it was and as it is; an empty Cell stands for one not stored.
struct CellEdit
{
    CellSheet::Key key;
    Cell before;
    Cell after;
};

// The cells that differ between two states of a sheet, in key order.
std::vector<CellEdit> changedCells(const CellSheet& a, const CellSheet& b)
{
    std::vector<CellEdit> edits;
    const CellMap& was = a.cells();
    const CellMap& now = b.cells();
    auto i = was.begin();
    auto j = now.begin();
    while (i != was.end() || j != now.end()) {
        if (j == now.end() || (i != was.end() && i->first < j->first)) {
            edits.push_back({i->first, i->second, Cell()});
            ++i;
        } else if (i == was.end() || j->first < i->first) {
            edits.push_back({j->first, Cell(), j->second});
            ++j;
        } else {
            if (!(i->second == j->second))
                edits.push_back({i->first, i->second, j->second});
            ++i;
            ++j;
        }
    }
    return edits;
}

} // namespace

CellUndo::CellUndo(CellDocument& document, QUndoStack& undoStack, View hooks)
    : doc(document), stack(undoStack), view(std::move(hooks))
{
}

void CellUndo::pushOrRun(QUndoCommand* command)
{
    if (undoEnabled) {
        stack.push(command);
        doc.SetModified(!stack.isClean());
    } else {
        command->redo();
        delete command;
        doc.SetModified(true);
    }
}

void CellUndo::record(const QString& caption, std::function<void()> apply,
                      std::function<void()> revert, const CellCommand::Place& before,
                      const CellCommand::Place& after, bool applied)
{
    auto applyOwn = [this, apply = std::move(apply), first = applied]() mutable {
        if (first) {
            first = false;
            return;
        }
        const bool wasOwn = std::exchange(ownChange, true);
        guarded(apply);
        ownChange = wasOwn;
    };
    auto revertOwn = [this, revert = std::move(revert)] {
        const bool wasOwn = std::exchange(ownChange, true);
        guarded(revert);
        ownChange = wasOwn;
    };
    auto restore = [this](const CellCommand::Place& p) {
        const bool wasOwn = std::exchange(ownChange, true);
        view.restore(p);
        ownChange = wasOwn;
    };
    pushOrRun(new CellCommand(caption, applyOwn, revertOwn, before, after, restore));
    view.changed();
}

void CellUndo::applyTexts(const QList<CellTextChange>& changes, const QString& caption)
{
    const int s = doc.GetCurSheet();
    QPointer<CellDocument> target(&doc);
    auto write = [target, s, changes](bool forward) {
        if (!target)
            return;
        for (const CellTextChange& ch : changes)
            target->SetCellString(ch.col, ch.row, s, forward ? ch.after : ch.before);
    };
    record(
        caption, [write] { write(true); }, [write] { write(false); }, view.place(), view.place(),
        false);
}

void CellUndo::applySheet(int sheet, const std::function<void()>& change, const QString& caption)
{
    applySheetIf(
        sheet,
        [&change] {
            change();
            return true;
        },
        caption);
}

void CellUndo::applySheetIf(int sheet, const std::function<bool()>& change, const QString& caption)
{
    const CellSheet* current = doc.sheet(sheet);
    if (!current)
        return;
    auto old = std::make_shared<CellSheet>(*current);
    const CellCommand::Place before = view.place();
    bool kept = false;
    bool layoutKept = true;
    auto edits = std::make_shared<std::vector<CellEdit>>();
    {
        const bool wasOwn = std::exchange(ownChange, true);
        guarded([&] {
            kept = change();
            const CellSheet* after = doc.sheet(sheet);
            if (!after)
                return;
            layoutKept = sameLayout(*old, *after);
            *edits = changedCells(*old, *after);
            if (!kept && (!layoutKept || !edits->empty()))
                doc.replaceSheet(sheet, *old);
        });
        ownChange = wasOwn;
    }
    if (!kept || (layoutKept && edits->empty()))
        return;
    view.relayout();
    QPointer<CellDocument> target(&doc);
    if (layoutKept) {
        // Only the cells the change wrote go back and forth: what the program writes
        // elsewhere on the sheet meanwhile stays.
        const auto put = [target, sheet, edits](bool forward) {
            if (!target)
                return;
            for (const CellEdit& edit : *edits)
                target->setCell(CellSheet::colOf(edit.key), CellSheet::rowOf(edit.key), sheet,
                                forward ? edit.after : edit.before);
        };
        record(
            caption, [put] { put(true); }, [put] { put(false); }, before, view.place(), true);
        return;
    }
    auto now = std::make_shared<CellSheet>(*doc.sheet(sheet));
    record(
        caption,
        [target, sheet, now] {
            if (target)
                target->replaceSheet(sheet, *now);
        },
        [target, sheet, old] {
            if (target)
                target->replaceSheet(sheet, *old);
        },
        before, view.place(), true);
}

void CellUndo::guarded(const std::function<void()>& change)
{
    if (changeGuard)
        changeGuard(change);
    else
        change();
}

namespace {

// What a row or column command takes away or rewrites, to put back on undo.
struct AxisUndo
{
    CellSheet::Layout layout;
    std::vector<std::pair<CellSheet::Key, Cell>> removed;
    // The formulas the change rewrote, as they were (the reverse change puts the others back).
    CellSheet::Rewritten formulas;
};

// The cells of a range with the sheet's merges, as they stand.
struct RegionState
{
    std::vector<std::pair<CellSheet::Key, Cell>> cells;
    std::vector<CellRange> merges;
};

RegionState takeRegion(const CellDocument& doc, int sheet, const CellRange& range)
{
    RegionState state;
    const CellSheet* s = doc.sheet(sheet);
    if (!s)
        return state;
    state.merges = s->merges();
    for (int r = range.row1; r <= range.row2; ++r) {
        const CellMap& cells = s->storedCells();
        for (auto it = cells.lower_bound(CellSheet::key(range.col1, r));
             it != cells.end() && CellSheet::rowOf(it->first) == r &&
             CellSheet::colOf(it->first) <= range.col2;
             ++it)
            state.cells.emplace_back(
                it->first, *s->find(CellSheet::colOf(it->first), CellSheet::rowOf(it->first)));
    }
    return state;
}

void putRegion(CellDocument& doc, int sheet, const CellRange& range, const RegionState& state)
{
    const CellSheet* s = doc.sheet(sheet);
    if (!s)
        return;
    CellSheet::Layout layout = doc.sheetLayout(sheet);
    layout.merges = state.merges;
    doc.setSheetLayout(sheet, layout);
    size_t next = 0;
    for (int r = range.row1; r <= range.row2; ++r) {
        for (int c = range.col1; c <= range.col2; ++c) {
            const CellSheet::Key k = CellSheet::key(c, r);
            if (next < state.cells.size() && state.cells[next].first == k) {
                if (doc.cell(c, r, sheet) != state.cells[next].second)
                    doc.setCell(c, r, sheet, state.cells[next].second);
                ++next;
            } else if (s->find(c, r)) {
                doc.setCell(c, r, sheet, Cell());
            }
        }
    }
}

} // namespace

void CellUndo::applyAxis(int sheet, bool rowsAxis, int pos, int count, const QString& caption)
{
    const CellSheet* current = doc.sheet(sheet);
    if (!current || count == 0)
        return;
    const int size = rowsAxis ? current->rows : current->cols;
    const int limit = rowsAxis ? CellSheet::kMaxRows : CellSheet::kMaxCols;
    if (count > 0) {
        count = std::min(count, limit - size);
        if (pos < 0 || pos > size || count <= 0)
            return;
    } else {
        // A sheet keeps one row and one column.
        const int removed = std::min(-count, size - pos);
        if (pos < 0 || pos >= size || removed <= 0 || size - removed < 1)
            return;
        count = -removed;
    }
    auto state = std::make_shared<AxisUndo>();
    state->layout = doc.sheetLayout(sheet);
    if (count < 0)
        state->removed = current->cellsAlong(rowsAxis, pos, -count);
    QPointer<CellDocument> target(&doc);
    auto forward = [target, sheet, rowsAxis, pos, count, state] {
        if (!target)
            return;
        state->formulas.clear();
        CellSheet::Rewritten* rewritten = &state->formulas;
        if (rowsAxis)
            count > 0 ? target->InsertRow(pos, count, sheet, rewritten)
                      : target->DeleteRow(pos, -count, sheet, rewritten);
        else
            count > 0 ? target->InsertCol(pos, count, sheet, rewritten)
                      : target->DeleteCol(pos, -count, sheet, rewritten);
    };
    auto backward = [target, sheet, rowsAxis, pos, count, state] {
        if (!target)
            return;
        if (rowsAxis)
            count > 0 ? target->DeleteRow(pos, count, sheet)
                      : target->InsertRow(pos, -count, sheet);
        else
            count > 0 ? target->DeleteCol(pos, count, sheet)
                      : target->InsertCol(pos, -count, sheet);
        target->setSheetLayout(sheet, state->layout);
        for (const auto& [k, cell] : state->removed)
            target->setCell(CellSheet::colOf(k), CellSheet::rowOf(k), sheet, cell);
        for (const auto& [k, text] : state->formulas) {
            const int c = CellSheet::colOf(k);
            const int r = CellSheet::rowOf(k);
            // The stored cell, not cell(): that would recalculate the sheet each time. The
            // structure change above repaints the sheet, so one cell's notice suffices.
            const CellSheet* now = target->sheet(sheet);
            const Cell* stored = now ? now->find(c, r) : nullptr;
            if (stored && stored->text == text)
                continue;
            Cell restored = stored ? *stored : Cell();
            restored.text = text;
            target->setCell(c, r, sheet, restored);
        }
    };
    const CellCommand::Place before = view.place();
    {
        const bool wasOwn = std::exchange(ownChange, true);
        guarded(forward);
        ownChange = wasOwn;
    }
    view.shapeChanged();
    view.relayout();
    record(caption, forward, backward, before, view.place(), true);
}

void CellUndo::applyRegion(int sheet, const CellRange& range, const std::function<void()>& change,
                           const QString& caption)
{
    if (!doc.sheet(sheet))
        return;
    const CellRange area = range.normalized();
    auto old = std::make_shared<RegionState>(takeRegion(doc, sheet, area));
    const CellCommand::Place before = view.place();
    {
        const bool wasOwn = std::exchange(ownChange, true);
        guarded(change);
        ownChange = wasOwn;
    }
    auto now = std::make_shared<RegionState>(takeRegion(doc, sheet, area));
    view.relayout();
    QPointer<CellDocument> target(&doc);
    record(
        caption,
        [target, sheet, area, now] {
            if (target)
                putRegion(*target, sheet, area, *now);
        },
        [target, sheet, area, old] {
            if (target)
                putRegion(*target, sheet, area, *old);
        },
        before, view.place(), true);
}

void CellUndo::recordSheets(const QString& caption, int at, std::vector<CellSheet> removed,
                            std::vector<CellSheet> added, const CellCommand::Place& before)
{
    view.relayout();
    QPointer<CellDocument> target(&doc);
    // Sheets are put in before others are taken out: a document never runs out of sheets.
    auto swap = [target, at](const std::vector<CellSheet>& out, const std::vector<CellSheet>& in) {
        if (!target)
            return;
        if (!in.empty()) {
            target->InsertSheet(at, int(in.size()));
            for (size_t i = 0; i < in.size(); ++i)
                target->replaceSheet(at + int(i), in[i]);
        }
        if (!out.empty())
            target->DeleteSheet(at + int(in.size()), int(out.size()));
    };
    auto outSheets = std::make_shared<std::vector<CellSheet>>(std::move(removed));
    auto inSheets = std::make_shared<std::vector<CellSheet>>(std::move(added));
    record(
        caption, [swap, outSheets, inSheets] { swap(*outSheets, *inSheets); },
        [swap, outSheets, inSheets] { swap(*inSheets, *outSheets); }, before, view.place(), true);
}

void CellUndo::runOwn(const std::function<void()>& change)
{
    const bool wasOwn = std::exchange(ownChange, true);
    guarded(change);
    ownChange = wasOwn;
}

void CellUndo::runOwnUnguarded(const std::function<void()>& change)
{
    const bool wasOwn = std::exchange(ownChange, true);
    change();
    ownChange = wasOwn;
}

void CellUndo::beginGroup(const QString& caption)
{
    if (undoEnabled)
        stack.beginMacro(caption);
}

void CellUndo::endGroup()
{
    if (!undoEnabled)
        return;
    stack.endMacro();
    // The step is complete only now: undo becomes available.
    view.changed();
}

void CellUndo::forget()
{
    // Forgetting the steps changes nothing in the document: a modified document stays
    // modified, and no undo can bring back the saved state any more.
    const bool modified = doc.IsModified();
    forgettingUndo = true;
    stack.clear();
    if (modified)
        stack.resetClean();
    forgettingUndo = false;
}

void CellUndo::setEnabled(bool enable)
{
    undoEnabled = enable;
    if (!undoEnabled)
        forget();
}

bool CellUndo::canUndo() const
{
    return undoEnabled && stack.canUndo();
}

bool CellUndo::canRedo() const
{
    return undoEnabled && stack.canRedo();
}

bool CellUndo::undo()
{
    if (!stack.canUndo())
        return false;
    stack.undo();
    doc.SetModified(!stack.isClean());
    return true;
}

bool CellUndo::redo()
{
    if (!stack.canRedo())
        return false;
    stack.redo();
    doc.SetModified(!stack.isClean());
    return true;
}
