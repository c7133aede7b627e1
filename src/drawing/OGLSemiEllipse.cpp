/*
 * Implements a half-disc shape defined by the two ends of its diameter. The constructor calls
 * UpdateDerived, which works out the centre, the radius and the whole-degree arc angles from P1
 * and P2. UpdateZoomDerived does the same for the zoom-1 ends, and ApplyZoom restores those angles
 * at zoom 1. Painting, previews and the selected look all turn the angles into a polygon with
 * ArcPoints. Hit tests work from the centre, the radius and the side of the diameter a point is
 * on. WriteImage emits the fields in a fixed record order.
 */
#include "drawing/OGLSemiEllipse.h"

#include "drawing/ByteWriter.h"
#include "drawing/OGLLine.h"
#include "drawing/ShapeCanvas.h"
#include "drawing/ShapeMath.h"

#include <cmath>

namespace {

// Half the distance between the ends, so for (0,0) and (6,8) it gives 5. The subtraction is done
// in double, so large coordinates cannot overflow int.
double radiusOf(QPoint a, QPoint b)
{
    return std::hypot(double(b.x()) - a.x(), double(b.y()) - a.y()) * 0.5;
}

QPoint offsetPoint(QPoint p, QPoint d)
{
    return QPoint(ShapeMath::Add(p.x(), d.x()), ShapeMath::Add(p.y(), d.y()));
}

// The three previews: the diameter, then the arc when the ends differ.
void xorSemi(ShapeCanvas& canvas, const ShapeContext& panel, int x1, int y1, int x2, int y2,
             ShapeFillMode mode, TColor penColor, TColor fillColor, float width)
{
    // Sets the pen and brush for the preview mode at the panel's zoom and turns xor on, so drawing
    // the same preview a second time erases it. Xor is turned off again at the end.
    OGLShape::BeginXorPreview(canvas, panel, mode, penColor, fillColor, width);
    const bool fill = mode != fmOutline;
    const bool outline = mode != fmSolid;
    // The diameter is drawn in every mode, even when both ends coincide.
    canvas.MoveTo(QPoint(x1, y1));
    canvas.LineTo(QPoint(x2, y2));
    // With equal ends ArcAngles would leave start and end at 0, and ArcPoints would return a
    // single point, so the arc is skipped.
    if (x1 != x2 || y1 != y2) {
        int start = 0, end = 0;
        OGLSemiEllipse::ArcAngles(x1, y1, x2, y2, start, end);
        const QPolygon arc =
            OGLSemiEllipse::ArcPoints(ShapeMath::Midpoint(QPoint(x1, y1), QPoint(x2, y2)),
                                      radiusOf(QPoint(x1, y1), QPoint(x2, y2)), start, end);
        // Filled and solid modes paint the closed polygon, whose closing edge runs along the
        // diameter. Outline and filled modes also stroke the open arc.
        if (fill)
            canvas.Polygon(arc);
        if (outline)
            canvas.Polyline(arc);
    }
    canvas.SetXorMode(false);
}

} // namespace

// A solid half disc gets pen width 1 whatever width is passed, since solid mode clears the pen.
OGLSemiEllipse::OGLSemiEllipse(const ShapeContext& panel, QPoint p1, QPoint p2,
                               ShapeFillMode fillMode, TColor penColor, TColor fillColor,
                               float width)
    : OGLTwoPointShape(panel, p1, p2, penColor, fillMode == fmSolid ? 1.0f : width),
      FillMode(fillMode), FillColor(fillColor)
{
    // The freshly derived angles are copied into the zoom-1 angles, which ApplyZoom puts back at
    // zoom 1.
    UpdateDerived();
    ZoomStartAngle = StartAngle;
    ZoomEndAngle = EndAngle;
}

