/*
 * Line segment shape: painting, xor preview, a dashed selected look with end handles, hit, snap
 * and rectangle tests, and the binary record. Hit and snap tests first copy P1 and P2 into WorkP1
 * and WorkP2 and work on the copies. HitTestHandle stores the grabbed end in GrabbedHandle;
 * DragHandle moves that working end and writes both back to P1 and P2 before PointsMoved.
 */
#include "drawing/OGLLine.h"

#include "drawing/ByteWriter.h"
#include "drawing/ShapeCanvas.h"
#include "drawing/ShapeMath.h"

#include <algorithm>
#include <cmath>

namespace {

// Which side of the line through a and b the point lies on (cross product).
double side(QPointF a, QPointF b, QPointF p)
{
    // Zero on the line, positive on one side and negative on the other; which sign is which
    // follows the direction from a to b.
    return (b.x() - a.x()) * (p.y() - a.y()) - (b.y() - a.y()) * (p.x() - a.x());
}

bool inRange(long long v, long long a, long long b)
{
    // The ends may come in either order; long long holds any int coordinate.
    return std::min(a, b) <= v && v <= std::max(a, b);
}

} // namespace

OGLLine::OGLLine(const ShapeContext& panel, QPoint p1, QPoint p2, TColor penColor, float width)
    : OGLTwoPointShape(panel, p1, p2, penColor, width)
{
}

void OGLLine::XorLine(ShapeCanvas& canvas, const ShapeContext& panel, int x1, int y1, int x2,
                      int y2, TColor penColor, float width)
{
    // The preview pen is the shape width scaled by the panel zoom and truncated: width 2.5 at zoom
    // 2 gives 5.
    canvas.SetPen(penColor, ShapeMath::Trunc(double(width) * panel.ShapeZoom));
    canvas.SetBrushSolid(false);
    canvas.SetXorMode(true);
    canvas.MoveTo(QPoint(x1, y1));
    canvas.LineTo(QPoint(x2, y2));
    canvas.SetXorMode(false);
}

void OGLLine::Paint(ShapeCanvas& canvas, int width) const
{
    canvas.SetPen(PenColor, width);
    canvas.SetBrushSolid(false);
    canvas.MoveTo(P1);
    canvas.LineTo(P2);
}

void OGLLine::DrawSelected(ShapeCanvas& canvas) const
{
    canvas.SetPen(HighlightColor(PenColor), ScreenWidth(PenWidth));
    canvas.SetBrushSolid(false);
    DashedSegment(canvas, P1, P2, PenWidth);
    const int h = PaintHalfSize(PenWidth);
    DrawHandle(canvas, P1.x(), P1.y(), h);
    DrawHandle(canvas, P2.x(), P2.y(), h);
}

TCursor OGLLine::HitTestBody(int x, int y)
{
    // A point on an end handle is no body hit, so handle drags come before moves.
    if (HitTestHandle(x, y) != crNo)
        return crNo;
    return Contains(x, y) ? crSizeAll : crNo;
}

TCursor OGLLine::HitTestHandle(int x, int y)
{
    const int h = HitHalfSize(PenWidth);
    if (HandleHit(WorkP1, x, y, h)) {
        GrabbedHandle = 1;
        // Each end has a fixed cursor, whatever the slope of the line.
        return crSizeNESW;
    }
    if (HandleHit(WorkP2, x, y, h)) {
        GrabbedHandle = 2;
        return crSizeNWSE;
    }
    return crNo;
}

bool OGLLine::OnSegment(QPoint a, QPoint b, int x, int y, double axisTolerance, double v)
{
    // Horizontal and vertical segments are a strip: at most axisTolerance across and between the
    // ends, inclusive, along.
    if (a.y() == b.y())
        return std::abs(double(y) - a.y()) <= axisTolerance && inRange(x, a.x(), b.x());
    if (a.x() == b.x())
        return std::abs(double(x) - a.x()) <= axisTolerance && inRange(y, a.y(), b.y());
    // A slanted segment becomes a parallelogram: both ends shifted by v on each axis along the
    // diagonal lying across the line, one pair each way.
    const bool falling = (b.x() > a.x()) == (b.y() > a.y());
    const QPointF o = falling ? QPointF(v, -v) : QPointF(v, v);
    const QPointF corners[4] = {QPointF(a) + o, QPointF(b) + o, QPointF(b) - o, QPointF(a) - o};
    const QPointF p(x, y);
    bool negative = false, positive = false;
    for (int i = 0; i < 4; ++i) {
        const double s = side(corners[i], corners[(i + 1) % 4], p);
        negative = negative || s < -1e-9;
        positive = positive || s > 1e-9;
    }
    // The point is inside, or on an edge, when the side values never take both signs; values
    // within 1e-9 count as on the edge. With a (0,0), b (10,10) and v 1, point (5,5) hits; (5,8)
    // gives 50, 14 and −10 and misses.
    return !(negative && positive);
}

