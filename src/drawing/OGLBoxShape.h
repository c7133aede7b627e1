#pragma once

#include "drawing/OGLShape.h"

#include <array>

// What the rectangle and the ellipse share: two corners of a box, fill and pen, and the
// eight handles of the box, clockwise from the first corner.
class OGLBoxShape : public OGLShape
{
public:
    QPoint GetP1() const { return P1; }
    QPoint GetP2() const { return P2; }
    ShapeFillMode GetFillMode() const { return FillMode; }
    TColor GetPenColor() const { return PenColor; }
    TColor GetFillColor() const { return FillColor; }
    float GetPenWidth() const { return PenWidth; }
    QPoint GetZoomP1() const { return ZoomP1; }
    QPoint GetZoomP2() const { return ZoomP2; }
    int GetGrabbedHandle() const { return GrabbedHandle; }
    QPoint GetHandle(int number) const { return Handles[size_t(number - 1)]; }

    void MoveBy(int x0, int y0, int x1, int y1) override;
    void MoveConstrained(int x0, int y0, int x1, int y1) override;
    TCursor HitTestBody(int x, int y) override;
    TCursor HitTestHandle(int x, int y) override;
    void DragHandle(int x0, int y0, int x1, int y1) override;
    void ApplyZoom(double z) override;
    void ShiftOrigin(int x0, int y0, int x1, int y1) override;

protected:
    OGLBoxShape(const ShapeContext& panel, QPoint p1, QPoint p2, ShapeFillMode fillMode,
                TColor penColor, TColor fillColor, float width);

    void UpdateHandles();
    // Values computed from the corners (the ellipse's centre and radii).
    virtual void UpdateDerived() {}
    void DrawHandles(ShapeCanvas& canvas) const;

    QPoint P1, P2;
    ShapeFillMode FillMode;
    TColor PenColor;
    TColor FillColor;
    float PenWidth;
    std::array<QPoint, 8> Handles;
    int32_t GrabbedHandle = 0;
    QPoint ZoomP1, ZoomP2;
    float ZoomPenWidth;
    QPoint StartP1, StartP2;

private:
    void FollowZoom();
};
