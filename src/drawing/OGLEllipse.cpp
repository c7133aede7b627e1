/*
 * Ellipse shape: centre and radii derived from the two corners, painting with a centre cross, a
 * selected look per fill mode, hit and snap tests from the ellipse equation, and the binary
 * record. UpdateDerived keeps Center, RadiusX and RadiusY in step with P1 and P2; every test here
 * reads those fields. The radii are signed, negative when P2 lies left of or above P1, and the
 * band test takes their absolute values.
 */
#include "drawing/OGLEllipse.h"

#include "drawing/ByteWriter.h"
#include "drawing/ShapeCanvas.h"
#include "drawing/ShapeMath.h"

#include <cmath>

namespace {

} // namespace

OGLEllipse::OGLEllipse(const ShapeContext& panel, QPoint p1, QPoint p2, ShapeFillMode fillMode,
                       TColor penColor, TColor fillColor, float width)
    : OGLBoxShape(panel, p1, p2, fillMode, penColor, fillColor, width)
{
    // The base constructor has set the corners and handles; the derived fields are filled from
    // them here.
    UpdateDerived();
}

void OGLEllipse::UpdateDerived()
{
    Center = ShapeMath::Midpoint(P1, P2);
    // P1 (10,20) and P2 (50,80) give radii 20 and 30; P1.x 50 with P2.x 10 gives RadiusX −20.
    RadiusX = (double(P2.x()) - P1.x()) * 0.5;
    RadiusY = (double(P2.y()) - P1.y()) * 0.5;
}

void OGLEllipse::XorEllipse(ShapeCanvas& canvas, const ShapeContext& panel, int x1, int y1, int x2,
                            int y2, ShapeFillMode, TColor penColor, TColor fillColor, float width)
{
    // The fill-mode argument is ignored; each of the three previews fixes its own mode.
    XorBox(canvas, panel, QPoint(x1, y1), QPoint(x2, y2), fmOutline, penColor, fillColor, width,
           &ShapeCanvas::Ellipse);
}

void OGLEllipse::XorFilledEllipse(ShapeCanvas& canvas, const ShapeContext& panel, int x1, int y1,
                                  int x2, int y2, ShapeFillMode, TColor penColor, TColor fillColor,
                                  float width)
{
    XorBox(canvas, panel, QPoint(x1, y1), QPoint(x2, y2), fmFilled, penColor, fillColor, width,
           &ShapeCanvas::Ellipse);
}

void OGLEllipse::XorSolidEllipse(ShapeCanvas& canvas, const ShapeContext& panel, int x1, int y1,
                                 int x2, int y2, ShapeFillMode, TColor penColor, TColor fillColor,
                                 float width)
{
    XorBox(canvas, panel, QPoint(x1, y1), QPoint(x2, y2), fmSolid, penColor, fillColor, width,
           &ShapeCanvas::Ellipse);
}

void OGLEllipse::CentreCross(ShapeCanvas& canvas) const
{
    // The cross has arms of 4 pixels each way in a solid one-pixel pen; its colour is chosen by
    // the caller.
    canvas.SetPenWidth(1);
    canvas.SetPenStyle(ShapeCanvas::PenStyle::Solid);
    const int cx = Center.x(), cy = Center.y();
    canvas.MoveTo(QPoint(ShapeMath::Add(cx, -4), cy));
    canvas.LineTo(QPoint(ShapeMath::Add(cx, 4), cy));
    canvas.MoveTo(QPoint(cx, ShapeMath::Add(cy, -4)));
    canvas.LineTo(QPoint(cx, ShapeMath::Add(cy, 4)));
}

void OGLEllipse::Paint(ShapeCanvas& canvas, int width) const
{
    // When SetFillStyle declines, nothing is drawn, not even the cross.
    if (!SetFillStyle(canvas, FillMode, PenColor, FillColor, width))
        return;
    canvas.Ellipse(P1, P2);
    // The cross takes the pen colour on outlines and the complement of the fill otherwise, so it
    // shows on the fill.
    canvas.SetPenColor(FillMode == fmOutline ? PenColor : ShapeMath::Complement(FillColor));
    CentreCross(canvas);
}

void OGLEllipse::DrawSelected(ShapeCanvas& canvas) const
{
    // Outlines get a dotted arc; filled ellipses a pen-less fill plus a dotted arc in the
    // complement; solid ones only the fill.
    switch (FillMode) {
    case fmOutline:
        canvas.SetBrushSolid(false);
        canvas.SetPen(PenColor, ScreenWidth(PenWidth));
        DottedArc(canvas, 0, 360, RadiusX, RadiusY, Center, PenWidth);
        break;
    case fmFilled:
        canvas.SetBrush(FillColor);
        canvas.SetPenStyle(ShapeCanvas::PenStyle::Clear);
        canvas.Ellipse(P1, P2);
        canvas.SetPen(ShapeMath::Complement(FillColor), ScreenWidth(PenWidth));
        DottedArc(canvas, 0, 360, RadiusX, RadiusY, Center, PenWidth);
        break;
    case fmSolid:
        canvas.SetBrush(FillColor);
        canvas.SetPenStyle(ShapeCanvas::PenStyle::Clear);
        canvas.Ellipse(P1, P2);
        canvas.SetPenColor(ShapeMath::Complement(FillColor));
        break;
    default:
        break;
    }
    // The cross is drawn only for fill modes that compare no greater than fmSolid.
    if (FillMode <= fmSolid)
        CentreCross(canvas);
    DrawHandles(canvas);
}

