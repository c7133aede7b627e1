#include "worksheet/DatePopup.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QRegularExpression>
#include <algorithm>

DatePopup::DatePopup(QWidget* parent, QWidget* keyTarget)
    : QCalendarWidget(parent), keyTarget(keyTarget)
{
    setFirstDayOfWeek(Qt::Monday);
    // Chinese calendars count days, not weeks.
    setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    // The keys stay with the sheet: a click on a day does not take the focus from it.
    setFocusPolicy(Qt::NoFocus);
    for (QWidget* part : findChildren<QWidget*>())
        part->setFocusPolicy(Qt::NoFocus);
    hide();
}

void DatePopup::showFor(const QRect& cell, const QRect& room, const QDate& date)
{
    cellArea = QRect(parentWidget()->mapToGlobal(cell.topLeft()), cell.size());
    setSelectedDate(date);
    // Measured now, with the font and locale it is shown in, so it is shown whole.
    ensurePolished();
    resize(sizeHint());
    move(placeFor(cell, size(), room));
    show();
    raise();
}

QPoint DatePopup::placeFor(const QRect& cell, QSize size, const QRect& room)
{
    const auto clampX = [&](int x) {
        return std::clamp(x, room.left(), std::max(room.left(), room.right() + 1 - size.width()));
    };
    const auto clampY = [&](int y) {
        return std::clamp(y, room.top(), std::max(room.top(), room.bottom() + 1 - size.height()));
    };
    if (cell.bottom() + 1 + size.height() <= room.bottom() + 1)
        return {clampX(cell.left()), cell.bottom() + 1};
    if (cell.top() - size.height() >= room.top())
        return {clampX(cell.left()), cell.top() - size.height()};
    // A cell as high as the room: beside it, right or else left.
    const int x = cell.right() + 1 + size.width() <= room.right() + 1 ? cell.right() + 1
                                                                      : cell.left() - size.width();
    return {clampX(x), clampY(cell.top())};
}

QDate DatePopup::dateOfText(const QString& text)
{
    static const QRegularExpression date(
        QStringLiteral("(\\d{4})\\s*[年/.-]\\s*(\\d{1,2})\\s*[月/.-]\\s*(\\d{1,2})"));
    const QRegularExpressionMatch match = date.match(text);
    if (!match.hasMatch())
        return {};
    return {match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt()};
}

void DatePopup::showEvent(QShowEvent* event)
{
    // Watched only while it shows.
    qApp->installEventFilter(this);
    QCalendarWidget::showEvent(event);
}

void DatePopup::hideEvent(QHideEvent* event)
{
    qApp->removeEventFilter(this);
    // A click on its year field gave it the focus; the sheet takes it back.
    if (keyTarget && holds(QApplication::focusWidget()))
        keyTarget->setFocus(Qt::OtherFocusReason);
    QCalendarWidget::hideEvent(event);
}

bool DatePopup::holds(const QObject* object) const
{
    for (auto* widget = qobject_cast<const QWidget*>(object); widget;
         widget = widget->parentWidget())
        if (widget == this)
            return true;
    return false;
}

bool DatePopup::eventFilter(QObject* watched, QEvent* event)
{
    // Every event reaches the window first and its widget next: the widget decides.
    if (!watched->isWidgetType() || !isVisible())
        return QCalendarWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        const QPoint global = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
        // Never taken: the click goes on to where it lands.
        if (!holds(watched) && !cellArea.contains(global))
            hide();
        break;
    }
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress:
    case QEvent::InputMethod:
        return keyEvent(watched, event);
    case QEvent::Resize:
        // Placed for the window's former size.
        if (watched == parentWidget())
            hide();
        break;
    default:
        break;
    }
    return QCalendarWidget::eventFilter(watched, event);
}

bool DatePopup::keyEvent(QObject* watched, QEvent* event)
{
    const auto* popup = QApplication::activePopupWidget();
    if (popup && holds(popup))
        return false; // its month menu
    if (event->type() != QEvent::InputMethod) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (event->type() == QEvent::ShortcutOverride) {
            // Esc is the calendar's while it shows: it comes as a key, not as a shortcut.
            if (key != Qt::Key_Escape)
                return false;
            event->accept();
            return true;
        }
        switch (key) {
        case Qt::Key_Shift:
        case Qt::Key_Control:
        case Qt::Key_Alt:
        case Qt::Key_AltGr:
        case Qt::Key_Meta:
        case Qt::Key_CapsLock:
        case Qt::Key_NumLock:
            return false;
        case Qt::Key_Escape:
            hide();
            return true;
        default:
            break;
        }
    }
    hide();
    if (!holds(watched) || !keyTarget)
        return false;
    // A key typed into the calendar's own parts (its year field) belongs to the sheet.
    keyTarget->setFocus(Qt::OtherFocusReason);
    QCoreApplication::sendEvent(keyTarget, event);
    return true;
}
