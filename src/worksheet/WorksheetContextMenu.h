#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <cstdint>
#include <functional>

class TCell;

// One entry of the control's context menu: its command number and caption ("" a separator).
struct CellMenuEntry
{
    int number = 0;
    QString caption;
    bool operator==(const CellMenuEntry&) const = default;
};

// The worksheet window's context menus: which entries the cell menu (area 1) and the
// sheet-tab menu (area 5) offer, and the commands their numbers run.
class WorksheetContextMenu
{
public:
    using Command = std::function<void()>;

    // The entries for a window in mode (1 edit), a current cell that is read-only or not,
    // and the main window's "完全编辑"; other areas have none.
    static QList<CellMenuEntry> Entries(std::uint8_t mode, bool readOnly, bool fullEdit, int area);

    void Register(int number, Command command);
    // OnMenuStart: adds the entries to the control's menu.
    void MenuStart(TCell& cell, std::uint8_t mode, bool readOnly, bool fullEdit, int area) const;
    // OnMenuCommand: runs the entry's command; other numbers do nothing.
    void MenuCommand(int number) const;

private:
    QHash<int, Command> commands;
};
