#pragma once

#include "drawing/OGLTwoPointShape.h"

#include <QPolygon>

// A half circle on its diameter from P1 to P2; the arc runs clockwise on screen from the
// first end to the second.
class OGLSemiEllipse : public OGLTwoPointShape
{
public:
    OGLSemiEllipse(const ShapeContext& panel, QPoint p1, QPoint p2, ShapeFillMode fillMode,
                   TColor penColor, TColor fillColor, float width);

    ShapeFillMode GetFillMode() const { return FillMode; }
    TColor GetFillColor() const { return FillColor; }
    QPoint GetCenter() const { return Center; }
    double GetRadius() const { return Radius; }
    int GetStartAngle() const { return StartAngle; }
    int GetEndAngle() const { return EndAngle; }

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

    void DrawSelected(ShapeCanvas& canvas) const override;
    TCursor HitTestBody(int x, int y) override;
    TCursor HitTestHandle(int x, int y) override;
    bool Contains(int x, int y) override;
    bool IntersectsRect(int left, int top, int right, int bottom) override;
    bool IsNear(int x, int y) override;
    QPoint SnapPoint(int x, int y) override;
    void DragHandle(int x0, int y0, int x1, int y1) override;
    void ApplyZoom(double z) override;

    ShapeKind Kind() const override { return ShapeKind::SemiEllipse; }
    void WriteImage(ByteWriter& out) const override;

    // The points of the arc from `start` to `end` degrees, one per degree.
    static QPolygon ArcPoints(QPoint centre, double radius, int start, int end);

protected:
    void Paint(ShapeCanvas& canvas, int width) const override;
    void UpdateDerived() override;
    void UpdateZoomDerived() override;

private:
    bool OnArcSide(double x, double y) const;
    double DistanceToCentre(double x, double y) const;

    ShapeFillMode FillMode;
    TColor FillColor;
    QPoint Center;
    double Radius = 0;
    int32_t StartAngle = 0;
    int32_t EndAngle = 0;
    int32_t ZoomStartAngle = 0;
    int32_t ZoomEndAngle = 0;
};
