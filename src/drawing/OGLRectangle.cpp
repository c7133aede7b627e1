/*
 * Rectangle shape: corners ordered once when built, painting, xor previews, a selected look with
 * dashed edges, edge-based hit and snap tests for outlines, box tests for filled ones, and the
 * binary record. Most tests take P1 as the top-left and P2 as the bottom-right corner, as the
 * constructor arranges.
 */
#include "drawing/OGLRectangle.h"

#include "drawing/ByteWriter.h"
#include "drawing/ShapeCanvas.h"
#include "drawing/ShapeMath.h"

#include <cmath>
#include <utility>

namespace {

// The corners ordered so that P1 is the top left and P2 the bottom right.
std::pair<QPoint, QPoint> ordered(QPoint a, QPoint b)
{
    // a (50,10) and b (20,40) give (20,10) and (50,40); equal x values take the second branch.
    if (a.x() < b.x()) {
        if (a.y() > b.y())
            return {QPoint(a.x(), b.y()), QPoint(b.x(), a.y())};
        return {a, b};
    }
    if (a.y() > b.y())
        return {b, a};
    return {QPoint(b.x(), a.y()), QPoint(a.x(), b.y())};
}

} // namespace

OGLRectangle::OGLRectangle(const ShapeContext& panel, QPoint p1, QPoint p2, ShapeFillMode fillMode,
                           TColor penColor, TColor fillColor, float width)
    : OGLBoxShape(panel, ordered(p1, p2).first, ordered(p1, p2).second, fillMode, penColor,
                  fillColor, width)
{
}

void OGLRectangle::XorRectangle(ShapeCanvas& canvas, const ShapeContext& panel, int x1, int y1,
                                int x2, int y2, ShapeFillMode, TColor penColor, TColor fillColor,
                                float width)
{
    // The fill-mode argument is ignored; each of the three previews fixes its own mode.
    XorBox(canvas, panel, QPoint(x1, y1), QPoint(x2, y2), fmOutline, penColor, fillColor, width,
           &ShapeCanvas::Rectangle);
}

void OGLRectangle::XorFilledRectangle(ShapeCanvas& canvas, const ShapeContext& panel, int x1,
                                      int y1, int x2, int y2, ShapeFillMode, TColor penColor,
                                      TColor fillColor, float width)
{
    XorBox(canvas, panel, QPoint(x1, y1), QPoint(x2, y2), fmFilled, penColor, fillColor, width,
           &ShapeCanvas::Rectangle);
}

void OGLRectangle::XorSolidRectangle(ShapeCanvas& canvas, const ShapeContext& panel, int x1, int y1,
                                     int x2, int y2, ShapeFillMode, TColor penColor,
                                     TColor fillColor, float width)
{
    XorBox(canvas, panel, QPoint(x1, y1), QPoint(x2, y2), fmSolid, penColor, fillColor, width,
           &ShapeCanvas::Rectangle);
}

void OGLRectangle::Paint(ShapeCanvas& canvas, int width) const
{
    // When SetFillStyle declines, nothing is drawn.
    if (SetFillStyle(canvas, FillMode, PenColor, FillColor, width))
        canvas.Rectangle(P1, P2);
}

void OGLRectangle::DrawSelected(ShapeCanvas& canvas) const
{
    // The four edges are dashed one by one in the highlight of the pen colour.
    const auto dashedEdges = [&] {
        canvas.SetPen(HighlightColor(PenColor), ScreenWidth(PenWidth));
        DashedSegment(canvas, P1, QPoint(P2.x(), P1.y()), PenWidth);
        DashedSegment(canvas, QPoint(P1.x(), P2.y()), P2, PenWidth);
        DashedSegment(canvas, P1, QPoint(P1.x(), P2.y()), PenWidth);
        DashedSegment(canvas, QPoint(P2.x(), P1.y()), P2, PenWidth);
    };
    // Outlines show only dashed edges; filled boxes a pen-less fill plus the dashes; solid ones
    // only the fill. Other modes get just the handles.
    if (FillMode == fmOutline) {
        canvas.SetBrushSolid(false);
        dashedEdges();
    } else if (FillMode == fmFilled || FillMode == fmSolid) {
        canvas.SetBrush(FillColor);
        canvas.SetPenStyle(ShapeCanvas::PenStyle::Clear);
        canvas.Rectangle(P1, P2);
        if (FillMode == fmFilled)
            dashedEdges();
    }
    DrawHandles(canvas);
}

