/*
 * Declares the rectangle shape, built on OGLBoxShape from two corner points, a fill mode, pen and
 * fill colours and a pen width. Three static xor previews draw a rectangle still being dragged,
 * one for each fill mode. The overrides give the selected look, the hit, snap and rect tests,
 * painting at a given pen width, and the record image tagged ShapeKind::Rectangle.
 */
#pragma once

#include "drawing/OGLBoxShape.h"

// An axis-parallel rectangle; its corners are kept ordered (P1 top left, P2 bottom right).
class OGLRectangle : public OGLBoxShape
{
public:
    OGLRectangle(const ShapeContext& panel, QPoint p1, QPoint p2, ShapeFillMode fillMode,
                 TColor penColor, TColor fillColor, float width);

    // Previews of a rectangle being drawn, one per fill mode.
    static void XorRectangle(ShapeCanvas& canvas, const ShapeContext& panel, int x1, int y1, int x2,
                             int y2, ShapeFillMode, TColor penColor, TColor fillColor, float width);
    static void XorFilledRectangle(ShapeCanvas& canvas, const ShapeContext& panel, int x1, int y1,
                                   int x2, int y2, ShapeFillMode, TColor penColor, TColor fillColor,
                                   float width);
    static void XorSolidRectangle(ShapeCanvas& canvas, const ShapeContext& panel, int x1, int y1,
                                  int x2, int y2, ShapeFillMode, TColor penColor, TColor fillColor,
                                  float width);

    void DrawSelected(ShapeCanvas& canvas) const override;
    bool Contains(int x, int y) override;
    bool IntersectsRect(int left, int top, int right, int bottom) override;
    bool IsNear(int x, int y) override;
    QPoint SnapPoint(int x, int y) override;

    ShapeKind Kind() const override { return ShapeKind::Rectangle; }
    void WriteImage(ByteWriter& out) const override;

protected:
    void Paint(ShapeCanvas& canvas, int width) const override;
};
