#pragma once

#include <QCalendarWidget>
#include <QDate>
#include <QRect>

// The month calendar of a date cell: a popup beside the cell that opens on the cell's date
// (or today). Esc and a click outside close it without a change; clicks on the cell itself
// (the double click that selected it) leave it open.
class DatePopup : public QCalendarWidget
{
    Q_OBJECT

public:
    explicit DatePopup(QWidget* parent);

    // Opens below the cell (a rectangle on the screen), else above it, else beside it,
    // always inside the screen; on the date the cell's text holds, else today.
    void showFor(const QRect& cell, const QString& cellText);

    // Where a popup of size opens for cell on a screen of room: its top-left corner.
    static QPoint placeFor(const QRect& cell, QSize size, const QRect& room);
    // The date a cell's text holds ("2026年12月13日", "2026年 3月 5日", "2026-12-13"); an
    // invalid date when it holds none.
    static QDate dateOfText(const QString& text);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    QRect cellArea;
};
