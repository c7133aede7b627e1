/*
 * Carries out the sheet commands on the view's document and puts each into the undo history. Every
 * command first saves the edit still open in the view, then clamps or checks its arguments and
 * returns without any step when nothing is left to do. Insert and remove copy the affected sheets
 * (after inserting, before deleting) and give them to CellUndo::recordSheets, along with what the
 * guard wrote after the move (runMove). Copy goes through the view's applySheet, appending runs as
 * the undo's own change and then groups its record with prepare's writes, and renaming records a
 * pair of closures.
 */
#include "platform/cellview/CellSheetCommands.h"

#include "platform/cell/CellDocument.h"
#include "platform/cellview/CellUndo.h"
#include "platform/cellview/CellViewAccess.h"
#include "platform/cellview/TCell.h"

#include <QPointer>

#include <algorithm>
#include <memory>
#include <vector>

CellSheetCommands::CellSheetCommands(TCell& cellView, CellViewAccess& viewAccess)
    : view(cellView), access(viewAccess), doc(*cellView.document())
{
}

void CellSheetCommands::insert(int sheet, int count)
{
    view.SaveEdit();
    const int total = doc.GetTotalSheets();
    // Clamps count to the room left under kMaxSheets. If there is room for 2 and count is 5, count
    // becomes 2; a full book gives 0 and returns. sheet may equal total, which appends at the end.
    count = std::min(count, CellBook::kMaxSheets - total);
    if (sheet < 0 || sheet > total || count <= 0)
        return;
    const CellCommand::Place before = access.place();
    // runMove makes the insertion and returns what the owner's guard wrote after it, which undo
    // takes back before removing the sheets; inside an enclosing step it returns null.
    std::shared_ptr<CellChangeLog> writes =
        access.undoRecord().runMove([&] { doc.InsertSheet(sheet, count); });
    std::vector<CellSheet> added;
    // Copied after insertion, so a redo puts back these exact sheets.
    for (int i = 0; i < count; ++i)
        added.push_back(*doc.sheet(sheet + i));
    access.undoRecord().recordSheets(TCell::tr("插入表页"), sheet, {}, std::move(added), before,
                                     doc.book().pictures, std::move(writes));
}

void CellSheetCommands::remove(int first, int count)
{
    view.SaveEdit();
    const int total = doc.GetTotalSheets();
    // The count never runs past the last sheet and always leaves one sheet. With total 3, first 1
    // and count 5, count becomes min(5, 2, 2) = 2; with total 1 it becomes 0 and the command
    // returns.
    count = std::min({count, total - first, total - 1});
    if (first < 0 || first >= total || count <= 0)
        return;
    const CellCommand::Place before = access.place();
    std::vector<CellSheet> removed;
    // Copied before the deletion, so undo can insert them again.
    for (int i = 0; i < count; ++i)
        removed.push_back(*doc.sheet(first + i));
    std::shared_ptr<CellChangeLog> writes =
        access.undoRecord().runMove([&] { doc.DeleteSheet(first, count); });
    access.undoRecord().recordSheets(TCell::tr("删除表页"), first, std::move(removed), {}, before,
                                     doc.book().pictures, std::move(writes));
}

void CellSheetCommands::copy(int target, int source)
{
    view.SaveEdit();
    if (!doc.sheet(target) || !doc.sheet(source) || target == source)
        return;
    view.applySheet(
        target, [&] { doc.CopySheet(target, source); }, TCell::tr("复制表页"));
}

int CellSheetCommands::appendFromFile(const QString& path, const QString& password, int first,
                                      int count, const std::function<void(int firstNew)>& prepare)
{
    view.SaveEdit();
    const int total = doc.GetTotalSheets();
    const CellCommand::Place before = access.place();
    // Taken before the append, so recordSheets can tell whether pictures came with the new sheets.
    std::vector<CellPicture> pictures = doc.book().pictures;
    int result = 0;
    CellUndo& undo = access.undoRecord();
    undo.runOwn([&] { result = doc.AppendSheetFromFileEx(path, password, first, count); });
    access.rememberShape();
    // A failed append (result other than 1), or one that added no sheet, only lays the view out
    // again and leaves no undo step.
    if (result != 1 || doc.GetTotalSheets() <= total) {
        access.relayout();
        return result;
    }
    std::vector<CellSheet> added;
    for (int i = total; i < doc.GetTotalSheets(); ++i)
        added.push_back(*doc.sheet(i));
    // One step: the sheets as they came, then what prepare writes on them and on the others.
    const QString caption = TCell::tr("追加表页");
    undo.beginGroup(caption);
    undo.recordSheets(caption, total, {}, std::move(added), before, std::move(pictures));
    if (prepare)
        undo.applyRecorded(
            [&] {
                // prepare gets the index of the first new sheet; applyRecorded records its writes
                // into the open group.
                prepare(total);
                return true;
            },
            caption);
    undo.endGroup();
    return result;
}

void CellSheetCommands::setLabel(int sheet, const QString& label)
{
    const QString old = doc.GetSheetLabel(sheet);
    // Nothing is recorded for a sheet that does not exist, or when the label is unchanged.
    if (!doc.sheet(sheet) || old == label)
        return;
    QPointer<CellDocument> target(&doc);
    // The last argument, false, means the label is not set yet. The command's first redo sets it,
    // or runOwn does when this runs inside an enclosing step. The QPointer makes both closures do
    // nothing once the document is gone.
    access.undoRecord().record(
        TCell::tr("重命名表页"),
        [target, sheet, label] {
            if (target)
                target->SetSheetLabel(sheet, label);
        },
        [target, sheet, old] {
            if (target)
                target->SetSheetLabel(sheet, old);
        },
        access.place(), access.place(), false);
}
