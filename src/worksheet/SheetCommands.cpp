/*
 * Carries out the worksheet's sheet, row, column and merge commands on the host's TCell.
 * Structural changes go through withDrawings: with a project, it plans how the project's drawings
 * follow the change and lets CellDrawingMoves.Apply carry out change and plan under one caption;
 * without a project it wraps the change in an UndoGroup. Each change lambda reports success by
 * comparing the sheet, row or column count with the expected one, and only then is the document
 * marked modified or the host told that sheets changed. The cell and document are fetched from the
 * host on every use.
 */
#include "worksheet/SheetCommands.h"

#include "core/CellDrawingMoves.h"
#include "core/CellFilePassword.h"
#include "core/CellNoteProps.h"
#include "core/MessageBox.h"
#include "core/TolvaneApplication.h"
#include "core/Utility.h"
#include "platform/cell/CellBook.h"
#include "platform/cell/CellDocument.h"
#include "platform/cellview/TCell.h"
#include "worksheet/CellRules.h"
#include "worksheet/DocumentHost.h"
#include "worksheet/WorksheetTemplate.h"

#include <QApplication>
#include <QFileInfo>
#include <memory>

namespace {

void cannotLocate()
{
    ShowSystemMessageBox(QStringLiteral("无法定位到节点。"), TolvaneApplication::title(),
                         QMessageBox::Critical);
}

// Several control commands as one undo step.
class UndoGroup
{
public:
    // The constructor opens the group and the destructor closes it, so every control command
    // issued while the object lives lands in one undo step, even on an early return.
    UndoGroup(TCell& cell, const QString& caption) : cell(cell) { cell.beginUndoGroup(caption); }
    ~UndoGroup() { cell.endUndoGroup(); }
    UndoGroup(const UndoGroup&) = delete;
    UndoGroup& operator=(const UndoGroup&) = delete;

private:
    TCell& cell;
};

} // namespace

SheetCommands::SheetCommands(DocumentHost& host) : host(host) {}

bool SheetCommands::withDrawings(const QString& caption, const std::function<bool()>& change,
                                 const std::function<void(CellDrawingMoves&)>& plan)
{
    const ProjectFile* project = host.HostProject();
    // Without a project there are no drawings to move, and the change's own result is returned.
    if (!project) {
        UndoGroup group(cell(), caption);
        return change();
    }
    auto moves = std::make_unique<CellDrawingMoves>(*project, host.HostPt());
    // plan fills the moves before the change is handed on, so it works from positions the caller
    // took before the edit.
    plan(*moves);
    return CellDrawingMoves::Apply(std::move(moves), cell(), caption, change);
}

TCell& SheetCommands::cell() const
{
    return *host.HostCell();
}

CellDocument& SheetCommands::doc() const
{
    return *host.HostCell()->document();
}

bool SheetCommands::select(int& col1, int& row1, int& col2, int& row2) const
{
    cell().GetSelectRange(col1, row1, col2, row2);
    // A selection counts only when it starts at non-negative cells and is not inverted: (2,1) to
    // (4,3) passes, while a range starting at column -1 does not.
    return col1 >= 0 && row1 >= 0 && col2 >= col1 && row2 >= row1;
}

bool SheetCommands::refuseAtLimit() const
{
    if (doc().GetTotalSheets() < CellBook::kMaxSheets)
        return false;
    ShowMessageBox(QStringLiteral("错误"),
                   QStringLiteral("本工作表已有%1页，不能再增加表页。").arg(CellBook::kMaxSheets),
                   MessageKind::Error, MessageButton::OK);
    return true;
}

void SheetCommands::afterRemoval()
{
    host.SheetsChanged();
    host.SetModified(true);
}

int SheetCommands::AppendSheet()
{
    // A record without OriginPt, or a template whose file is gone, gives the same locate error as
    // a failed append.
    const std::optional<double> originPt = host.RecordKey(QStringLiteral("OriginPt"));
    const QString path = originPt ? WorksheetTemplate::FilePath(*originPt) : QString();
    if (path.isEmpty() || !QFileInfo::exists(path)) {
        cannotLocate();
        return 0;
    }
    if (refuseAtLimit())
        return 0;
    CellDocument& d = doc();
    const double scale = d.GetScreenScale(0);
    const bool headings = host.HostFullEdit();
    // The callback sets up what the append brought. The last sheet gets sheet 0's zoom, headings
    // shown only in full edit, and a label from the new count, so "第5页" when there are now five
    // sheets. Every sheet from firstNew on goes through CellRules::MarkTemplateSheetReadOnly, and
    // then the property cells are refreshed.
    const int result =
        cell().AppendSheetFromFileEx(path, GetBuiltInCellPassword(), 0, 1, [&](int firstNew) {
            const int last = d.GetTotalSheets() - 1;
            d.SetScreenScale(last, scale);
            d.ShowTopLabel(headings ? 1 : 0, last);
            d.ShowSideLabel(headings ? 1 : 0, last);
            d.SetSheetLabel(last, QStringLiteral("第%1页").arg(d.GetTotalSheets()));
            for (int s = firstNew; s <= last; ++s)
                CellRules::MarkTemplateSheetReadOnly(d, s);
            host.RefreshPropertyCells();
        });
    if (result != 1) {
        cannotLocate();
        return 0;
    }
    host.SetModified(true);
    return 1;
}

