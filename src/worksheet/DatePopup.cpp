#include "worksheet/DatePopup.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QScreen>
#include <algorithm>

DatePopup::DatePopup(QWidget* parent) : QCalendarWidget(parent)
{
    setWindowFlags(Qt::Popup);
    setFirstDayOfWeek(Qt::Monday);
    // Chinese calendars count days, not weeks.
    setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    hide();
}

void DatePopup::showFor(const QRect& cell, const QString& cellText)
{
    cellArea = cell;
    const QDate held = dateOfText(cellText);
    setSelectedDate(held.isValid() ? held : QDate::currentDate());
    // Measured now, with the font and locale it is shown in, so it is shown whole.
    ensurePolished();
    resize(sizeHint());
    const QScreen* screen = QGuiApplication::screenAt(cell.center());
    if (!screen)
        screen = this->screen();
    move(placeFor(cell, size(), screen ? screen->availableGeometry() : QRect(QPoint(), size())));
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
    // A cell as high as the screen: beside it, right or else left.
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

void DatePopup::mousePressEvent(QMouseEvent* event)
{
    // The second click of the double click that opened it lands on the cell.
    const QPoint global = event->globalPosition().toPoint();
    if (!rect().contains(event->position().toPoint()) && cellArea.contains(global)) {
        event->accept();
        return;
    }
    QCalendarWidget::mousePressEvent(event);
}