// q is the diameter's angle to the horizontal, truncated to 0..90 degrees. Every case spans
// exactly 180 degrees, starting at the angle of P1 and ending at the angle of P2 as seen from the
// centre. Example: (0,0) to (10,10) gives q = 45, start = -135 and end = 45, and the arc passes
// -45, the point (10,0). Slopes other than 45 degrees give angles only as close as the truncation
// allows.
void OGLSemiEllipse::ArcAngles(int x1, int y1, int x2, int y2, int& start, int& end)
{
    const double ax = std::abs(double(x2) - x1);
    const double ay = std::abs(double(y2) - y1);
    const int q = int(std::trunc(std::atan2(ay, ax) * 180 / M_PI));
    if (x1 < x2) {
        if (y1 < y2)
            start = q - 180, end = q;
        else if (y1 > y2)
            start = 180 - q, end = 360 - q;
        else
            start = -180, end = 0;
    } else if (x1 > x2) {
        if (y1 < y2)
            start = -q, end = 180 - q;
        else if (y1 > y2)
            start = q, end = q + 180;
        else
            start = 0, end = 180;
    } else if (y1 < y2) {
        start = -90, end = 90;
    } else if (y1 > y2) {
        start = 90, end = 270;
    }
}

// Each integer degree k from start to end inclusive gives the point at angle k, truncated to
// pixels. A positive sine moves the point down on screen. A 180-degree span from ArcAngles yields
// 181 points, and end below start yields an empty polygon.
QPolygon OGLSemiEllipse::ArcPoints(QPoint centre, double radius, int start, int end)
{
    QPolygon points;
    if (end < start)
        return points;
    points.reserve(end - start + 1);
    for (int k = start; k <= end; ++k) {
        const double a = k * M_PI / 180;
        points << QPoint(ShapeMath::Trunc(std::cos(a) * radius + centre.x()),
                         ShapeMath::Trunc(std::sin(a) * radius + centre.y()));
    }
    return points;
}

// Contains, IsNear, SnapPoint and the painters read Center, Radius and the angles rather than the
// ends, so all of them are refreshed together here.
void OGLSemiEllipse::UpdateDerived()
{
    Center = ShapeMath::Midpoint(P1, P2);
    Radius = radiusOf(P1, P2);
    ArcAngles(P1.x(), P1.y(), P2.x(), P2.y(), StartAngle, EndAngle);
}

// Only the zoom-1 angles are stored. WriteImage recomputes the zoom-1 centre and radius from
// ZoomP1 and ZoomP2 whenever it needs them.
void OGLSemiEllipse::UpdateZoomDerived()
{
    ArcAngles(ZoomP1.x(), ZoomP1.y(), ZoomP2.x(), ZoomP2.y(), ZoomStartAngle, ZoomEndAngle);
}

// Each preview entry ignores its mode argument and passes its own fixed mode to xorSemi.
void OGLSemiEllipse::XorSemiEllipse(ShapeCanvas& canvas, const ShapeContext& panel, int x1, int y1,
                                    int x2, int y2, ShapeFillMode, TColor penColor,
                                    TColor fillColor, float width)
{
    xorSemi(canvas, panel, x1, y1, x2, y2, fmOutline, penColor, fillColor, width);
}

void OGLSemiEllipse::XorFilledSemiEllipse(ShapeCanvas& canvas, const ShapeContext& panel, int x1,
                                          int y1, int x2, int y2, ShapeFillMode, TColor penColor,
                                          TColor fillColor, float width)
{
    xorSemi(canvas, panel, x1, y1, x2, y2, fmFilled, penColor, fillColor, width);
}

void OGLSemiEllipse::XorSolidSemiEllipse(ShapeCanvas& canvas, const ShapeContext& panel, int x1,
                                         int y1, int x2, int y2, ShapeFillMode, TColor penColor,
                                         TColor fillColor, float width)
{
    xorSemi(canvas, panel, x1, y1, x2, y2, fmSolid, penColor, fillColor, width);
}

void OGLSemiEllipse::Paint(ShapeCanvas& canvas, int width) const
{
    // An unknown fill mode makes SetFillStyle return false, and then nothing is painted.
    if (!SetFillStyle(canvas, FillMode, PenColor, FillColor, width))
        return;
    const QPolygon arc = ArcPoints(Center, Radius, StartAngle, EndAngle);
    if (FillMode != fmOutline)
        canvas.Polygon(arc);
    if (FillMode != fmSolid)
        canvas.Polyline(arc);
}

