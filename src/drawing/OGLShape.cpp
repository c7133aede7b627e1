/*
 * Implements helpers shared by the shape classes: the 20-byte record head, constrained moves, fill
 * styles and xor previews, handle sizes and hit boxes, the dashed and dotted selection looks, and
 * conversions between current and zoom-1 points. The selection looks scale their dash and gap
 * lengths with the zoom only when the zoom enlarges. Each dash step advances at least one pixel,
 * so a tiny pen width still finishes. Handle sizes never drop below the panel's HandleHalfSize.
 */
#include "drawing/OGLShape.h"

#include "drawing/ByteWriter.h"
#include "drawing/ShapeCanvas.h"
#include "drawing/ShapeMath.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// m of the selection looks: the zoom when it enlarges, else 1.
double lookScale(double zoom)
{
    return zoom >= 1.0 ? zoom : 1.0;
}

// The next dash end: at least one pixel further (a step below one would loop for ever).
long long advance(long long v, double step)
{
    // Example: v = 10 with step 0.5 truncates to 10, so 11 is returned. The cap at 4e18 keeps the
    // conversion within long long.
    const double next = std::trunc(double(v) + step);
    return std::max<long long>(v + 1, (long long)std::min(next, 4e18));
}

int clampInt(long long v)
{
    // Dash positions are tracked in long long, but the canvas takes int, so they are clamped.
    return int(std::clamp<long long>(v, INT_MIN, INT_MAX));
}

} // namespace

void OGLShape::WriteHead(ByteWriter& out) const
{
    // The head is a 4-byte class word, five flag bytes, 3 padding bytes, a 4-byte group id and a
    // 4-byte canvas word, 20 bytes in all.
    out.u32(0); // the class word means nothing outside the writing process
    out.u8(0);  // Selected
    out.u8(0);  // Hidden: only shown shapes are written
    out.u8(SingleEdit);
    out.u8(Grouped);
    out.u8(InClipboard);
    out.zeros(3);
    out.i32(GroupId);
    out.u32(0); // canvas word
}

QPoint OGLShape::ConstrainedVector(int dx, int dy)
{
    // Within 30 degrees of an axis only that axis is kept. Otherwise the move becomes a 45-degree
    // diagonal as long as the shorter component. Example: (10, 3) is about 17 degrees off the
    // horizontal and gives (10, 0). (10, -7) is about 35 degrees off and gives (7, -7).
    if (dx == 0 && dy == 0)
        return {};
    if (dx == 0)
        return {0, dy};
    if (dy == 0)
        return {dx, 0};
    const double ax = std::abs(double(dx));
    const double ay = std::abs(double(dy));
    if (ay > ax && std::atan2(ax, ay) <= M_PI / 6)
        return {0, dy};
    if (ay < ax && std::atan2(ay, ax) <= M_PI / 6)
        return {dx, 0};
    const int h = int(std::min(ax, ay));
    return {dx > 0 ? h : -h, dy > 0 ? h : -h};
}

bool OGLShape::SetFillStyle(ShapeCanvas& canvas, ShapeFillMode mode, TColor penColor,
                            TColor fillColor, int width)
{
    switch (mode) {
    case fmOutline:
        canvas.SetBrushSolid(false);
        canvas.SetPen(penColor, width);
        return true;
    case fmFilled:
        canvas.SetBrush(fillColor);
        canvas.SetPen(penColor, width);
        return true;
    // Solid mode clears the pen, so width has no effect there.
    case fmSolid:
        canvas.SetBrush(fillColor);
        canvas.SetPenStyle(ShapeCanvas::PenStyle::Clear);
        return true;
    default:
        return false;
    }
}

void OGLShape::BeginXorPreview(ShapeCanvas& canvas, const ShapeContext& panel, ShapeFillMode mode,
                               TColor penColor, TColor fillColor, float width)
{
    SetFillStyle(canvas, mode, penColor, fillColor,
                 ShapeMath::Trunc(double(width) * panel.ShapeZoom));
    canvas.SetXorMode(true);
}

void OGLShape::DrawHandle(ShapeCanvas& canvas, int x, int y, int h)
{
    // Sets only the pen width and style and the brush style. The colours are whatever the caller
    // put on the canvas before.
    canvas.SetPenWidth(h / 2);
    canvas.SetPenStyle(ShapeCanvas::PenStyle::Solid);
    canvas.SetBrushSolid(true);
    canvas.Rectangle(QPoint(ShapeMath::Add(x, -h), ShapeMath::Add(y, -h)),
                     QPoint(ShapeMath::Add(x, h), ShapeMath::Add(y, h)));
}

int OGLShape::ScreenWidth(float penWidth) const
{
    return ShapeMath::Trunc(double(penWidth) * Zoom());
}

TColor OGLShape::HighlightColor(TColor penColor) const
{
    // Only the low 24 bits are compared. A pen that matches the background is complemented so the
    // selection stays visible.
    if ((penColor & 0xFFFFFF) == (Panel->ShapeBackColor & 0xFFFFFF))
        return ShapeMath::Complement(penColor);
    return penColor;
}

