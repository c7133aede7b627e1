/*
 * Paints shape figures with QPainter while keeping GDI's pixel rules. Each figure call applies the
 * stored pen and brush first and draws nothing when both are clear. Boxes are shrunk by one pixel
 * so that QPainter covers the same pixels as GDI.
 */
#include "drawing/PainterCanvas.h"

#include "drawing/ShapeFont.h"
#include "drawing/ShapeMath.h"

#include <QFontMetrics>
#include <QPainter>

// The painter's state is saved here and restored by the destructor, so pen, brush and composition
// changes made through this canvas end with it. Antialiasing stays off to keep hard pixel edges.
PainterCanvas::PainterCanvas(QPainter& painter) : m_painter(painter)
{
    m_painter.save();
    m_painter.setRenderHint(QPainter::Antialiasing, false);
}

PainterCanvas::~PainterCanvas()
{
    m_painter.restore();
}

void PainterCanvas::SetXorMode(bool on)
{
    m_painter.setCompositionMode(on ? QPainter::RasterOp_NotSourceXorDestination
                                    : QPainter::CompositionMode_SourceOver);
}

bool PainterCanvas::ApplyPen()
{
    if (m_penStyle == PenStyle::Clear) {
        m_painter.setPen(Qt::NoPen);
        return false;
    }
    QPen pen(ShapeMath::ToQColor(m_penColor));
    // Width 0 and 1 are one pixel; wider pens have round ends like a GDI geometric pen.
    if (m_penWidth > 1) {
        pen.setWidth(m_penWidth);
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
    } else {
        pen.setWidth(0);
    }
    if (m_penStyle == PenStyle::Dot)
        pen.setStyle(Qt::DotLine);
    m_painter.setPen(pen);
    return true;
}

bool PainterCanvas::ApplyBrush()
{
    if (!m_brushSolid) {
        m_painter.setBrush(Qt::NoBrush);
        return false;
    }
    m_painter.setBrush(ShapeMath::ToQColor(m_brushColor));
    return true;
}

void PainterCanvas::Line(QPoint from, QPoint to)
{
    if (ApplyPen())
        m_painter.drawLine(from, to);
}

void PainterCanvas::Polyline(const QPolygon& points)
{
    if (points.size() >= 2 && ApplyPen())
        m_painter.drawPolyline(points);
}

void PainterCanvas::Polygon(const QPolygon& points)
{
    if (points.size() < 2)
        return;
    const bool pen = ApplyPen();
    const bool brush = ApplyBrush();
    if (pen || brush)
        m_painter.drawPolygon(points);
}

void PainterCanvas::Rectangle(QPoint a, QPoint b)
{
    Box(a, b, false);
}

void PainterCanvas::Ellipse(QPoint a, QPoint b)
{
    Box(a, b, true);
}

// Corners (10,10) and (4,6) give a box at (4,6) that is 6 by 4, so it covers pixels x 4 to 9;
// QPainter then gets a rectangle of 5 by 3. A box with no width or no height draws nothing.
void PainterCanvas::Box(QPoint a, QPoint b, bool ellipse)
{
    const QRect box = ShapeMath::GdiBox(a, b);
    if (box.width() < 1 || box.height() < 1)
        return;
    const bool pen = ApplyPen();
    const bool brush = ApplyBrush();
    if (!pen && !brush)
        return;
    // QPainter covers one pixel more to the right and below than the GDI box.
    const QRect inner = box.adjusted(0, 0, -1, -1);
    if (ellipse)
        m_painter.drawEllipse(inner);
    else
        m_painter.drawRect(inner);
}

// The opaque cell spans the text's advance and the font's line height and is filled in the brush
// colour. The text is placed at top plus ascent because QPainter positions text by its baseline.
// Each figure applies its own pen again, so this text pen does not carry over to later figures.
void PainterCanvas::TextOut(QPoint topLeft, const QString& text, const ShapeFont& font,
                            TColor color, bool opaque)
{
    if (text.isEmpty())
        return;
    const QFont qfont = font.ToQFont();
    const QFontMetrics metrics(qfont);
    if (opaque)
        m_painter.fillRect(QRect(topLeft, QSize(metrics.horizontalAdvance(text), metrics.height())),
                           ShapeMath::ToQColor(m_brushColor));
    m_painter.setFont(qfont);
    m_painter.setPen(ShapeMath::ToQColor(color));
    m_painter.drawText(QPoint(topLeft.x(), topLeft.y() + metrics.ascent()), text);
}
