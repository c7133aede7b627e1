/*
 * Draws the program icon with a painter at any size and serves it through an icon engine, so the
 * QIcon needs no image files. The engine's pixmap draws each side and mode once, keeps the result
 * in a map keyed by both, and returns that stored copy afterwards. Paint instead draws straight
 * into the given rectangle as a centred square. ProgramIcon::icon hands out one engine-backed icon
 * shared for the whole process.
 */
#include "core/ProgramIcon.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QStyle>
#include <QStyleOption>

#include <map>
#include <utility>

namespace {

void drawProgramIcon(QPainter& painter, const QRectF& box)
{
    painter.save();
    painter.translate(box.topLeft());
    painter.setRenderHint(QPainter::Antialiasing);
    // Everything scales with the shorter side, so a 32 by 48 box gets a 32-pixel icon at its
    // top-left corner.
    const qreal s = qMin(box.width(), box.height());
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x1f, 0x5f, 0xa8));
    painter.drawRoundedRect(QRectF(0, 0, s, s), s * 0.18, s * 0.18);
    // The sheet with its ruled rows.
    const QRectF sheet(s * 0.2, s * 0.14, s * 0.6, s * 0.72);
    painter.setBrush(Qt::white);
    painter.drawRect(sheet);
    // The pen never gets thinner than one pixel: at side 16, s/32 is 0.5, so the lines are drawn 1
    // wide.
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
    painter.restore();
}

// Draws the icon at the size asked for, when it is first asked for: most starts never show
// it at most of its sizes.
class ProgramIconEngine : public QIconEngine
{
public:
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode, QIcon::State) override
    {
        const int side = qMin(rect.width(), rect.height());
        // A 40 by 24 rect gives side 24 and an x offset of 8, which centres the square along the
        // longer axis.
        drawProgramIcon(*painter, QRectF(rect.x() + (rect.width() - side) / 2,
                                         rect.y() + (rect.height() - side) / 2, side, side));
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override
    {
        const int side = qMin(size.width(), size.height());
        // An empty or zero size returns a null pixmap and adds nothing to the map.
        if (side <= 0)
            return {};
        // operator[] inserts a null pixmap on first use, and the check below draws into it, so
        // each side and mode is drawn once.
        QPixmap& made = m_made[{side, mode}];
        if (made.isNull())
            made = draw(side, mode);
        return made;
    }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override
    {
        const int side = qMin(size.width(), size.height());
        return {side, side};
    }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        QList<QSize> sizes;
        for (const int side : {16, 24, 32, 48, 64, 128, 256})
            sizes << QSize(side, side);
        return sizes;
    }

    QIconEngine* clone() const override { return new ProgramIconEngine; }
    QString key() const override { return QStringLiteral("ProgramIconEngine"); }

private:
    QPixmap draw(int side, QIcon::Mode mode)
    {
        QPixmap pixmap(side, side);
        pixmap.fill(Qt::transparent);
        {
            QPainter painter(&pixmap);
            drawProgramIcon(painter, QRectF(0, 0, side, side));
        }
        // With no application object there is no style to ask, so every mode gets the plain
        // drawing.
        if (mode == QIcon::Normal || !QApplication::instance())
            return pixmap;
        // Disabled and selected looks as the style makes them for any other icon.
        QStyleOption option;
        option.palette = QApplication::palette();
        return QApplication::style()->generatedIconPixmap(mode, pixmap, &option);
    }

    std::map<std::pair<int, QIcon::Mode>, QPixmap> m_made;
};

} // namespace

QIcon ProgramIcon::icon()
{
    static const QIcon icon(new ProgramIconEngine);
    return icon;
}