// Outline shows the arc dotted in the highlight colour. Filled paints the area with no pen and
// then dots the arc. Solid only paints the area.
void OGLSemiEllipse::DrawSelected(ShapeCanvas& canvas) const
{
    switch (FillMode) {
    case fmOutline:
        canvas.SetBrushSolid(false);
        canvas.SetPen(HighlightColor(PenColor), ScreenWidth(PenWidth));
        DottedArc(canvas, StartAngle, EndAngle, Radius, Radius, Center, PenWidth);
        break;
    case fmFilled:
        canvas.SetBrush(FillColor);
        canvas.SetPen(PenColor, ScreenWidth(PenWidth), ShapeCanvas::PenStyle::Clear);
        canvas.Polygon(ArcPoints(Center, Radius, StartAngle, EndAngle));
        canvas.SetPen(HighlightColor(PenColor), ScreenWidth(PenWidth));
        DottedArc(canvas, StartAngle, EndAngle, Radius, Radius, Center, PenWidth);
        break;
    case fmSolid:
        canvas.SetBrush(FillColor);
        canvas.SetPenStyle(ShapeCanvas::PenStyle::Clear);
        canvas.Polygon(ArcPoints(Center, Radius, StartAngle, EndAngle));
        break;
    default:
        break;
    }
    // In every mode the diameter is dashed, and both ends get handles coloured against the pen
    // (outline) or against the fill (other modes).
    DashedSegment(canvas, P1, P2, PenWidth);
    canvas.SetPenStyle(ShapeCanvas::PenStyle::Solid);
    canvas.SetPenColor(FillMode == fmOutline ? HighlightColor(PenColor)
                                             : ShapeMath::Complement(FillColor));
    const int h = PaintHalfSize(PenWidth);
    DrawHandle(canvas, P1.x(), P1.y(), h);
    DrawHandle(canvas, P2.x(), P2.y(), h);
}

// P1 is tested first, so P1 wins where the two handle squares overlap. GrabbedHandle tells a later
// DragHandle which end to move, and it is left unchanged when neither handle is hit.
TCursor OGLSemiEllipse::HitTestHandle(int x, int y)
{
    const int h = HitHalfSize(PenWidth);
    if (HandleHit(P1, x, y, h)) {
        GrabbedHandle = 1;
        return crSizeNESW;
    }
    if (HandleHit(P2, x, y, h)) {
        GrabbedHandle = 2;
        return crSizeNWSE;
    }
    return crNo;
}

TCursor OGLSemiEllipse::HitTestBody(int x, int y)
{
    // Over a handle the body returns crNo, leaving the cursor to HitTestHandle. This call also
    // sets GrabbedHandle.
    if (HitTestHandle(x, y) != crNo)
        return crNo;
    if (Contains(x, y))
        return crSizeAll;
    // A point close to the diameter segment also counts as the body.
    if (OGLLine::OnSegment(P1, P2, x, y, double(PenWidth) + 1, (double(PenWidth) + 2) / 2))
        return crSizeAll;
    return crNo;
}

// Tells whether a point is on the arc's side of the diameter's line, matching ArcAngles. For a
// left-to-right diameter that is on or above the line, for right-to-left on or below, for
// top-to-bottom on or right of it, for bottom-to-top on or left. yd is only evaluated when x1 !=
// x2, so it never divides by zero. Coinciding ends give false, so a degenerate shape contains
// nothing.
bool OGLSemiEllipse::OnArcSide(double x, double y) const
{
    const double x1 = P1.x(), y1 = P1.y(), x2 = P2.x(), y2 = P2.y();
    const auto yd = [&] { return (y2 - y1) * (x - x1) / (x2 - x1) + y1; };
    if (x1 < x2)
        return y1 == y2 ? y <= y1 : y <= yd();
    if (x1 > x2)
        return y1 == y2 ? y >= y1 : y >= yd();
    if (y1 < y2)
        return x >= x1;
    if (y1 > y2)
        return x <= x1;
    return false;
}

