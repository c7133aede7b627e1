#pragma once

#include <QList>
#include <QPair>
#include <QPoint>
#include <QString>

class TCell;

// The context menu of a TCell: the handler of OnMenuStart fills it, the command chosen goes
// to OnMenuCommand.
class CellContextMenu
{
public:
    explicit CellContextMenu(TCell& cellView);

    // Only while OnMenuStart runs (false otherwise); an empty caption adds a separator.
    bool add(int id, const QString& caption);
    // Asks for the items of area at (col, row) and shows them at globalPos.
    void show(int col, int row, int area, const QPoint& globalPos);

private:
    TCell& view;
    bool inMenuStart = false;
    QList<QPair<int, QString>> menuItems;
};
