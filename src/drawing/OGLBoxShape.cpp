/*
 * Behaviour shared by the box shapes: eight handles kept around the two corners, hit tests that
 * put handles before the body, and resizing by one handle. UpdateHandles rebuilds Handles from P1
 * and P2. HitTestHandle stores the hit handle in GrabbedHandle, and DragHandle then moves only the
 * edges of that handle, rewrites the corners and calls PointsMoved. Previews of boxes being drawn
 * go through XorBox.
 */
#include "drawing/OGLBoxShape.h"

#include "drawing/ShapeCanvas.h"
#include "drawing/ShapeMath.h"

#include <utility>

namespace {

// One cursor per handle, indexed like Handles: corner handles get diagonal cursors, edge midpoints
// straight ones.
constexpr TCursor kHandleCursors[8] = {crSizeNWSE, crSizeNS, crSizeNESW, crSizeWE,
                                       crSizeNWSE, crSizeNS, crSizeNESW, crSizeWE};

} // namespace

OGLBoxShape::OGLBoxShape(const ShapeContext& panel, QPoint p1, QPoint p2, ShapeFillMode fillMode,
                         TColor penColor, TColor fillColor, float width)
    : OGLTwoPointShape(panel, p1, p2, penColor, fillMode == fmSolid ? 1.0f : width),
      FillMode(fillMode), FillColor(fillColor)
{
    UpdateHandles();
}

void OGLBoxShape::XorBox(ShapeCanvas& canvas, const ShapeContext& panel, QPoint a, QPoint b,
                         ShapeFillMode mode, TColor penColor, TColor fillColor, float width,
                         void (ShapeCanvas::*figure)(QPoint, QPoint))
{
    BeginXorPreview(canvas, panel, mode, penColor, fillColor, width);
    (canvas.*figure)(a, b);
    // Xor mode is switched off again so later drawing on the same canvas paints normally.
    canvas.SetXorMode(false);
}

void OGLBoxShape::UpdateHandles()
{
    const int mx = ShapeMath::Mid(P1.x(), P2.x());
    const int my = ShapeMath::Mid(P1.y(), P2.y());
    // Clockwise from P1: P1, middle of P1's row, its other end, middle of P2's column, P2, middle
    // of P2's row, its other end, middle of P1's column. DragHandle reads the box back from
    // Handles[0] and Handles[4].
    Handles = {QPoint(P1.x(), P1.y()), QPoint(mx, P1.y()),     QPoint(P2.x(), P1.y()),
               QPoint(P2.x(), my),     QPoint(P2.x(), P2.y()), QPoint(mx, P2.y()),
               QPoint(P1.x(), P2.y()), QPoint(P1.x(), my)};
}

void OGLBoxShape::DrawHandles(ShapeCanvas& canvas) const
{
    // Outline boxes show handles in the highlight of the pen colour; filled ones in the complement
    // of the fill, so they stay visible on it.
    canvas.SetPenColor(FillMode == fmOutline ? HighlightColor(PenColor)
                                             : ShapeMath::Complement(FillColor));
    const int h = PaintHalfSize(PenWidth);
    for (const QPoint& handle : Handles)
        DrawHandle(canvas, handle.x(), handle.y(), h);
}

TCursor OGLBoxShape::HitTestBody(int x, int y)
{
    // A point on a handle is no body hit, so a handle drag wins over a move.
    if (HitTestHandle(x, y) != crNo)
        return crNo;
    return Contains(x, y) ? crSizeAll : crNo;
}

TCursor OGLBoxShape::HitTestHandle(int x, int y)
{
    const int h = HitHalfSize(PenWidth);
    for (int i = 0; i < 8; ++i) {
        if (HandleHit(Handles[size_t(i)], x, y, h)) {
            // GrabbedHandle is 1-based, matching the cases in DragHandle.
            GrabbedHandle = i + 1;
            return kHandleCursors[i];
        }
    }
    return crNo;
}

void OGLBoxShape::DragHandle(int x0, int y0, int x1, int y1)
{
    const int dx = ShapeMath::Add(x1, -x0);
    const int dy = ShapeMath::Add(y1, -y0);
    // The box comes from the handles, not from P1 and P2, so the drag starts from the handle state
    // last built.
    int left = Handles[0].x(), top = Handles[0].y();
    int right = Handles[4].x(), bottom = Handles[4].y();
    const auto move = [](int& v, int d) { v = ShapeMath::Add(v, d); };
    switch (GrabbedHandle) {
    case 1:
        move(left, dx), move(top, dy);
        break;
    case 2:
        move(top, dy);
        break;
    case 3:
        move(top, dy), move(right, dx);
        break;
    case 4:
        move(right, dx);
        break;
    case 5:
        move(right, dx), move(bottom, dy);
        break;
    case 6:
        move(bottom, dy);
        break;
    case 7:
        move(left, dx), move(bottom, dy);
        break;
    case 8:
        move(left, dx);
        break;
    default:
        break;
    }
    // Dragging an edge past the opposite one flips the box: left 10, right 50, handle 8 dragged by
    // +60 gives left 70, swapped to left 50 and right 70.
    if (left > right)
        std::swap(left, right);
    if (top > bottom)
        std::swap(top, bottom);
    P1 = QPoint(left, top);
    P2 = QPoint(right, bottom);
    // The corners are rewritten before PointsMoved, so what it derives sees the new box.
    PointsMoved(true);
}
