#include "platform/cellview/CellUndo.h"

#include "platform/cell/CellDocument.h"
#include "platform/cellview/CellChangeLog.h"
#include "platform/cellview/CellMerge.h"
#include "platform/cellview/CellOwnStep.h"
#include "platform/cellview/CellSourceStep.h"

#include <QPointer>
#include <QScopeGuard>
#include <QUndoStack>

#include <algorithm>
#include <memory>

CellUndo::CellUndo(CellDocument& document, QUndoStack& undoStack, View hooks)
    : doc(document), stack(undoStack), view(std::move(hooks))
{
}

void CellUndo::push(QUndoCommand* command)
{
    if (activeLog) {
        // Already done, like the change it goes with.
        attached.emplace_back(command);
        return;
    }
    pushOrRun(command);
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
    if (activeLog) {
        // Inside a step: the document told that step's record what changed, so the change
        // is part of it.
        if (!applied)
            runOwn(apply);
        return;
    }
    pushOrRun(command(caption, std::move(apply), std::move(revert), before, after, applied));
    view.changed();
}

QUndoCommand* CellUndo::command(const QString& caption, std::function<void()> apply,
                                std::function<void()> revert, const CellCommand::Place& before,
                                const CellCommand::Place& after, bool applied)
{
    return ownCommand(
        caption, [this, apply = std::move(apply)] { guarded(apply); },
        [this, revert = std::move(revert)] { guarded(revert); }, before, after, applied);
}

QUndoCommand* CellUndo::ownCommand(const QString& caption, std::function<void()> apply,
                                   std::function<void()> revert, const CellCommand::Place& before,
                                   const CellCommand::Place& after, bool applied)
{
    auto applyOwn = [this, apply = std::move(apply), first = applied]() mutable {
        if (first) {
            first = false;
            return;
        }
        runOwnUnguarded(apply);
    };
    auto revertOwn = [this, revert = std::move(revert)] { runOwnUnguarded(revert); };
    auto restore = [this](const CellCommand::Place& p) {
        const bool wasOwn = std::exchange(ownChange, true);
        view.restore(p);
        ownChange = wasOwn;
    };
    return new CellCommand(caption, applyOwn, revertOwn, before, after, restore);
}

void CellUndo::applyTexts(const QList<CellTextChange>& changes, const QString& caption)
{
    const int s = doc.GetCurSheet();
    applyRecorded(
        [&] {
            for (const CellTextChange& ch : changes)
                doc.SetCellString(ch.col, ch.row, s, ch.after);
            return true;
        },
        caption);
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
    if (doc.sheet(sheet))
        applyRecorded(change, caption);
}

namespace {

// Installs a step's record as the document's recorder for as long as it lives, also when a
// rule throws, and puts the one before back.
class RecordingScope
{
public:
    RecordingScope(CellDocument& doc, CellChangeLog*& active, CellChangeLog* log)
        : doc(doc), active(active), outer(active)
    {
        active = log;
        doc.setRecorder(log);
    }
    ~RecordingScope() { end(); }
    RecordingScope(const RecordingScope&) = delete;
    RecordingScope& operator=(const RecordingScope&) = delete;
    // Nothing is recorded from here on, until the scope ends.
    void pause() { doc.setRecorder(nullptr); }
    void end()
    {
        active = outer;
        doc.setRecorder(outer);
    }

private:
    CellDocument& doc;
    CellChangeLog*& active;
    CellChangeLog* outer;
};

} // namespace