// Painted handles follow the zoomed pen width, while hit boxes use half the unzoomed width.
int OGLShape::PaintHalfSize(float penWidth) const
{
    const double raised = double(penWidth) * Zoom();
    return raised > Panel->HandleHalfSize ? ShapeMath::Trunc(raised) : Panel->HandleHalfSize;
}

int OGLShape::HitHalfSize(float penWidth) const
{
    const double raised = double(penWidth) * 0.5;
    return raised > Panel->HandleHalfSize ? ShapeMath::Trunc(raised) : Panel->HandleHalfSize;
}

bool OGLShape::HandleHit(QPoint handle, int x, int y, int h)
{
    // Widened to long long so that hx + h and hx - h cannot overflow int.
    const long long hx = handle.x();
    const long long hy = handle.y();
    return hx - h <= x && x <= hx + h && hy - h <= y && y <= hy + h;
}

void OGLShape::DashedSegment(ShapeCanvas& canvas, QPoint a, QPoint b, float penWidth) const
{
    QPoint s = a;
    QPoint e = b;
    // Orders the ends by x, or by y for a vertical segment, so every loop counts upward.
    if (a.x() == b.x() ? a.y() > b.y() : a.x() > b.x())
        std::swap(s, e);
    // Dash and gap are each twice the pen width, scaled by the zoom only above 1. Example: pen 1
    // at zoom 1 on a horizontal segment from 0 to 10 draws dashes 0–2 and 4–6, then stops because
    // 8 + 2 is not below 10.
    const double step = double(penWidth) * 2 * lookScale(Zoom());
    if (s.x() == e.x()) {
        for (long long v = s.y(); e.y() > v + step;) {
            canvas.MoveTo(QPoint(s.x(), clampInt(v)));
            v = advance(v, step);
            canvas.LineTo(QPoint(s.x(), clampInt(v)));
            v = advance(v, step);
        }
        return;
    }
    if (s.y() == e.y()) {
        for (long long u = s.x(); e.x() > u + step;) {
            canvas.MoveTo(QPoint(clampInt(u), s.y()));
            u = advance(u, step);
            canvas.LineTo(QPoint(clampInt(u), s.y()));
            u = advance(u, step);
        }
        return;
    }
    const double dx = double(e.x()) - s.x();
    const double dy = double(e.y()) - s.y();
    // Segments within 60 degrees of the horizontal step along x, steeper ones along y.
    if (std::abs(dx) / std::abs(dy) > std::tan(M_PI / 6)) {
        const auto yAt = [&](long long u) {
            return ShapeMath::Trunc(dy / dx * (double(u) - s.x()) + s.y());
        };
        for (long long u = s.x(); e.x() > u + step;) {
            canvas.MoveTo(QPoint(clampInt(u), yAt(u)));
            u = advance(u, step);
            canvas.LineTo(QPoint(clampInt(u), yAt(u)));
            u = advance(u, step);
        }
        return;
    }
    const auto xAt = [&](long long v) {
        return ShapeMath::Trunc(dx / dy * (double(v) - s.y()) + s.x());
    };
    // The ends were ordered by x, so min and max give the y range here.
    const int last = std::max(s.y(), e.y());
    for (long long v = std::min(s.y(), e.y()); last > v + step;) {
        canvas.MoveTo(QPoint(xAt(v), clampInt(v)));
        v = advance(v, step);
        canvas.LineTo(QPoint(xAt(v), clampInt(v)));
        v = advance(v, step);
    }
}

void OGLShape::DottedArc(ShapeCanvas& canvas, int k0, int k1, double rx, double ry, QPoint centre,
                         float penWidth) const
{
    // Dots are stepped in degrees: each starts at angle k, and the next one begins 2 + gap degrees
    // later, where gap is the pen width times the enlarging zoom. The loop ends once k + gap
    // passes k1.
    const double gap = double(penWidth) * lookScale(Zoom());
    const auto px = [&](double k) {
        return ShapeMath::Trunc(std::cos(k * M_PI / 180) * rx + centre.x());
    };
    const auto py = [&](double k) {
        return ShapeMath::Trunc(std::sin(k * M_PI / 180) * ry + centre.y());
    };
    for (long long k = k0; double(k) + gap <= k1;) {
        canvas.MoveTo(QPoint(px(double(k)), py(double(k))));
        canvas.LineTo(QPoint(px(double(k) + 2), py(double(k) + 1)));
        k = advance(k, 2 + gap);
    }
}

QPoint OGLShape::Unzoom(QPoint current, QPoint previous) const
{
    return QPoint(ShapeMath::Unzoom(current.x(), Zoom(), previous.x()),
                  ShapeMath::Unzoom(current.y(), Zoom(), previous.y()));
}

QPoint OGLShape::ZoomPoint(QPoint zoom1, double z)
{
    return QPoint(ShapeMath::Trunc(z * zoom1.x()), ShapeMath::Trunc(z * zoom1.y()));
}

QPoint OGLShape::ShiftZoomPoint(QPoint zoom1, QPoint d) const
{
    // The shift is in screen pixels, so dividing by the zoom turns it into zoom-1 units.
    return QPoint(ShapeMath::Trunc(zoom1.x() - d.x() / Zoom()),
                  ShapeMath::Trunc(zoom1.y() - d.y() / Zoom()));
}
