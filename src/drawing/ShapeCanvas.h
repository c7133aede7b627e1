#pragma once

#include "drawing/ShapeTypes.h"

#include <QPoint>
#include <QPolygon>
#include <QString>

struct ShapeFont;

// The drawing surface the shapes paint on, with the state rules of a Windows device
// context: pen and brush are set, then figures use them. Boxes are given by two corners
// in any order and cover the pixels from the smaller corner up to, not including, the
// larger one.
class ShapeCanvas
{
public:
    enum class PenStyle { Solid, Clear, Dot };

    virtual ~ShapeCanvas() = default;

    void SetPen(TColor color, int width, PenStyle style = PenStyle::Solid);
    void SetPenColor(TColor color) { m_penColor = color; }
    void SetPenWidth(int width) { m_penWidth = width; }
    void SetPenStyle(PenStyle style) { m_penStyle = style; }
    void SetBrush(TColor color) { m_brushColor = color, m_brushSolid = true; }
    void SetBrushColor(TColor color) { m_brushColor = color; }
    void SetBrushSolid(bool solid) { m_brushSolid = solid; }
    // Previews draw so that drawing twice restores the pixels (screen only).
    virtual void SetXorMode(bool) {}

    void MoveTo(QPoint p) { m_position = p; }
    void LineTo(QPoint p);
    virtual void Polyline(const QPolygon& points) = 0;
    virtual void Polygon(const QPolygon& points) = 0;
    virtual void Rectangle(QPoint a, QPoint b) = 0;
    virtual void Ellipse(QPoint a, QPoint b) = 0;
    // One line of text with its top left at `topLeft`; an opaque text fills its cell with
    // the brush colour first.
    virtual void TextOut(QPoint topLeft, const QString& text, const ShapeFont& font, TColor color,
                         bool opaque) = 0;

protected:
    virtual void Line(QPoint from, QPoint to) = 0;

    TColor m_penColor = 0;
    int m_penWidth = 1;
    PenStyle m_penStyle = PenStyle::Solid;
    TColor m_brushColor = 0xFFFFFF;
    bool m_brushSolid = true;
    QPoint m_position;
};
