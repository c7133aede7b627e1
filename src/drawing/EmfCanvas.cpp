/*
 * Turns shape drawing calls into enhanced-metafile records. Pen and brush state set on the base
 * canvas is only handed to the writer when a figure is drawn. Each figure first applies the pen,
 * and filled figures also the brush, then writes its one record. Texts set font and colour anew on
 * every call.
 */
#include "drawing/EmfCanvas.h"

#include "drawing/ShapeFont.h"
#include "drawing/ShapeMath.h"
#include "platform/picture/EmfWriter.h"

#include <QRect>

#include <algorithm>

EmfCanvas::EmfCanvas(EmfWriter& writer) : m_writer(writer) {}

void EmfCanvas::ApplyPen()
{
    const Qt::PenStyle style = m_penStyle == PenStyle::Clear ? Qt::NoPen
                               : m_penStyle == PenStyle::Dot ? Qt::DotLine
                                                             : Qt::SolidLine;
    // Widths below 1 are raised to 1, so a zero-width shape still gets a one-unit geometric pen.
    m_writer.setGeometricPen(ShapeMath::ToQColor(m_penColor), std::max(1, m_penWidth), style);
}

void EmfCanvas::ApplyBrush()
{
    // A hollow brush is passed as a default, invalid QColor in place of the fill colour.
    m_writer.setBrush(m_brushSolid ? ShapeMath::ToQColor(m_brushColor) : QColor());
}

void EmfCanvas::Line(QPoint from, QPoint to)
{
    ApplyPen();
    m_writer.drawLine(from, to);
}

void EmfCanvas::Polyline(const QPolygon& points)
{
    ApplyPen();
    m_writer.drawPolyline(points);
}

void EmfCanvas::Polygon(const QPolygon& points)
{
    ApplyPen();
    ApplyBrush();
    m_writer.drawPolygon(points);
}

void EmfCanvas::Rectangle(QPoint a, QPoint b)
{
    ApplyPen();
    ApplyBrush();
    // Rectangle and Ellipse both turn their two corners into a box through GdiBox before writing.
    m_writer.drawRect(ShapeMath::GdiBox(a, b));
}

void EmfCanvas::Ellipse(QPoint a, QPoint b)
{
    ApplyPen();
    ApplyBrush();
    m_writer.drawEllipse(ShapeMath::GdiBox(a, b));
}

void EmfCanvas::TextOut(QPoint topLeft, const QString& text, const ShapeFont& font, TColor color,
                        bool opaque)
{
    // Exports paint the normal look only, whose texts are transparent.
    Q_UNUSED(opaque);
    // Each style bit of the shape font becomes its own flag on the metafile font.
    m_writer.setFont(font.Name, font.PixelSize(), font.Style & fsBold, font.Style & fsItalic,
                     font.Style & fsUnderline, font.Style & fsStrikeOut);
    m_writer.setTextColor(ShapeMath::ToQColor(color));
    m_writer.drawText(topLeft, text);
}