bool OGLEllipse::InBand(int x, int y, double t) const
{
    const double dx = double(x) - Center.x();
    const double dy = double(y) - Center.y();
    const double a = std::abs(RadiusX), b = std::abs(RadiusY);
    // Inside the ellipse grown by t and not strictly inside the one shrunk by t, written
    // multiplied out (b²dx² + a²dy² ≤ a²b²) so no radius is divided by. With a 20, b 10, t 3 and
    // dx 20, dy 0: 67600 ≤ 89401 and 19600 ≥ 14161, so the point is in the band.
    const double outerA = a + t, outerB = b + t;
    if (std::pow(outerB * dx, 2) + std::pow(outerA * dy, 2) > std::pow(outerA * outerB, 2))
        return false;
    const double innerA = a - t, innerB = b - t;
    return std::pow(innerB * dx, 2) + std::pow(innerA * dy, 2) >= std::pow(innerA * innerB, 2);
}

bool OGLEllipse::StrictlyInside(double x, double y) const
{
    const double dx = x - Center.x();
    const double dy = y - Center.y();
    // The strict test leaves points on the outline outside; with a zero radius the right side is 0
    // and nothing is inside.
    return std::pow(dx * RadiusY, 2) + std::pow(dy * RadiusX, 2) < std::pow(RadiusX * RadiusY, 2);
}

bool OGLEllipse::Contains(int x, int y)
{
    if (FillMode == fmOutline)
        return InBand(x, y, double(PenWidth) + 1);
    return StrictlyInside(x, y);
}

bool OGLEllipse::IsNear(int x, int y)
{
    return InBand(x, y, double(PenWidth) + ShapeContext::SnapDistance / 2);
}

QPoint OGLEllipse::SnapPoint(int x, int y)
{
    // A zero RadiusX is turned away before the division below.
    if (!IsNear(x, y) || RadiusX == 0)
        return {x, y};
    // From the ellipse equation, the outline lies RadiusY·√(1 − (dx/RadiusX)²) above and below the
    // centre at this x. Centre (0,0), radii 20 and 10, x 12: s 0.64, offset 8, so the point snaps
    // to y 8 below or −8 above.
    const double s = 1 - std::pow(double(x) - Center.x(), 2) / (RadiusX * RadiusX);
    // s is negative when x lies beyond the horizontal extent of the ellipse; the point is then
    // left where it is.
    if (s < 0)
        return {x, y};
    const double offset = std::sqrt(RadiusY * RadiusY * s);
    if (y < Center.y())
        return {x, ShapeMath::Trunc(Center.y() - offset)};
    return {x, ShapeMath::Trunc(offset + Center.y())};
}

bool OGLEllipse::IntersectsRect(int left, int top, int right, int bottom)
{
    const double h = double(PenWidth) / 2;
    const double x1 = P1.x(), y1 = P1.y(), x2 = P2.x(), y2 = P2.y();
    const double cx = Center.x(), cy = Center.y();
    const auto within = [](double v, double lo, double hi) { return lo <= v && v <= hi; };
    // The cases in order: the pen-grown box lies wholly in the rectangle; the bottom or top
    // extreme lies in it with the centre column between its sides; a side extreme with the centre
    // row between top and bottom; finally any rectangle corner strictly inside the ellipse.
    if (within(x1 - h, left, right) && top < y1 - h && y1 - h <= bottom &&
        within(x2 + h, left, right) && top < y2 + h && y2 + h <= bottom)
        return true;
    if (within(y2 + h, top, bottom) && within(cx, left, right))
        return true;
    if (within(y1 - h, top, bottom) && within(cx, left, right))
        return true;
    if ((within(x2 + h, left, right) || within(x1 - h, left, right)) && within(cy, top, bottom))
        return true;
    return StrictlyInside(left, top) || StrictlyInside(right, top) ||
           StrictlyInside(right, bottom) || StrictlyInside(left, bottom);
}

void OGLEllipse::WriteImage(ByteWriter& out) const
{
    WriteFilledHead(out, FillMode, FillColor);
    out.point(Center);
    out.zeros(4);
    out.f64(RadiusX);
    out.f64(RadiusY);
    for (const QPoint& handle : Handles)
        out.point(handle);
    out.i32(GrabbedHandle);
    out.point(ZoomP1);
    out.point(ZoomP2);
    out.point(ShapeMath::Midpoint(ZoomP1, ZoomP2));
    out.zeros(4);
    out.f64((double(ZoomP2.x()) - ZoomP1.x()) * 0.5);
    out.f64((double(ZoomP2.y()) - ZoomP1.y()) * 0.5);
    out.f32(ZoomPenWidth);
    out.point(StartP1);
    out.point(StartP2);
    out.zeros(4);
}
