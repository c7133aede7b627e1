#include "platform/cellview/CellDropList.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>

CellDropList::CellDropList(QWidget* parent) : QListWidget(parent)
{
    setWindowFlags(Qt::Popup);
    setObjectName(QStringLiteral("CellDropList"));
    setUniformItemSizes(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(this, &QListWidget::itemClicked, this, &CellDropList::pick);
    connect(this, &QListWidget::itemActivated, this, &CellDropList::pick);
}

void CellDropList::popup(const QStringList& items, const QString& current, const QRect& cell)
{
    clear();
    addItems(items);
    const int match = int(items.indexOf(current));
    setCurrentRow(match >= 0 ? match : 0);
    const int rowHeight = qMax(sizeHintForRow(0), fontMetrics().height());
    const int visibleRows = qBound(1, int(items.size()), 12);
    const int height = visibleRows * rowHeight + 2 * frameWidth();
    const int width = qMax(cell.width(), sizeHintForColumn(0) + 2 * frameWidth() + 24);
    QRect area(cell.bottomLeft() + QPoint(0, 1), QSize(width, height));
    if (const QScreen* screen = QWidget::screen()) {
        const QRect available = screen->availableGeometry();
        if (area.bottom() > available.bottom() && cell.top() - height >= available.top())
            area.moveBottom(cell.top() - 1);
        if (area.right() > available.right())
            area.moveRight(available.right());
    }
    setGeometry(area);
    show();
    setFocus(Qt::PopupFocusReason);
}

bool CellDropList::event(QEvent* event)
{
    // While the list shows, every press of the pointer comes to it, wherever it is. A scroll
    // area hands presses on itself to its parent, and a popup has none: a press outside the
    // list closes it here and chooses nothing, as a combo box's list does.
    if (event->type() == QEvent::MouseButtonPress &&
        !rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint())) {
        hide();
        return true;
    }
    return QListWidget::event(event);
}

void CellDropList::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        pick(currentItem());
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        hide();
        return;
    }
    QListWidget::keyPressEvent(event);
}

void CellDropList::pick(QListWidgetItem* item)
{
    // A click can report both a click and an activation: only the first one picks.
    if (!isVisible())
        return;
    hide();
    if (item)
        emit picked(item->text());
}
