#pragma once

#include <QListWidget>

// The list of a drop-down cell, shown as a popup under the cell. Enter, a click or a double
// click picks the item; Escape or a click outside closes it without a pick.
class CellDropList : public QListWidget
{
    Q_OBJECT
public:
    explicit CellDropList(QWidget* parent);

    // Shows items below (or above, when there is no room) the cell rectangle given in
    // global coordinates; current is selected when it is one of them.
    void popup(const QStringList& items, const QString& current, const QRect& cell);

signals:
    void picked(const QString& text);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void pick(QListWidgetItem* item);
};
