#pragma once

#include <QCalendarWidget>
#include <QDate>
#include <QPointer>
#include <QRect>

// The month calendar of a date cell, shown beside the cell inside the worksheet window. It
// never takes the pointer or the keys away from the sheet: a click anywhere else goes where
// it lands and closes it, a key typed while it shows closes it and goes on to the sheet
// (Esc only closes it). A click on the cell itself (the double click that selected it)
// leaves it open.
class DatePopup : public QCalendarWidget
{
    Q_OBJECT

public:
    // keyTarget: the widget that keys typed into the calendar belong to (the sheet).
    DatePopup(QWidget* parent, QWidget* keyTarget);

    // Opens below the cell, else above it, else beside it, inside room (both rectangles in
    // the parent's coordinates), on date.
    void showFor(const QRect& cell, const QRect& room, const QDate& date);

    // Where a popup of size opens for cell inside room: its top-left corner.
    static QPoint placeFor(const QRect& cell, QSize size, const QRect& room);
    // The date a text holds ("2026年12月13日", "2026年 3月 5日", "2026-12-13"); an invalid
    // date when it holds none.
    static QDate dateOfText(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // Whether widget is the calendar or one of its parts (its month menu included).
    bool holds(const QObject* widget) const;
    bool keyEvent(QObject* watched, QEvent* event);

    QPointer<QWidget> keyTarget;
    // The cell it was opened for, on the screen.
    QRect cellArea;
};
