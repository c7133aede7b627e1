#pragma once

#include "drawing/ShapeCanvas.h"

class EmfWriter;

// Shapes written into an enhanced metafile: geometric pens of the shape's width, texts
// as wide-character text records on a transparent background.
class EmfCanvas : public ShapeCanvas
{
public:
    explicit EmfCanvas(EmfWriter& writer);

    void Polyline(const QPolygon& points) override;
    void Polygon(const QPolygon& points) override;
    void Rectangle(QPoint a, QPoint b) override;
    void Ellipse(QPoint a, QPoint b) override;
    void TextOut(QPoint topLeft, const QString& text, const ShapeFont& font, TColor color,
                 bool opaque) override;

protected:
    void Line(QPoint from, QPoint to) override;

private:
    void ApplyPen();
    void ApplyBrush();

    EmfWriter& m_writer;
};