bool OGLRectangle::Contains(int x, int y)
{
    const double w = PenWidth;
    const double x1 = P1.x(), y1 = P1.y(), x2 = P2.x(), y2 = P2.y();
    if (FillMode == fmOutline) {
        // Outlines are hit near an edge only: within width + 1 of the top or bottom edge with x
        // between the sides, or the like for the side edges. Box (0,0)–(100,50) with width 2:
        // (40,3) hits the top edge, (40,25) misses.
        const bool alongX =
            (std::abs(y - y1) <= w + 1 || std::abs(y - y2) <= w + 1) && x1 <= x && x <= x2;
        const bool alongY =
            (std::abs(x - x1) <= w + 1 || std::abs(x - x2) <= w + 1) && y1 <= y && y <= y2;
        return alongX || alongY;
    }
    // Filled and solid boxes are hit anywhere in the box grown by half the pen width.
    return std::min(x1, x2) - w / 2 <= x && x <= std::max(x1, x2) + w / 2 &&
           std::min(y1, y2) - w / 2 <= y && y <= std::max(y1, y2) + w / 2;
}

bool OGLRectangle::IsNear(int x, int y)
{
    const double t = double(PenWidth) + ShapeContext::SnapDistance / 2;
    const double x1 = P1.x(), y1 = P1.y(), x2 = P2.x(), y2 = P2.y();
    // The near test looks only at the edges, whatever the fill mode, with tolerance width + half
    // the snap distance.
    return ((std::abs(y - y1) <= t || std::abs(y - y2) <= t) && x1 <= x && x <= x2) ||
           ((std::abs(x - x1) <= t || std::abs(x - x2) <= t) && y1 <= y && y <= y2);
}

QPoint OGLRectangle::SnapPoint(int x, int y)
{
    if (!IsNear(x, y))
        return {x, y};
    const double t = double(PenWidth) + ShapeContext::SnapDistance / 2;
    const double x1 = P1.x(), y1 = P1.y(), x2 = P2.x(), y2 = P2.y();
    const bool withinX = x1 <= x && x <= x2;
    const bool withinY = y1 <= y && y <= y2;
    // Edges are tried top, bottom, left, right, so near a corner the top or bottom edge wins:
    // (2,1) near corner (0,0) snaps to (2,0).
    if (std::abs(y - y1) <= t && withinX)
        return {x, P1.y()};
    if (std::abs(y - y2) <= t && withinX)
        return {x, P2.y()};
    if (std::abs(x - x1) <= t && withinY)
        return {P1.x(), y};
    if (std::abs(x - x2) <= t && withinY)
        return {P2.x(), y};
    return {x, y};
}

bool OGLRectangle::IntersectsRect(int left, int top, int right, int bottom)
{
    const double h = double(PenWidth) / 2;
    const double gl = std::min(P1.x(), P2.x()) - h, gr = std::max(P1.x(), P2.x()) + h;
    const double gt = std::min(P1.y(), P2.y()) - h, gb = std::max(P1.y(), P2.y()) + h;
    // Overlap of the pen-grown box with the rectangle, touching included; it takes left ≤ right
    // and top ≤ bottom.
    return gl <= right && left <= gr && gt <= bottom && top <= gb;
}

void OGLRectangle::WriteImage(ByteWriter& out) const
{
    // Record: filled head, the eight handles, the grabbed handle, the zoomed corners, the zoomed
    // pen width and the start corners; unlike the ellipse it has no derived geometry and no zero
    // padding.
    WriteFilledHead(out, FillMode, FillColor);
    for (const QPoint& handle : Handles)
        out.point(handle);
    out.i32(GrabbedHandle);
    out.point(ZoomP1);
    out.point(ZoomP2);
    out.f32(ZoomPenWidth);
    out.point(StartP1);
    out.point(StartP2);
}
