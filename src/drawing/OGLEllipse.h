/*
 * Declares the ellipse shape on the box shape: centre and radii cached in fields, three xor
 * previews for outline, filled and solid drawing, and overrides for painting, the selected look,
 * hit, snap and rectangle tests and the file record.
 */
#pragma once

#include "drawing/OGLBoxShape.h"

// An axis-parallel ellipse in the box of two corners, kept in the order given; its
// centre is always marked with a small cross.
class OGLEllipse : public OGLBoxShape
{
public:
    OGLEllipse(const ShapeContext& panel, QPoint p1, QPoint p2, ShapeFillMode fillMode,
               TColor penColor, TColor fillColor, float width);

    QPoint GetCenter() const { return Center; }
    double GetRadiusX() const { return RadiusX; }
    double GetRadiusY() const { return RadiusY; }

    // The three previews share one parameter list; their mode argument is unnamed and unused, the
    // mode coming from which one is called.
    static void XorEllipse(ShapeCanvas& canvas, const ShapeContext& panel, int x1, int y1, int x2,
                           int y2, ShapeFillMode, TColor penColor, TColor fillColor, float width);
    static void XorFilledEllipse(ShapeCanvas& canvas, const ShapeContext& panel, int x1, int y1,
                                 int x2, int y2, ShapeFillMode, TColor penColor, TColor fillColor,
                                 float width);
    static void XorSolidEllipse(ShapeCanvas& canvas, const ShapeContext& panel, int x1, int y1,
                                int x2, int y2, ShapeFillMode, TColor penColor, TColor fillColor,
                                float width);

    void DrawSelected(ShapeCanvas& canvas) const override;
    bool Contains(int x, int y) override;
    bool IntersectsRect(int left, int top, int right, int bottom) override;
    bool IsNear(int x, int y) override;
    QPoint SnapPoint(int x, int y) override;

    ShapeKind Kind() const override { return ShapeKind::Ellipse; }
    void WriteImage(ByteWriter& out) const override;

protected:
    // Recomputes Center and the radii from P1 and P2; the tests read these fields and go stale if
    // it is not run after the corners change.
    void UpdateDerived() override;
    void Paint(ShapeCanvas& canvas, int width) const override;

private:
    void CentreCross(ShapeCanvas& canvas) const;
    // Inside or on the band of half-width t around the outline.
    bool InBand(int x, int y, double t) const;
    // True only strictly inside the outline; points on it, and every point when a radius is zero,
    // fail.
    bool StrictlyInside(double x, double y) const;

    QPoint Center;
    // Half of P2.x − P1.x, kept signed: negative when P2 lies left of P1.
    double RadiusX = 0;
    double RadiusY = 0;
};
