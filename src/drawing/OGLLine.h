#pragma once

#include "drawing/OGLShape.h"

// A straight segment between two ends, with a handle at each end.
class OGLLine : public OGLShape
{
public:
    OGLLine(const ShapeContext& panel, QPoint p1, QPoint p2, TColor penColor, float width);

    QPoint GetP1() const { return P1; }
    QPoint GetP2() const { return P2; }
    TColor GetPenColor() const { return PenColor; }
    float GetPenWidth() const { return PenWidth; }
    QPoint GetZoomP1() const { return ZoomP1; }
    QPoint GetZoomP2() const { return ZoomP2; }
    int GetGrabbedHandle() const { return GrabbedHandle; }

    // The preview of a line being drawn; drawing it twice restores the pixels.
    static void XorLine(ShapeCanvas& canvas, const ShapeContext& panel, int x1, int y1, int x2,
                        int y2, TColor penColor, float width);

    void Draw(ShapeCanvas& canvas) const override;
    void DrawSelected(ShapeCanvas& canvas) const override;
    void DrawToBitmap(ShapeCanvas& canvas) const override;
    void DrawToCanvas(ShapeCanvas& canvas) const override;
    void MoveBy(int x0, int y0, int x1, int y1) override;
    void MoveConstrained(int x0, int y0, int x1, int y1) override;
    TCursor HitTestBody(int x, int y) override;
    TCursor HitTestHandle(int x, int y) override;
    bool Contains(int x, int y) override;
    bool IntersectsRect(int left, int top, int right, int bottom) override;
    bool IsNear(int x, int y) override;
    QPoint SnapPoint(int x, int y) override;
    void DragHandle(int x0, int y0, int x1, int y1) override;
    void ApplyZoom(double z) override;
    void ShiftOrigin(int x0, int y0, int x1, int y1) override;

    ShapeKind Kind() const override { return ShapeKind::Line; }
    void WriteImage(ByteWriter& out) const override;

    // The tests of a segment between a and b: within `axisTolerance` of an axis-parallel
    // one, or inside the parallelogram of half-width v around a slanted one.
    static bool OnSegment(QPoint a, QPoint b, int x, int y, double axisTolerance, double v);

private:
    void Paint(ShapeCanvas& canvas, int width) const;
    void FollowZoom();

    QPoint P1, P2;
    TColor PenColor;
    float PenWidth;
    QPoint WorkP1, WorkP2;
    int32_t GrabbedHandle = 0;
    QPoint StartP1, StartP2;
    QPoint ZoomP1, ZoomP2;
    float ZoomPenWidth;
};