void CellUndo::applyRecorded(const std::function<bool()>& change, const QString& caption)
{
    const CellCommand::Place before = view.place();
    auto log = std::make_shared<CellChangeLog>(doc, sources);
    CellChangeLog* outer = activeLog;
    // The owner's steps pushed while this change runs join it (push()).
    const size_t ownFrom = attached.size();
    bool kept = false;
    {
        const bool wasOwn = std::exchange(ownChange, true);
        const auto ownEnds = qScopeGuard([&] { ownChange = wasOwn; });
        // A rule that throws leaves no step; what the owner's steps did outside stays.
        auto dropOwn = qScopeGuard([&] { dropAttached(ownFrom, false); });
        RecordingScope recording(doc, activeLog, log.get());
        guarded([&] { kept = change(); });
        recording.pause();
        // Refused: what it wrote goes back, unrecorded by an enclosing step too.
        if (!kept) {
            guarded([&] {
                if (log->finish())
                    log->put(false);
            });
            dropAttached(ownFrom, true);
        }
        dropOwn.dismiss();
    }
    if (!kept)
        return;
    if (outer) {
        // A step inside a step: one step for the user.
        outer->absorb(*log);
        return;
    }
    std::vector<std::unique_ptr<QUndoCommand>> own;
    for (auto& step : attached)
        own.push_back(std::move(step));
    attached.clear();
    const bool changed = log->finish();
    if (!changed && own.empty())
        return;
    for (const auto& step : own)
        if (const auto* source = dynamic_cast<const CellSourceStep*>(step.get()))
            log->follow(*source);
    if (log->reshaped())
        view.shapeChanged();
    // Cells alone leave the layout as it is; it costs a walk over every row.
    if (log->laidOut())
        view.relayout();
    QPointer<CellDocument> target(&doc);
    const auto put = [target, log](bool after) {
        if (target)
            log->put(after);
    };
    if (own.empty()) {
        record(
            caption, [put] { put(true); }, [put] { put(false); }, before, view.place(), true);
        return;
    }
    // The document's change first, then the owner's steps, undone the other way round.
    beginGroup(caption);
    if (changed)
        pushOrRun(command(
            caption, [put] { put(true); }, [put] { put(false); }, before, view.place(), true));
    for (auto& step : own)
        pushOrRun(step.release());
    endGroup();
}

void CellUndo::dropAttached(size_t from, bool undo)
{
    while (attached.size() > from) {
        std::unique_ptr<QUndoCommand> step = std::move(attached.back());
        attached.pop_back();
        if (undo)
            step->undo();
    }
}

void CellUndo::guarded(const std::function<void()>& change)
{
    if (changeGuard)
        changeGuard(change);
    else
        change();
}

namespace {

// What a row or column command takes away or rewrites, to put back on undo, and what the
// rows or columns it inserted held when it was undone, to put back on redo. Both are read
// each time the command runs, so what was written since from outside the history stays.
struct AxisUndo
{
    CellSheet::Layout layout;
    std::vector<std::pair<CellSheet::Key, Cell>> removed;
    std::vector<std::pair<CellSheet::Key, Cell>> inserted;
    // When each was taken out (CellSourceTexts::mark).
    quint64 removedAt = 0;
    quint64 insertedAt = 0;
    // The formulas the change rewrote, as they were (the reverse change puts the others back).
    CellSheet::Rewritten formulas;
    // What the owner's guard wrote once the rows or columns had moved (the worksheet's own
    // notes in its new first cell): taken back before they move back.
    std::shared_ptr<CellChangeLog> guardWrites;
};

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
    QPointer<CellDocument> target(&doc);
    auto forward = [target, sheet, rowsAxis, pos, count, state, sources = sources] {
        const CellSheet* now = target ? target->sheet(sheet) : nullptr;
        if (!now)
            return;
        state->layout = now->layout();
        state->removed.clear();
        state->removedAt = sources->mark();
        if (count < 0)
            state->removed = now->cellsAlong(rowsAxis, pos, -count);
        state->formulas.clear();
        CellSheet::Rewritten* rewritten = &state->formulas;
        if (rowsAxis)
            count > 0 ? target->InsertRow(pos, count, sheet, rewritten)
                      : target->DeleteRow(pos, -count, sheet, rewritten);
        else
            count > 0 ? target->InsertCol(pos, count, sheet, rewritten)
                      : target->DeleteCol(pos, -count, sheet, rewritten);
        for (auto [k, cell] : state->inserted) {
            sources->putBack(cell, state->insertedAt);
            target->setCell(CellSheet::colOf(k), CellSheet::rowOf(k), sheet, cell);
        }
    };
    auto backward = [target, sheet, rowsAxis, pos, count, state, sources = sources] {
        const CellSheet* now = target ? target->sheet(sheet) : nullptr;
        if (!now)
            return;
        if (state->guardWrites)
            state->guardWrites->put(false);
        if (count > 0) {
            state->inserted = now->cellsAlong(rowsAxis, pos, count);
            state->insertedAt = sources->mark();
        }
        if (rowsAxis)
            count > 0 ? target->DeleteRow(pos, count, sheet)
                      : target->InsertRow(pos, -count, sheet);
        else
            count > 0 ? target->DeleteCol(pos, count, sheet)
                      : target->InsertCol(pos, -count, sheet);
        target->setSheetLayout(sheet, state->layout);
        for (auto [k, cell] : state->removed) {
            sources->putBack(cell, state->removedAt);
            target->setCell(CellSheet::colOf(k), CellSheet::rowOf(k), sheet, cell);
        }
        for (const auto& [k, text] : state->formulas) {
            const int c = CellSheet::colOf(k);
            const int r = CellSheet::rowOf(k);
            // The stored cell, not cell(): that would recalculate the sheet each time. The
            // structure change above repaints the sheet, so one cell's notice suffices.
            const CellSheet* shifted = target->sheet(sheet);
            const Cell* stored = shifted ? shifted->find(c, r) : nullptr;
            if (stored && stored->text == text)
                continue;
            Cell restored = stored ? *stored : Cell();
            restored.text = text;
            target->setCell(c, r, sheet, restored);
        }
    };
    auto apply = [this, state, forward] { state->guardWrites = runMove(forward); };
    const CellCommand::Place before = view.place();
    apply();
    view.shapeChanged();
    view.relayout();
    // Inside a step, that step's record keeps the sheet.
    if (activeLog)
        return;
    pushOrRun(ownCommand(
        caption, apply, [this, backward] { guarded(backward); }, before, view.place(), true));
    view.changed();
}