void SheetCommands::CloneSheet()
{
    if (refuseAtLimit())
        return;
    CellDocument& d = doc();
    const int source = d.GetCurSheet();
    const int total = d.GetTotalSheets();
    // The new sheet goes at index total, the end, and the drawing plan copies the source sheet's
    // drawings to that same index.
    const auto clone = [&] {
        cell().InsertSheet(total, 1);
        // The copy goes only onto the sheet just made.
        if (d.GetTotalSheets() != total + 1)
            return false;
        cell().CopySheet(total, source);
        cell().SetSheetLabel(total, d.GetSheetLabel(source) + QStringLiteral("克隆"));
        return true;
    };
    if (withDrawings(QStringLiteral("克隆表页"), clone,
                     [&](CellDrawingMoves& moves) { moves.CopySheet(source, total); }))
        host.SetModified(true);
}

void SheetCommands::DeleteSheet()
{
    CellDocument& d = doc();
    if (d.GetTotalSheets() == 1) {
        ShowMessageBox(QStringLiteral("错误"),
                       QStringLiteral("本页已经是此工作表最后一页，不能被删除。"),
                       MessageKind::Error, MessageButton::OK);
        return;
    }
    const int sheet = d.GetCurSheet();
    if (ShowMessageBox(QStringLiteral("警告"),
                       QStringLiteral("将要删除本工作表的第%1页，是否继续？").arg(sheet + 1),
                       MessageKind::Warning,
                       MessageButton::Yes | MessageButton::No) != MessageResult::Yes)
        return;
    // total is taken before the change so the lambda can check that exactly one sheet went; the
    // plan shifts drawing sheets by -1 from the deleted index.
    const int total = d.GetTotalSheets();
    if (withDrawings(
            QStringLiteral("删除表页"),
            [&] {
                cell().DeleteSheet(sheet, 1);
                return d.GetTotalSheets() == total - 1;
            },
            [&](CellDrawingMoves& moves) { moves.ShiftSheets(sheet, -1); }))
        afterRemoval();
}

void SheetCommands::RenameSheet()
{
    CellDocument& d = doc();
    const int sheet = d.GetCurSheet();
    QString label = d.GetSheetLabel(sheet);
    // Cancel keeps the old label; an accepted label is passed to SetSheetLabel as typed, even when
    // empty.
    if (!InputQueryBox(QStringLiteral("输入页签"), QStringLiteral("请输入新的页签"), label))
        return;
    cell().SetSheetLabel(sheet, label);
    host.SetModified(true);
}

void SheetCommands::InsertCol()
{
    int col1, row1, col2, row2;
    if (select(col1, row1, col2, row2))
        shiftCols(QStringLiteral("插入列"), col1, col2 - col1 + 1);
}

void SheetCommands::InsertRow()
{
    int col1, row1, col2, row2;
    if (select(col1, row1, col2, row2))
        shiftRows(QStringLiteral("插入行"), row1, row2 - row1 + 1);
}

bool SheetCommands::shiftRows(const QString& caption, int at, int delta)
{
    const int sheet = doc().GetCurSheet();
    const int rows = doc().GetRows(sheet);
    return withDrawings(
        caption,
        [&] {
            // A positive delta inserts rows at at and a negative one deletes -delta rows there;
            // the count check catches a call that did nothing or too little, so with 20 rows and
            // delta -3 exactly 17 must remain.
            delta > 0 ? cell().InsertRow(at, delta, sheet) : cell().DeleteRow(at, -delta, sheet);
            return doc().GetRows(sheet) == rows + delta;
        },
        [&](CellDrawingMoves& moves) { moves.ShiftRows(sheet, at, delta); });
}

