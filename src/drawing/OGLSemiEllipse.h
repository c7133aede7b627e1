#pragma once

#include "drawing/OGLShape.h"

#include <QPolygon>

// A half circle on its diameter from P1 to P2; the arc runs clockwise on screen from the
// first end to the second.
class OGLSemiEllipse : public OGLShape
{
public:
    OGLSemiEllipse(const ShapeContext& panel, QPoint p1, QPoint p2, ShapeFillMode fillMode,
                   TColor penColor, TColor fillColor, float width);

    QPoint GetP1() const { return P1; }
    QPoint GetP2() const { return P2; }
    ShapeFillMode GetFillMode() const { return FillMode; }
    TColor GetPenColor() const { return PenColor; }
    TColor GetFillColor() const { return FillColor; }
    float GetPenWidth() const { return PenWidth; }
    QPoint GetCenter() const { return Center; }
    double GetRadius() const { return Radius; }
    int GetStartAngle() const { return StartAngle; }
    int GetEndAngle() const { return EndAngle; }
    QPoint GetZoomP1() const { return ZoomP1; }
    QPoint GetZoomP2() const { return ZoomP2; }

    // The arc of the diameter from (x1, y1) to (x2, y2) in whole degrees; equal ends
    // leave the angles as they are.
    static void ArcAngles(int x1, int y1, int x2, int y2, int& start, int& end);

    static void XorSemiEllipse(ShapeCanvas& canvas, const ShapeContext& panel, int x1, int y1,
                               int x2, int y2, ShapeFillMode, TColor penColor, TColor fillColor,
                               float width);
    static void XorFilledSemiEllipse(ShapeCanvas& canvas, const ShapeContext& panel, int x1, int y1,
                                     int x2, int y2, ShapeFillMode, TColor penColor,
                                     TColor fillColor, float width);
    static void XorSolidSemiEllipse(ShapeCanvas& canvas, const ShapeContext& panel, int x1, int y1,
                                    int x2, int y2, ShapeFillMode, TColor penColor,
                                    TColor fillColor, float width);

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

    ShapeKind Kind() const override { return ShapeKind::SemiEllipse; }
    void WriteImage(ByteWriter& out) const override;

    // The points of the arc from `start` to `end` degrees, one per degree.
    static QPolygon ArcPoints(QPoint centre, double radius, int start, int end);

private:
    void Paint(ShapeCanvas& canvas, int width) const;
    void UpdateDerived();
    void FollowZoom();
    bool OnArcSide(double x, double y) const;
    double DistanceToCentre(double x, double y) const;

    QPoint P1, P2;
    ShapeFillMode FillMode;
    TColor PenColor;
    TColor FillColor;
    float PenWidth;
    QPoint Center;
    double Radius = 0;
    int32_t StartAngle = 0;
    int32_t EndAngle = 0;
    int32_t GrabbedHandle = 0;
    QPoint ZoomP1, ZoomP2;
    int32_t ZoomStartAngle = 0;
    int32_t ZoomEndAngle = 0;
    float ZoomPenWidth;
    QPoint StartP1, StartP2;
};
