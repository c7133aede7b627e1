#pragma once

#include "core/MainWindowHost.h"

#include <QString>
#include <cstdint>

class ProjectFile;
class QAction;
class QMenu;
class TCell;

// What the main window's worksheet commands reach of a worksheet window: its control
// (document and selection), mode, modified mark, scales, headings, evaluation marks,
// record key and project, the cell edit rules and its own actions.
class WorksheetTarget
{
public:
    virtual ~WorksheetTarget() = default;

    virtual TCell* TargetCell() const = 0;
    // 1 edit, 2 template preview, 3 worksheet preview.
    virtual std::uint8_t TargetMode() const = 0;
    // The sheet is hidden on purpose (blanked while a node without content is selected): the
    // window takes no command until it shows again.
    virtual bool SheetBlank() const = 0;
    virtual void SetModified(bool flag) = 0;
    virtual double GetZoom() const = 0;
    virtual void SetZoom(double scale) = 0;
    virtual double GetPrintScale() const = 0;
    virtual void SetPrintScale(double scale) = 0;
    virtual void ShowHeadings() = 0;
    virtual void HideHeadings() = 0;
    // Picture indexes of the evaluation marks the worksheet records; -1 none.
    virtual int CircleMarkIndex() const = 0;
    virtual int TriangleMarkIndex() const = 0;
    // The worksheet's own record key and project (null for a template preview).
    virtual double TargetPt() const = 0;
    virtual ProjectFile* TargetProject() const = 0;
    // The text appended to the current cell through the edit rules, as a paste is.
    virtual void AppendText(const QString& text) = 0;
    // Takes a cell's verdict and mark away, as deleting its value does.
    virtual void ClearVerdict(int col, int row, int sheet) = 0;
    // The window's background-colour command.
    virtual QAction* BackColorAction() const = 0;
    // The window's own command behind a shared button of the main window (print, preview,
    // save, Excel export, undo, cut, paste, copy); null for the others.
    virtual QAction* OwnAction(MainWindowHost::MainAction shared) const = 0;
    // Whether the cell tool bars may change the current cell.
    virtual bool CellToolsEnabled() const = 0;
    // The window's own menu, shown in the main window's menu bar while it is in front.
    virtual QMenu* OwnMenu() const = 0;
};