bool SheetCommands::shiftCols(const QString& caption, int at, int delta)
{
    const int sheet = doc().GetCurSheet();
    const int cols = doc().GetCols(sheet);
    return withDrawings(
        caption,
        [&] {
            // Same rule for columns: 10 columns and delta 2 must give 12.
            delta > 0 ? cell().InsertCol(at, delta, sheet) : cell().DeleteCol(at, -delta, sheet);
            return doc().GetCols(sheet) == cols + delta;
        },
        [&](CellDrawingMoves& moves) { moves.ShiftCols(sheet, at, delta); });
}

void SheetCommands::AppendCol()
{
    int col1, row1, col2, row2;
    const int sheet = doc().GetCurSheet();
    // Appending bypasses withDrawings, so it forms no drawing plan, no undo group of its own and
    // no modified mark.
    if (select(col1, row1, col2, row2))
        cell().InsertCol(doc().GetCols(sheet), col2 - col1 + 1, sheet);
}

void SheetCommands::AppendRow()
{
    int col1, row1, col2, row2;
    const int sheet = doc().GetCurSheet();
    if (select(col1, row1, col2, row2))
        cell().InsertRow(doc().GetRows(sheet), row2 - row1 + 1, sheet);
}

void SheetCommands::DeleteCol()
{
    int col1, row1, col2, row2;
    if (!select(col1, row1, col2, row2))
        return;
    // Deleting columns 2 to 4 passes at 2 and delta -3.
    if (shiftCols(QStringLiteral("删除列"), col1, -(col2 - col1 + 1)))
        afterRemoval();
}

void SheetCommands::DeleteRow()
{
    int col1, row1, col2, row2;
    if (!select(col1, row1, col2, row2))
        return;
    if (shiftRows(QStringLiteral("删除行"), row1, -(row2 - row1 + 1)))
        afterRemoval();
}

void SheetCommands::GroupCell()
{
    int col1, row1, col2, row2;
    if (select(col1, row1, col2, row2))
        cell().MergeCells(col1, row1, col2, row2);
}

void SheetCommands::UngroupCell()
{
    int col1, row1, col2, row2;
    // One call splits every merged area the selection meets.
    if (select(col1, row1, col2, row2))
        cell().UnmergeCells(col1, row1, col2, row2);
}

void SheetCommands::GroupCol()
{
    int col1, row1, col2, row2;
    // A one-row selection has nothing to merge per column; otherwise each column is merged on its
    // own inside one undo step, so columns 1 to 3 over rows 2 to 5 give three vertical areas.
    if (!select(col1, row1, col2, row2) || row1 == row2)
        return;
    UndoGroup group(cell(), QStringLiteral("列组合"));
    for (int c = col1; c <= col2; ++c)
        cell().MergeCells(c, row1, c, row2);
}

void SheetCommands::GroupRow()
{
    int col1, row1, col2, row2;
    // A one-column selection has nothing to merge per row; otherwise each row becomes one
    // horizontal area within one undo step.
    if (!select(col1, row1, col2, row2) || col1 == col2)
        return;
    UndoGroup group(cell(), QStringLiteral("行组合"));
    for (int r = row1; r <= row2; ++r)
        cell().MergeCells(col1, r, col2, r);
}

void SheetCommands::FormattedCopy()
{
    int col1, row1, col2, row2;
    if (select(col1, row1, col2, row2))
        cell().CopyRange(col1, row1, col2, row2);
}

void SheetCommands::FormattedPaste()
{
    CellDocument& d = doc();
    const int col = cell().GetCurrentCol();
    const int row = cell().GetCurrentRow();
    const int sheet = d.GetCurSheet();
    if (col < 0 || row < 0)
        return;
    // The same lock test goes to Paste and into judge, so both see the same locked cells.
    const auto locked = [&d, sheet](int c, int r) {
        return CellNoteProps::IsCellLocked(d, sheet, c, r);
    };
    // The pasted values are judged within the paste's undo step.
    const auto judge = [&](const CellRange& pasted) {
        for (int r = pasted.row1; r <= pasted.row2; ++r) {
            for (int c = pasted.col1; c <= pasted.col2; ++c) {
                if (!CellNoteProps::IsReadOnlyCell(d, sheet, c, r) && !locked(c, r))
                    host.JudgeSilently(c, r, sheet, d.GetCellString(c, r, sheet));
            }
        }
    };
    // The current cell is the paste's top-left corner; any result other than 1 leaves the document
    // unmarked.
    if (cell().Paste(col, row, 0, 1, 0, locked, judge) != 1)
        return;
    host.SetModified(true);
}
