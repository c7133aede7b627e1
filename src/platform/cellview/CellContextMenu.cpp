/*
 * Builds a context menu by emitting OnMenuStart while add() accepts items, shows them in a modal
 * QMenu, and emits OnMenuCommand with the id picked. Only handlers that run during the emit can
 * add items.
 */
#include "platform/cellview/CellContextMenu.h"

#include "platform/cellview/TCell.h"

#include <QMenu>

#include <optional>

CellContextMenu::CellContextMenu(TCell& cellView) : view(cellView) {}

bool CellContextMenu::add(int id, const QString& caption)
{
    if (!inMenuStart)
        return false;
    menuItems.append({id, caption});
    return true;
}

void CellContextMenu::show(int col, int row, int area, const QPoint& globalPos)
{
    menuItems.clear();
    inMenuStart = true;
    emit view.OnMenuStart(col, row, area);
    // Closing the window again makes later add() calls fail.
    inMenuStart = false;
    if (menuItems.isEmpty())
        return;
    QMenu menu(&view);
    menu.setObjectName(QStringLiteral("TCellMenu"));
    std::optional<int> chosen;
    for (const auto& item : std::as_const(menuItems)) {
        if (item.second.isEmpty()) {
            menu.addSeparator();
            continue;
        }
        QAction* action = menu.addAction(item.second);
        action->setData(item.first);
        // Capturing chosen by reference holds because exec blocks until the menu closes, and the
        // menu dies within this scope.
        QObject::connect(action, &QAction::triggered, &view,
                         [&chosen, id = item.first] { chosen = id; });
    }
    menuItems.clear();
    menu.exec(globalPos);
    // Closing the menu without picking an item emits nothing.
    if (chosen)
        emit view.OnMenuCommand(col, row, *chosen);
}
