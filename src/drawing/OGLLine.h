#pragma once

#include "drawing/OGLTwoPointShape.h"

// A straight segment between two ends, with a handle at each end.
class OGLLine : public OGLTwoPointShape
{
public:
    OGLLine(const ShapeContext& panel, QPoint p1, QPoint p2, TColor penColor, float width);

    // The preview of a line being drawn; drawing it twice restores the pixels.
    static void XorLine(ShapeCanvas& canvas, const ShapeContext& panel, int x1, int y1, int x2,
                        int y2, TColor penColor, float width);

    void DrawSelected(ShapeCanvas& canvas) const override;
    TCursor HitTestBody(int x, int y) override;
    TCursor HitTestHandle(int x, int y) override;
    bool Contains(int x, int y) override;
    bool IntersectsRect(int left, int top, int right, int bottom) override;
    bool IsNear(int x, int y) override;
    QPoint SnapPoint(int x, int y) override;
    void DragHandle(int x0, int y0, int x1, int y1) override;

    ShapeKind Kind() const override { return ShapeKind::Line; }
    void WriteImage(ByteWriter& out) const override;

    // The tests of a segment between a and b: within `axisTolerance` of an axis-parallel
    // one, or inside the parallelogram of half-width v around a slanted one.
    static bool OnSegment(QPoint a, QPoint b, int x, int y, double axisTolerance, double v);

protected:
    void Paint(ShapeCanvas& canvas, int width) const override;
    // The handles are tested on the working copy: it follows every change of the ends.
    void UpdateHandles() override;

private:
    QPoint WorkP1, WorkP2;
};