std::shared_ptr<CellChangeLog> CellUndo::runMove(const std::function<void()>& move)
{
    if (activeLog) {
        runOwn(move);
        return nullptr;
    }
    auto writes = std::make_shared<CellChangeLog>(doc);
    {
        const bool wasOwn = std::exchange(ownChange, true);
        const auto unrecorded = qScopeGuard([&] {
            doc.setRecorder(nullptr);
            ownChange = wasOwn;
        });
        guarded([&] {
            move();
            doc.setRecorder(writes.get());
        });
    }
    writes->finish();
    return writes;
}

void CellUndo::applyRegion(int sheet, const CellRange& range, const std::function<void()>& change,
                           const QString& caption)
{
    Q_UNUSED(range);
    applySheet(sheet, change, caption);
}

void CellUndo::recordSheets(const QString& caption, int at, std::vector<CellSheet> removed,
                            std::vector<CellSheet> added, const CellCommand::Place& before,
                            std::vector<CellPicture> picturesBefore,
                            std::shared_ptr<CellChangeLog> guardWrites)
{
    view.relayout();
    // Inside a step, that step's record keeps the sheets.
    if (activeLog)
        return;
    QPointer<CellDocument> target(&doc);
    // Sheets are put in before others are taken out: a document never runs out of sheets.
    // The sheets taken out are kept as they are then, with what was written since.
    struct Held
    {
        std::vector<CellSheet> sheets;
        // When they were taken out (CellSourceTexts::mark).
        quint64 takenAt;
    };
    auto swap = [target, at, sources = sources](Held& out, const Held& in) {
        if (!target)
            return;
        for (size_t i = 0; i < out.sheets.size(); ++i)
            if (const CellSheet* now = target->sheet(at + int(i)))
                out.sheets[i] = *now;
        out.takenAt = sources->mark();
        if (!in.sheets.empty()) {
            target->InsertSheet(at, int(in.sheets.size()));
            for (size_t i = 0; i < in.sheets.size(); ++i) {
                CellSheet sheet = in.sheets[i];
                sources->putBack(sheet, in.takenAt);
                target->replaceSheet(at + int(i), sheet);
            }
        }
        if (!out.sheets.empty())
            target->DeleteSheet(at + int(in.sheets.size()), int(out.sheets.size()));
    };
    auto outSheets = std::make_shared<Held>(Held{std::move(removed), sources->mark()});
    auto inSheets = std::make_shared<Held>(Held{std::move(added), sources->mark()});
    // Pictures that came with the sheets go and come with them.
    auto pictures = std::make_shared<std::pair<std::vector<CellPicture>, std::vector<CellPicture>>>(
        std::move(picturesBefore), doc.book().pictures);
    const bool pictured = !CellMerge::samePictures(pictures->first, pictures->second);
    auto putPictures = [target, pictures, pictured](bool after) {
        if (!target || !pictured)
            return;
        const auto& from = after ? pictures->first : pictures->second;
        if (CellMerge::samePictures(target->book().pictures, from))
            target->setPictures(after ? pictures->second : pictures->first);
    };
    // What the guard wrote once the sheets had moved is taken back before they move back.
    auto writes = std::make_shared<std::shared_ptr<CellChangeLog>>(std::move(guardWrites));
    auto apply = [this, swap, outSheets, inSheets, putPictures, writes] {
        *writes = runMove([&] {
            putPictures(true);
            swap(*outSheets, *inSheets);
        });
    };
    auto revert = [this, swap, outSheets, inSheets, putPictures, writes, target] {
        guarded([&] {
            if (*writes && target)
                (*writes)->put(false);
            swap(*inSheets, *outSheets);
            putPictures(false);
        });
    };
    pushOrRun(ownCommand(caption, apply, revert, before, view.place(), true));
    view.changed();
}

