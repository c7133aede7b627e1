#include "platform/cellview/CellSheetCommands.h"

#include "platform/cell/CellDocument.h"
#include "platform/cellview/CellUndo.h"
#include "platform/cellview/TCell.h"

#include <QPointer>

#include <algorithm>
#include <vector>

CellSheetCommands::CellSheetCommands(TCell& cellView) : view(cellView) {}

void CellSheetCommands::insert(int sheet, int count)
{
    view.SaveEdit();
    const int total = view.doc->GetTotalSheets();
    count = std::min(count, CellBook::kMaxSheets - total);
    if (sheet < 0 || sheet > total || count <= 0)
        return;
    const CellCommand::Place before = view.place();
    view.cellUndo->runOwn([&] { view.doc->InsertSheet(sheet, count); });
    std::vector<CellSheet> added;
    for (int i = 0; i < count; ++i)
        added.push_back(*view.doc->sheet(sheet + i));
    view.cellUndo->recordSheets(TCell::tr("插入表页"), sheet, {}, std::move(added), before);
}

void CellSheetCommands::remove(int first, int count)
{
    view.SaveEdit();
    const int total = view.doc->GetTotalSheets();
    count = std::min({count, total - first, total - 1});
    if (first < 0 || first >= total || count <= 0)
        return;
    const CellCommand::Place before = view.place();
    std::vector<CellSheet> removed;
    for (int i = 0; i < count; ++i)
        removed.push_back(*view.doc->sheet(first + i));
    view.cellUndo->runOwn([&] { view.doc->DeleteSheet(first, count); });
    view.cellUndo->recordSheets(TCell::tr("删除表页"), first, std::move(removed), {}, before);
}

void CellSheetCommands::copy(int target, int source)
{
    view.SaveEdit();
    if (!view.doc->sheet(target) || !view.doc->sheet(source) || target == source)
        return;
    view.applySheet(
        target, [&] { view.doc->CopySheet(target, source); }, TCell::tr("复制表页"));
}

int CellSheetCommands::appendFromFile(const QString& path, const QString& password, int first,
                                      int count, const std::function<void(int firstNew)>& prepare)
{
    view.SaveEdit();
    const int total = view.doc->GetTotalSheets();
    const CellCommand::Place before = view.place();
    int result = 0;
    view.cellUndo->runOwn([&] {
        result = view.doc->AppendSheetFromFileEx(path, password, first, count);
        if (result == 1 && prepare && view.doc->GetTotalSheets() > total)
            prepare(total);
    });
    view.knownShape = view.shape();
    if (result != 1 || view.doc->GetTotalSheets() <= total) {
        view.relayout();
        return result;
    }
    std::vector<CellSheet> added;
    for (int i = total; i < view.doc->GetTotalSheets(); ++i)
        added.push_back(*view.doc->sheet(i));
    view.cellUndo->recordSheets(TCell::tr("追加表页"), total, {}, std::move(added), before);
    return result;
}

void CellSheetCommands::setLabel(int sheet, const QString& label)
{
    const QString old = view.doc->GetSheetLabel(sheet);
    if (!view.doc->sheet(sheet) || old == label)
        return;
    QPointer<CellDocument> target(view.doc);
    view.cellUndo->record(
        TCell::tr("重命名表页"),
        [target, sheet, label] {
            if (target)
                target->SetSheetLabel(sheet, label);
        },
        [target, sheet, old] {
            if (target)
                target->SetSheetLabel(sheet, old);
        },
        view.place(), view.place(), false);
}