double OGLSemiEllipse::DistanceToCentre(double x, double y) const
{
    return std::hypot(x - Center.x(), y - Center.y());
}

bool OGLSemiEllipse::Contains(int x, int y)
{
    if (!OnArcSide(x, y))
        return false;
    const double d = DistanceToCentre(x, y);
    // Outline mode accepts a band of half-width PenWidth + 1 around the circle, and the other
    // modes accept the whole half disc. Example: with radius 50 and pen 2, outline mode accepts
    // distances 47 to 53, and the other modes accept 0 to 50.
    if (FillMode == fmOutline)
        return std::abs(d - Radius) <= double(PenWidth) + 1;
    return d <= Radius;
}

bool OGLSemiEllipse::IsNear(int x, int y)
{
    // This holds in every fill mode, so it can be true where Contains is false, for example just
    // outside a filled arc.
    return OnArcSide(x, y) && std::abs(DistanceToCentre(x, y) - Radius) <=
                                  double(PenWidth) + ShapeContext::SnapDistance / 2;
}

// Keeps x and moves y onto the circle: the upper half when y is above the centre, the lower half
// otherwise. Example: centre (0,0), radius 5 and point (3,-3) give s = 16 and the result (3,-4).
// Beyond the circle's horizontal reach s is negative, and the point is returned as it is.
QPoint OGLSemiEllipse::SnapPoint(int x, int y)
{
    if (!IsNear(x, y))
        return {x, y};
    const double s = Radius * Radius - std::pow(double(x) - Center.x(), 2);
    if (s < 0)
        return {x, y};
    if (y < Center.y())
        return {x, ShapeMath::Trunc(Center.y() - std::sqrt(s))};
    return {x, ShapeMath::Trunc(std::sqrt(s) + Center.y())};
}

void OGLSemiEllipse::DragHandle(int x0, int y0, int x1, int y1)
{
    // Moves only the end chosen by the last HitTestHandle, by the delta from (x0, y0) to (x1, y1).
    // PointsMoved(true) runs in every case, even when no end was grabbed.
    const QPoint d(ShapeMath::Add(x1, -x0), ShapeMath::Add(y1, -y0));
    if (GrabbedHandle == 1)
        P1 = offsetPoint(P1, d);
    else if (GrabbedHandle == 2)
        P2 = offsetPoint(P2, d);
    PointsMoved(true);
}

void OGLSemiEllipse::ApplyZoom(double z)
{
    OGLTwoPointShape::ApplyZoom(z);
    // At exactly zoom 1 the angles are set from the zoom-1 angles after the base class has handled
    // the ends.
    if (z == 1.0) {
        StartAngle = ZoomStartAngle;
        EndAngle = ZoomEndAngle;
    }
}