void CellUndo::sourcesShown()
{
    if (!ownChange)
        sources->shown();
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
    // Inside a step, the step takes everything.
    if (undoEnabled && !activeLog)
        stack.beginMacro(caption);
}

void CellUndo::endGroup()
{
    if (!undoEnabled || activeLog)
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

namespace {

// The owner's steps within a step, in their order.
void ownStepsOf(const QUndoCommand* command, std::vector<CellOwnStep*>& steps)
{
    if (auto* own = dynamic_cast<const CellOwnStep*>(command)) {
        // The stack owns its steps; it hands them out read-only.
        steps.push_back(const_cast<CellOwnStep*>(own));
        return;
    }
    for (int k = 0; k < command->childCount(); ++k)
        ownStepsOf(command->child(k), steps);
}

} // namespace

bool CellUndo::settleStep(const QUndoCommand* command, bool undoing)
{
    std::vector<CellOwnStep*> steps;
    ownStepsOf(command, steps);
    if (undoing)
        std::reverse(steps.begin(), steps.end());
    for (size_t i = 0; i < steps.size(); ++i) {
        undoing ? steps[i]->undo() : steps[i]->redo();
        if (!steps[i]->LastFailure().Failed())
            continue;
        failure = steps[i]->LastFailure();
        // Those taken already go back: the step stays whole where it was.
        for (size_t k = i; k-- > 0;) {
            undoing ? steps[k]->redo() : steps[k]->undo();
            if (steps[k]->LastFailure().Failed())
                failure.partial = true;
        }
        return false;
    }
    return true;
}

void CellUndo::settleOwnSteps()
{
    settleOwnBetween(stack.index(), std::max(0, stack.cleanIndex()));
}

void CellUndo::resumeOwnSteps()
{
    settleOwnBetween(std::max(0, stack.cleanIndex()), stack.index());
}

void CellUndo::settleOwnBetween(int from, int to)
{
    failure = {};
    // A step that cannot be taken stops the walk: the files stay at a state of the history.
    for (int i = from - 1; i >= to; --i) {
        if (!settleStep(stack.command(i), true))
            return;
    }
    for (int i = from; i < to; ++i) {
        if (!settleStep(stack.command(i), false))
            return;
    }
}

int CellUndo::replacePicture(int index, const QString& path, const QString& caption)
{
    if (index < 0 || index >= doc.GetImageCount())
        return 0;
    auto before = std::make_shared<CellPicture>(doc.book().pictures[size_t(index)]);
    int done = 0;
    runOwn([&] { done = doc.UpdateImage(index, path); });
    if (done != 1)
        return 0;
    auto after = std::make_shared<CellPicture>(doc.book().pictures[size_t(index)]);
    QPointer<CellDocument> target(&doc);
    const auto put = [target, index](const CellPicture& picture) {
        if (target)
            target->setPicture(index, picture);
    };
    record(
        caption, [put, after] { put(*after); }, [put, before] { put(*before); }, view.place(),
        view.place(), true);
    return 1;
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
    failure = {};
    if (!stack.canUndo())
        return false;
    // The owner's steps first: when one cannot be undone, the document is not touched.
    if (!settleStep(stack.command(stack.index() - 1), true))
        return true;
    stack.undo();
    doc.SetModified(!stack.isClean());
    return true;
}

bool CellUndo::redo()
{
    failure = {};
    if (!stack.canRedo())
        return false;
    if (!settleStep(stack.command(stack.index()), false))
        return true;
    stack.redo();
    doc.SetModified(!stack.isClean());
    return true;
}
