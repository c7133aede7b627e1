#include "core/ProgramIcon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

QPixmap draw(int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x1f, 0x5f, 0xa8));
    painter.drawRoundedRect(QRectF(0, 0, s, s), s * 0.18, s * 0.18);
    // The sheet with its ruled rows.
    const QRectF sheet(s * 0.2, s * 0.14, s * 0.6, s * 0.72);
    painter.setBrush(Qt::white);
    painter.drawRect(sheet);
    painter.setPen(QPen(QColor(0x9a, 0xb4, 0xd6), qMax(1.0, s / 32)));
    for (int row = 1; row <= 4; ++row) {
        const qreal y = sheet.top() + sheet.height() * row / 5;
        painter.drawLine(QPointF(sheet.left() + s * 0.06, y), QPointF(sheet.right() - s * 0.06, y));
    }
    // The tick of a qualified worksheet.
    QPainterPath tick;
    tick.moveTo(s * 0.34, s * 0.52);
    tick.lineTo(s * 0.46, s * 0.66);
    tick.lineTo(s * 0.7, s * 0.34);
    painter.setPen(QPen(QColor(0xd0, 0x21, 0x21), qMax(1.5, s / 10), Qt::SolidLine, Qt::RoundCap,
                        Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(tick);
    return pixmap;
}

} // namespace

QIcon ProgramIcon::icon()
{
    static const QIcon icon = [] {
        QIcon made;
        for (const int size : {16, 24, 32, 48, 64, 128, 256})
            made.addPixmap(draw(size));
        return made;
    }();
    return icon;
}
