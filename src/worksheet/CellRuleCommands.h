#pragma once

#include <QString>
#include <functional>

class CellDocument;
class DocumentHost;
class ProjectFile;
class TCell;

// The commands that set a worksheet's cell rules: locking and unlocking the current cell,
// binding it to a project property, switching the selection read-only, and filling the
// property-bound cells from the project. A command that changed nothing returns false
// after telling why; the window marks itself modified on true. Each command is one undo
// step. Filling the bound cells is not: it keeps them in line with the project, which
// undo does not take back.
class CellRuleCommands
{
public:
    explicit CellRuleCommands(DocumentHost& host) : host(host) {}

    void RefreshPropertyCells();
    void SetCellLocked(int sheet, int col, int row);
    void ClearCellLocked(int sheet, int col, int row);
    bool LockCurrentCell();
    bool UnlockCurrentCell();
    // Asks for the property (the dialog may add one to project).
    bool BindCurrentCellToProperty(ProjectFile* project);
    bool SwitchReadOnly();
    // The project's value of a property, "" without a project.
    QString PropertyValue(const QString& name) const;

private:
    TCell& cell() const;
    CellDocument& doc() const;
    // change on the current sheet as one undo step.
    void step(const char* caption, const std::function<void()>& change);

    DocumentHost& host;
};
