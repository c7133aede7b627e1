#pragma once

#include "drawing/OGLShape.h"

// A shape defined by two points with a pen: the line, the box shapes and the semicircle.
// It keeps the current points, their zoom-1 copies and the drag start, and moves, zooms
// and shifts them alike for all of these.
class OGLTwoPointShape : public OGLShape
{
public:
    QPoint GetP1() const { return P1; }
    QPoint GetP2() const { return P2; }
    TColor GetPenColor() const { return PenColor; }
    float GetPenWidth() const { return PenWidth; }
    QPoint GetZoomP1() const { return ZoomP1; }
    QPoint GetZoomP2() const { return ZoomP2; }
    float GetZoomPenWidth() const { return ZoomPenWidth; }
    void SetPenColor(TColor color) { PenColor = color; }
    // The width holds at every zoom.
    void SetPenWidth(float width);
    int GetGrabbedHandle() const { return GrabbedHandle; }

    void Draw(ShapeCanvas& canvas) const override;
    void DrawToBitmap(ShapeCanvas& canvas) const override;
    void DrawToCanvas(ShapeCanvas& canvas) const override;
    void MoveBy(int x0, int y0, int x1, int y1) override;
    void MoveConstrained(int x0, int y0, int x1, int y1) override;
    void ApplyZoom(double z) override;
    void ShiftOrigin(int x0, int y0, int x1, int y1) override;

protected:
    OGLTwoPointShape(const ShapeContext& panel, QPoint p1, QPoint p2, TColor penColor, float width);

    // Values computed from the current points, after every change of them.
    virtual void UpdateDerived() {}
    // Values computed from the zoom-1 points, after every change of them.
    virtual void UpdateZoomDerived() {}
    // After every change of the current points.
    virtual void UpdateHandles() {}
    // The points were set by a move or a handle drag: the zoom-1 points follow.
    void PointsMoved(bool rebase);
    // The head of a filled shape's record image: the common head, the points, the fill and the
    // pen.
    void WriteFilledHead(ByteWriter& out, ShapeFillMode fillMode, TColor fillColor) const;
    // The normal look with an outline `width` pixels wide.
    virtual void Paint(ShapeCanvas& canvas, int width) const = 0;

    QPoint P1, P2;
    TColor PenColor;
    float PenWidth;
    int32_t GrabbedHandle = 0;
    QPoint StartP1, StartP2;
    QPoint ZoomP1, ZoomP2;
    float ZoomPenWidth;
};