// A rect hits when it fully holds the pen square at either end. Outline shapes are then tested
// where the circle crosses the rect's edge lines. Other modes count a rect corner inside the half
// disc, or the diameter's line meeting an edge.
bool OGLSemiEllipse::IntersectsRect(int left, int top, int right, int bottom)
{
    const double h = double(PenWidth) * 0.5;
    const double x1 = P1.x(), y1 = P1.y(), x2 = P2.x(), y2 = P2.y();
    const auto squareIn = [&](double x, double y) {
        return left <= x - h && x + h <= right && top <= y - h && y + h <= bottom;
    };
    if (squareIn(x1, y1) || squareIn(x2, y2))
        return true;
    const double cx = Center.x(), cy = Center.y();
    const auto yd = [&](double x) { return (y2 - y1) * (x - x1) / (x2 - x1) + y1; };
    const auto xd = [&](double y) { return (x2 - x1) * (y - y1) / (y2 - y1) + x1; };
    const auto within = [](double v, double lo, double hi) { return lo <= v && v <= hi; };
    if (FillMode == fmOutline) {
        // Marks a missing crossing, used when an edge line misses the circle.
        constexpr double kMiss = 2147483647.0;
        // Crossings of the full circle with a horizontal (y) or vertical (x) edge line.
        const auto crossings = [&](double offset) -> std::pair<double, double> {
            // s is the squared half-chord: a line at distance offset from the centre meets the
            // circle at plus and minus sqrt(s) along itself. Example: radius 5 and offset 3 give
            // crossings at +4 and -4.
            const double s = Radius * Radius - offset * offset;
            if (s < 0)
                return {kMiss, kMiss};
            return {std::sqrt(s), -std::sqrt(s)};
        };
        const auto rowHit = [&](double edgeY, auto sideOk) {
            const auto [a, b] = crossings(edgeY - cy);
            for (const double s : {a, b}) {
                if (s == kMiss)
                    continue;
                const double x = cx + s;
                if (within(x, left, right) && sideOk(x, edgeY))
                    return true;
            }
            return false;
        };
        const auto columnHit = [&](double edgeX, auto sideOk) {
            const auto [a, b] = crossings(edgeX - cx);
            for (const double s : {a, b}) {
                if (s == kMiss)
                    continue;
                const double y = cy + s;
                if (within(y, top, bottom) && sideOk(edgeX, y))
                    return true;
            }
            return false;
        };
        const auto any = [](double, double) { return true; };
        // A horizontal diameter tests only the bottom edge (x1 < x2) or only the top edge (x2 <
        // x1) and keeps every crossing. A vertical one, further down, tests only the left or right
        // edge in the same way.
        if (x1 < x2 && y1 == y2)
            return rowHit(bottom, any);
        if (x2 < x1 && y1 == y2)
            return rowHit(top, any);
        // A slanted diameter tests all four edges and keeps a crossing only on the side of the
        // diameter's line that OnArcSide accepts.
        if (x1 != x2 && y1 != y2) {
            const auto rowSide = [&](double x, double edgeY) {
                return x1 < x2 ? edgeY <= yd(x) : yd(x) <= edgeY;
            };
            const auto columnSide = [&](double edgeX, double y) {
                return y1 < y2 ? xd(y) <= edgeX : edgeX <= xd(y);
            };
            return rowHit(top, rowSide) || rowHit(bottom, rowSide) || columnHit(left, columnSide) ||
                   columnHit(right, columnSide);
        }
        if (x1 == x2 && y1 < y2)
            return columnHit(left, any);
        if (x1 == x2 && y1 > y2)
            return columnHit(right, any);
        // Coinciding ends fall through to here and hit nothing beyond the end squares.
        return false;
    }
    if (Contains(left, top) || Contains(left, bottom) || Contains(right, top) ||
        Contains(right, bottom))
        return true;
    // yd and xd divide by the x and y deltas, so each pair of edges is only tried when its delta
    // is non-zero.
    if (x1 != x2) {
        for (const int edge : {left, right}) {
            if (within(yd(edge), top, bottom) && x1 - h <= edge && edge <= x2 + h)
                return true;
        }
    }
    if (y1 != y2) {
        for (const int edge : {top, bottom}) {
            if (within(xd(edge), left, right) && y1 - h <= edge && edge <= y2 + h)
                return true;
        }
    }
    return false;
}

void OGLSemiEllipse::WriteImage(ByteWriter& out) const
{
    // The fields follow the record's fixed order after the filled-shape head. The zoom-1 centre
    // and radius are derived here rather than stored. The runs of four zero bytes are part of that
    // layout.
    WriteFilledHead(out, FillMode, FillColor);
    out.point(Center);
    out.zeros(4);
    out.f64(Radius);
    out.i32(StartAngle);
    out.i32(EndAngle);
    out.i32(GrabbedHandle);
    out.point(ZoomP1);
    out.point(ZoomP2);
    out.point(ShapeMath::Midpoint(ZoomP1, ZoomP2));
    out.zeros(4);
    out.f64(radiusOf(ZoomP1, ZoomP2));
    out.i32(ZoomStartAngle);
    out.i32(ZoomEndAngle);
    out.f32(ZoomPenWidth);
    out.point(StartP1);
    out.point(StartP2);
    out.zeros(4);
}