bool OGLLine::Contains(int x, int y)
{
    WorkP1 = P1;
    WorkP2 = P2;
    // Pen width 2 gives an axis tolerance of 3 and a slanted half-width of 2.
    return OnSegment(WorkP1, WorkP2, x, y, double(PenWidth) + 1, (double(PenWidth) + 2) * 0.5);
}

bool OGLLine::IsNear(int x, int y)
{
    WorkP1 = P1;
    WorkP2 = P2;
    // The near test widens both tolerances by the snap distance.
    return OnSegment(WorkP1, WorkP2, x, y, ShapeContext::SnapDistance / 2 + double(PenWidth),
                     (ShapeContext::SnapDistance + double(PenWidth)) * 0.5);
}

QPoint OGLLine::SnapPoint(int x, int y)
{
    if (!IsNear(x, y))
        return {x, y};
    // Widened to long long so the differences below cannot overflow.
    const long long x1 = WorkP1.x(), y1 = WorkP1.y(), x2 = WorkP2.x(), y2 = WorkP2.y();
    if (y1 == y2)
        return inRange(x, x1, x2) ? QPoint(x, int(y1)) : QPoint(x, y);
    if (x1 == x2)
        return inRange(y, y1, y2) ? QPoint(int(x1), y) : QPoint(x, y);
    const auto above = [&] {
        return QPoint(x, ShapeMath::Trunc(double(y2 - y1) * (x - x1) / double(x2 - x1) + y1));
    };
    // Mostly horizontal lines snap the point vertically onto the line at its x, mostly vertical
    // ones horizontally at its y. From (0,0) to (10,4), x 5 snaps to (5,2).
    const long long ax = std::llabs(x1 - x2), ay = std::llabs(y1 - y2);
    if (ay < ax && inRange(x, x1, x2))
        return above();
    if (ax < ay && inRange(y, y1, y2))
        return QPoint(ShapeMath::Trunc(double(y - y1) * (x2 - x1) / double(y2 - y1) + x1), y);
    // Reached for 45° lines and when the preferred projection's range check failed: the vertical
    // projection is used if x lies between the ends, otherwise the point is kept.
    if (!inRange(x, x1, x2))
        return {x, y};
    return above();
}

void OGLLine::UpdateHandles()
{
    WorkP1 = P1;
    WorkP2 = P2;
}

void OGLLine::DragHandle(int x0, int y0, int x1, int y1)
{
    const QPoint d(ShapeMath::Add(x1, -x0), ShapeMath::Add(y1, -y0));
    const auto moved = [&d](QPoint p) {
        return QPoint(ShapeMath::Add(p.x(), d.x()), ShapeMath::Add(p.y(), d.y()));
    };
    if (GrabbedHandle == 1)
        WorkP1 = moved(WorkP1);
    else if (GrabbedHandle == 2)
        WorkP2 = moved(WorkP2);
    P1 = WorkP1;
    P2 = WorkP2;
    PointsMoved(true);
}

bool OGLLine::IntersectsRect(int left, int top, int right, int bottom)
{
    const double x1 = P1.x(), y1 = P1.y(), x2 = P2.x(), y2 = P2.y();
    const auto inside = [&](double x, double y) {
        return std::min(left, right) <= x && x <= std::max(left, right) &&
               std::min(top, bottom) <= y && y <= std::max(top, bottom);
    };
    // An end inside the rectangle is enough; otherwise the segment must cross one of its edges
    // between its ends.
    if (inside(x1, y1) || inside(x2, y2))
        return true;
    // Vertical segments skip the side-edge crossings, horizontal ones the top and bottom
    // crossings, so neither divides by zero.
    if (x2 != x1) {
        for (const int edge : {left, right}) {
            // The y where the line meets the vertical edge x = edge; it counts when it lies
            // between top and bottom and the edge lies between the ends' x.
            const double yc = (edge - x1) * (y2 - y1) / (x2 - x1) + y1;
            if (top <= yc && yc <= bottom && std::min(x1, x2) <= edge && edge <= std::max(x1, x2))
                return true;
        }
    }
    if (y2 != y1) {
        for (const int edge : {top, bottom}) {
            const double xc = (edge - y1) * (x2 - x1) / (y2 - y1) + x1;
            if (left <= xc && xc <= right && std::min(y1, y2) <= edge && edge <= std::max(y1, y2))
                return true;
        }
    }
    return false;
}

void OGLLine::WriteImage(ByteWriter& out) const
{
    // Record: head, both ends, pen colour and width, the working ends, the grabbed handle, the
    // start corners, the zoomed corners and the zoomed pen width.
    WriteHead(out);
    out.point(P1);
    out.point(P2);
    out.u32(PenColor);
    out.f32(PenWidth);
    out.point(WorkP1);
    out.point(WorkP2);
    out.i32(GrabbedHandle);
    out.point(StartP1);
    out.point(StartP2);
    out.point(ZoomP1);
    out.point(ZoomP2);
    out.f32(ZoomPenWidth);
}
