/*
 * Keeps the pen for later figures; LineTo draws from the current position, then advances it.
 */
#include "drawing/ShapeCanvas.h"

void ShapeCanvas::SetPen(TColor color, int width, PenStyle style)
{
    m_penColor = color;
    m_penWidth = width;
    m_penStyle = style;
}

void ShapeCanvas::LineTo(QPoint p)
{
    Line(m_position, p);
    m_position = p;
}
