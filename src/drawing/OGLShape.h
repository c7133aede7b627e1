#pragma once

#include "drawing/ShapeContext.h"
#include "drawing/ShapeTypes.h"

#include <QPoint>

class ByteWriter;
class ShapeCanvas;

// One figure of a drawing. The canvas knows a shape only through these fifteen
// operations (in their fixed order), its constructor and its accessors. All coordinates
// are canvas pixels at the current zoom of the shape's context.
class OGLShape
{
public:
    explicit OGLShape(const ShapeContext& context) : Panel(&context) {}
    virtual ~OGLShape() = default;
    OGLShape(const OGLShape&) = delete;
    OGLShape& operator=(const OGLShape&) = delete;

    bool Selected = false;
    bool Hidden = false;
    bool SingleEdit = false;
    bool Grouped = false;
    bool InClipboard = false;
    int32_t GroupId = -1;

    virtual void Draw(ShapeCanvas& canvas) const = 0;
    virtual void DrawSelected(ShapeCanvas& canvas) const = 0;
    virtual void DrawToBitmap(ShapeCanvas& canvas) const = 0;
    virtual void DrawToCanvas(ShapeCanvas& canvas) const = 0;
    virtual void MoveBy(int x0, int y0, int x1, int y1) = 0;
    virtual void MoveConstrained(int x0, int y0, int x1, int y1) = 0;
    virtual TCursor HitTestBody(int x, int y) = 0;
    virtual TCursor HitTestHandle(int x, int y) = 0;
    virtual bool Contains(int x, int y) = 0;
    virtual bool IntersectsRect(int left, int top, int right, int bottom) = 0;
    virtual bool IsNear(int x, int y) = 0;
    virtual QPoint SnapPoint(int x, int y) = 0;
    virtual void DragHandle(int x0, int y0, int x1, int y1) = 0;
    virtual void ApplyZoom(double z) = 0;
    virtual void ShiftOrigin(int x0, int y0, int x1, int y1) = 0;

    // The record of the drawing file: its kind and its image after the common head.
    virtual ShapeKind Kind() const = 0;
    virtual void WriteImage(ByteWriter& out) const = 0;
    // The 20-byte head every record image starts with; a written shape is shown and
    // never selected.
    void WriteHead(ByteWriter& out) const;

    // Translation restricted to horizontal, vertical or 45 degrees.
    static QPoint ConstrainedVector(int dx, int dy);
    // Pen and brush of a closed shape's fill mode; false for a mode that paints nothing.
    static bool SetFillStyle(ShapeCanvas& canvas, ShapeFillMode mode, TColor penColor,
                             TColor fillColor, int width);
    // Pen and brush of a preview of a closed shape being drawn, at the panel's zoom, with xor
    // mode on; the caller turns it off when the preview is drawn.
    static void BeginXorPreview(ShapeCanvas& canvas, const ShapeContext& panel, ShapeFillMode mode,
                                TColor penColor, TColor fillColor, float width);
    // Paints one handle square centred on (x, y) with half-size h, in the colours set.
    static void DrawHandle(ShapeCanvas& canvas, int x, int y, int h);

    const ShapeContext& Context() const { return *Panel; }

protected:
    double Zoom() const { return Panel->ShapeZoom; }
    int ScreenWidth(float penWidth) const;
    TColor HighlightColor(TColor penColor) const;
    int PaintHalfSize(float penWidth) const;
    int HitHalfSize(float penWidth) const;
    static bool HandleHit(QPoint handle, int x, int y, int h);
    // The dashed look of a selected segment, and the dotted look of a selected arc.
    void DashedSegment(ShapeCanvas& canvas, QPoint a, QPoint b, float penWidth) const;
    void DottedArc(ShapeCanvas& canvas, int k0, int k1, double rx, double ry, QPoint centre,
                   float penWidth) const;
    // A zoom-1 point that follows a moved current point (see ShapeMath::Unzoom).
    QPoint Unzoom(QPoint current, QPoint previous) const;
    // trunc(z * p) for a zoom-1 point.
    static QPoint ZoomPoint(QPoint zoom1, double z);
    // trunc(p - d / zoom), the zoom-1 point of a crop shift.
    QPoint ShiftZoomPoint(QPoint zoom1, QPoint d) const;

    const ShapeContext* Panel;
};
