#pragma once

class CellFormatTools;
class QAction;
class TemplateTipsPane;
class WorksheetContextMenu;

// What the worksheet window's action builder and its link to the main window reach of the
// window beyond its public face: the parts it owns and the menus it shows. The window
// implements it and hands itself to those helpers.
class DocumentWindowParts
{
public:
    virtual ~DocumentWindowParts() = default;

    // The row, column and merge items of the edit menu under "完全编辑".
    virtual void ShowFullEditItems(bool show) = 0;
    // The edit menu's lock item runs and shows action; LockTarget is the one it runs.
    virtual void BindLockMenu(QAction* action) = 0;
    virtual QAction* LockTarget() const = 0;
    virtual WorksheetContextMenu& ContextMenu() = 0;
    virtual CellFormatTools& CellTools() = 0;
    virtual TemplateTipsPane& TipsPane() = 0;

protected:
    DocumentWindowParts() = default;
    DocumentWindowParts(const DocumentWindowParts&) = default;
    DocumentWindowParts& operator=(const DocumentWindowParts&) = default;
};
