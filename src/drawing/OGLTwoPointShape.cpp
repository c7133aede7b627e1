/*
 * Moves, zooms and writes shapes made of two points. Every change of P1 and P2 is followed by
 * UpdateDerived, then the zoom-1 copies with UpdateZoomDerived, then UpdateHandles. StartP1 and
 * StartP2 anchor a constrained drag, which recomputes from them at each step. Moves and zooms
 * reset them, and a crop shifts them.
 */
#include "drawing/OGLTwoPointShape.h"

#include "drawing/ByteWriter.h"
#include "drawing/ShapeMath.h"

namespace {

// A saturating offset: a coordinate near the int limit stops at the limit instead of wrapping.
QPoint shifted(QPoint p, int dx, int dy)
{
    return QPoint(ShapeMath::Add(p.x(), dx), ShapeMath::Add(p.y(), dy));
}

} // namespace

OGLTwoPointShape::OGLTwoPointShape(const ShapeContext& panel, QPoint p1, QPoint p2, TColor penColor,
                                   float width)
    : OGLShape(panel), P1(p1), P2(p2), PenColor(penColor), PenWidth(width), StartP1(p1),
      StartP2(p2), ZoomP1(p1), ZoomP2(p2), ZoomPenWidth(width)
{
}

// After WriteHead come both points, then one fill-mode byte padded by three zero bytes, then the
// pen and fill colours as 32-bit values, then the pen width as a float.
void OGLTwoPointShape::WriteFilledHead(ByteWriter& out, ShapeFillMode fillMode,
                                       TColor fillColor) const
{
    WriteHead(out);
    out.point(P1);
    out.point(P2);
    out.u8(fillMode);
    out.zeros(3);
    out.u32(PenColor);
    out.u32(fillColor);
    out.f32(PenWidth);
}

void OGLTwoPointShape::Draw(ShapeCanvas& canvas) const
{
    Paint(canvas, ScreenWidth(PenWidth));
}

void OGLTwoPointShape::DrawToBitmap(ShapeCanvas& canvas) const
{
    Paint(canvas, ShapeMath::Trunc(PenWidth));
}

void OGLTwoPointShape::DrawToCanvas(ShapeCanvas& canvas) const
{
    Paint(canvas, ShapeMath::Trunc(PenWidth));
}

// Passing false keeps the drag start fixed while a constrained drag is in progress.
void OGLTwoPointShape::PointsMoved(bool rebase)
{
    UpdateDerived();
    ZoomP1 = Unzoom(P1, ZoomP1);
    ZoomP2 = Unzoom(P2, ZoomP2);
    UpdateZoomDerived();
    if (rebase) {
        StartP1 = P1;
        StartP2 = P2;
    }
    UpdateHandles();
}

void OGLTwoPointShape::MoveBy(int x0, int y0, int x1, int y1)
{
    const int dx = ShapeMath::Add(x1, -x0);
    const int dy = ShapeMath::Add(y1, -y0);
    P1 = shifted(P1, dx, dy);
    P2 = shifted(P2, dx, dy);
    PointsMoved(true);
}

void OGLTwoPointShape::MoveConstrained(int x0, int y0, int x1, int y1)
{
    const QPoint d = ConstrainedVector(ShapeMath::Add(x1, -x0), ShapeMath::Add(y1, -y0));
    P1 = shifted(StartP1, d.x(), d.y());
    P2 = shifted(StartP2, d.x(), d.y());
    PointsMoved(false);
}

void OGLTwoPointShape::ApplyZoom(double z)
{
    // At zoom 1 the stored zoom-1 points and pen width come back exactly. Other positive zooms
    // scale only the points. A zoom of zero or less leaves the points as they are but still resets
    // the drag start.
    if (z == 1.0) {
        P1 = ZoomP1;
        P2 = ZoomP2;
        PenWidth = ZoomPenWidth;
        UpdateDerived();
    } else if (z > 0) {
        P1 = ZoomPoint(ZoomP1, z);
        P2 = ZoomPoint(ZoomP2, z);
        UpdateDerived();
    }
    StartP1 = P1;
    StartP2 = P2;
    UpdateHandles();
}

void OGLTwoPointShape::ShiftOrigin(int x0, int y0, int x1, int y1)
{
    const QPoint d(ShapeMath::Add(x1, -x0), ShapeMath::Add(y1, -y0));
    P1 = shifted(P1, -d.x(), -d.y());
    P2 = shifted(P2, -d.x(), -d.y());
    // The drag start and the handles move with the shape, or the next drag would throw
    // it back by the crop's offset.
    StartP1 = shifted(StartP1, -d.x(), -d.y());
    StartP2 = shifted(StartP2, -d.x(), -d.y());
    ZoomP1 = ShiftZoomPoint(ZoomP1, d);
    ZoomP2 = ShiftZoomPoint(ZoomP2, d);
    UpdateDerived();
    UpdateZoomDerived();
    UpdateHandles();
}

void OGLTwoPointShape::SetPenWidth(float width)
{
    PenWidth = width;
    ZoomPenWidth = width;
    UpdateHandles();
}
