/*
 * Runs the lock, unlock, property-binding and read-only commands on the current cell or selection
 * of the host's cell view. Each command first checks that there is a current cell and that the
 * command applies to it, then hands the document change to CellRules inside step as one undo step
 * on the current sheet. Project property values are looked up through PropertyValue, which gives
 * empty text when the host has no project.
 */
#include "worksheet/CellRuleCommands.h"

#include "core/CellNoteProps.h"
#include "core/MessageBox.h"
#include "core/ProjectFile.h"
#include "core/Prompt.h"
#include "platform/cell/CellDocument.h"
#include "platform/cellview/TCell.h"
#include "worksheet/CellRules.h"
#include "worksheet/DocumentHost.h"
#include "worksheet/ProjPropListDialog.h"

TCell& CellRuleCommands::cell() const
{
    return *host.HostCell();
}

CellDocument& CellRuleCommands::doc() const
{
    return *host.HostCell()->document();
}

QString CellRuleCommands::PropertyValue(const QString& name) const
{
    const ProjectFile* project = host.HostProject();
    return project ? project->GetProperty(name) : QString();
}

void CellRuleCommands::step(const char* caption, const std::function<void()>& change)
{
    // The change is recorded as one undo step on the current sheet under caption.
    cell().applySheet(doc().GetCurSheet(), change, QString::fromUtf8(caption));
}

void CellRuleCommands::RefreshPropertyCells()
{
    // Every property-bound cell takes its value again from the project before the view repaints.
    CellRules::RefreshPropertyCells(doc(),
                                    [this](const QString& name) { return PropertyValue(name); });
    cell().sourcesShown();
    cell().Invalidate();
}

void CellRuleCommands::SetCellLocked(int sheet, int col, int row)
{
    CellRules::SetCellLocked(doc(), sheet, col, row);
}

void CellRuleCommands::ClearCellLocked(int sheet, int col, int row)
{
    CellRules::ClearCellLocked(doc(), sheet, col, row,
                               [this](const QString& name) { return PropertyValue(name); });
}

bool CellRuleCommands::LockCurrentCell()
{
    const int col = cell().GetCurrentCol();
    const int row = cell().GetCurrentRow();
    const int sheet = doc().GetCurSheet();
    if (col < 0 || row < 0)
        return false;
    // Locking a locked cell only warns; the false result reports that nothing changed.
    if (CellNoteProps::IsCellLocked(doc(), sheet, col, row)) {
        ShowMessageBox(QString(), QStringLiteral("该单元格已经被锁定，不必再次锁定。"),
                       MessageKind::Warning, MessageButton::OK);
        return false;
    }
    step("锁定", [&] { SetCellLocked(sheet, col, row); });
    return true;
}

bool CellRuleCommands::UnlockCurrentCell()
{
    const int col = cell().GetCurrentCol();
    const int row = cell().GetCurrentRow();
    const int sheet = doc().GetCurSheet();
    if (col < 0 || row < 0)
        return false;
    if (!CellNoteProps::IsCellLocked(doc(), sheet, col, row)) {
        ShowMessageBox(QString(), QStringLiteral("该单元格没有被锁定，不能解锁。"),
                       MessageKind::Warning, MessageButton::OK);
        return false;
    }
    step("解除锁定", [&] { ClearCellLocked(sheet, col, row); });
    return true;
}

bool CellRuleCommands::BindCurrentCellToProperty(ProjectFile* project)
{
    const int col = cell().GetCurrentCol();
    const int row = cell().GetCurrentRow();
    const int sheet = doc().GetCurSheet();
    if (col < 0 || row < 0)
        return false;
    ProjPropListDialog dialog(host.DialogParent(), project);
    if (Prompt::current().exec(dialog) != QDialog::Accepted)
        return false;
    const QString name = dialog.SelectedName();
    bool bound = false;
    // The binding runs inside the undo step; an unknown property name is reported only after the
    // step.
    step("设置为工程属性", [&] {
        bound = CellRules::BindCellToProperty(
            doc(), sheet, col, row, name, [this](const QString& n) { return PropertyValue(n); });
    });
    if (!bound) {
        ShowMessageBox(QStringLiteral("错误"), QStringLiteral("工程属性的名称不正确。"),
                       MessageKind::Error, MessageButton::OK);
        return false;
    }
    return true;
}

bool CellRuleCommands::SwitchReadOnly()
{
    int col1, row1, col2, row2;
    cell().GetSelectRange(col1, row1, col2, row2);
    const int sheet = doc().GetCurSheet();
    if (col1 < 0 || row1 < 0)
        return false;
    // The current cell's state alone picks the caption and is passed as the direction for the
    // whole selection.
    const bool readOnly =
        CellNoteProps::IsReadOnlyCell(doc(), sheet, cell().GetCurrentCol(), cell().GetCurrentRow());
    step(readOnly ? "取消只读" : "设置只读",
         [&] { CellRules::SwitchReadOnly(doc(), sheet, col1, row1, col2, row2, readOnly); });
    return true;
}
