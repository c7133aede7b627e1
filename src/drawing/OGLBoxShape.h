#pragma once

#include "drawing/OGLTwoPointShape.h"

#include <array>

// What the rectangle and the ellipse share: two corners of a box, fill and pen, and the
// eight handles of the box, clockwise from the first corner.
class OGLBoxShape : public OGLTwoPointShape
{
public:
    ShapeFillMode GetFillMode() const { return FillMode; }
    TColor GetFillColor() const { return FillColor; }
    QPoint GetHandle(int number) const { return Handles[size_t(number - 1)]; }

    TCursor HitTestBody(int x, int y) override;
    TCursor HitTestHandle(int x, int y) override;
    void DragHandle(int x0, int y0, int x1, int y1) override;

protected:
    OGLBoxShape(const ShapeContext& panel, QPoint p1, QPoint p2, ShapeFillMode fillMode,
                TColor penColor, TColor fillColor, float width);

    // The preview of a box shape being drawn: `figure` of the two corners in xor mode.
    static void XorBox(ShapeCanvas& canvas, const ShapeContext& panel, QPoint a, QPoint b,
                       ShapeFillMode mode, TColor penColor, TColor fillColor, float width,
                       void (ShapeCanvas::*figure)(QPoint, QPoint));

    void UpdateHandles() override;
    void DrawHandles(ShapeCanvas& canvas) const;

    ShapeFillMode FillMode;
    TColor FillColor;
    std::array<QPoint, 8> Handles;
};
