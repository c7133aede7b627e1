/*
 * Implements a text shape anchored at Pos, with its own font, colour and measured width. The
 * constructor and the setters fit the text and font name to fixed byte limits. TextWidth is
 * measured in the constructor, in SetText and in MeasureAgain. Zoom-1 copies of the position, font
 * height and font size sit beside the current values; moves and shifts keep them in step through
 * the OGLShape helpers, and ApplyZoom rebuilds the current values from them. StartPos is the
 * anchor that constrained moves measure from.
 */
#include "drawing/OGLTexture.h"

#include "drawing/ByteWriter.h"
#include "drawing/LegacyField.h"
#include "drawing/ShapeCanvas.h"
#include "drawing/ShapeMath.h"

#include <QFontMetrics>

#include <algorithm>
#include <cmath>

OGLTexture::OGLTexture(const ShapeContext& panel, const QString& text, int x, int y,
                       uint8_t charset, TColor color, int32_t fontHeight, const QString& fontName,
                       int32_t fontSize, uint8_t fontStyle)
    : OGLShape(panel), Text(LegacyField::Fit(text, kMaxTextBytes)), Charset(charset),
      TextColor(color), FontHeight(fontHeight),
      FontName(LegacyField::Fit(fontName, kMaxFontNameBytes)), FontSize(fontSize),
      FontStyle(fontStyle), Pos(x, y), StartPos(x, y), ZoomPos(x, y), ZoomFontHeight(fontHeight),
      ZoomFontSize(fontSize)
{
    TextWidth = MeasureWidth(Text, Font());
}

ShapeFont OGLTexture::Font() const
{
    return ShapeFont{FontName, FontHeight, FontSize, FontStyle, Charset};
}

int32_t OGLTexture::MeasureWidth(const QString& text, const ShapeFont& font)
{
    const int measured = QFontMetrics(font.ForText(text).ToQFont()).horizontalAdvance(text);
    // The rendered advance plus a fixed multiple of the negated font height, truncated. With the
    // negative height the box needs, this term adds width.
    return ShapeMath::Trunc(0.36397023426620234 * -double(font.Height) + measured);
}

void OGLTexture::SetFontName(const QString& name)
{
    FontName = LegacyField::Fit(name, kMaxFontNameBytes);
}

void OGLTexture::SetFontSize(int32_t size)
{
    FontSize = size;
    // The zoom-1 size is this size divided by the current zoom, so size 20 at zoom 2 stores 10.
    ZoomFontSize = ShapeMath::Trunc(size / Zoom());
}

void OGLTexture::SetFontHeight(int32_t height)
{
    FontHeight = height;
    // TextWidth is not measured again here; MeasureAgain does that.
    ZoomFontHeight = ShapeMath::Trunc(height / Zoom());
}

void OGLTexture::SetText(const QString& text)
{
    Text = LegacyField::Fit(text, kMaxTextBytes);
    MeasureAgain();
}

void OGLTexture::MeasureAgain()
{
    TextWidth = MeasureWidth(Text, Font());
}

void OGLTexture::Draw(ShapeCanvas& canvas) const
{
    canvas.SetBrushSolid(false);
    canvas.TextOut(Pos, Text, Font().ForText(Text), TextColor, false);
}

void OGLTexture::DrawSelected(ShapeCanvas& canvas) const
{
    canvas.SetBrush(TextColor);
    canvas.SetPenStyle(ShapeCanvas::PenStyle::Clear);
    // Selected text is drawn inverted: the brush takes the text colour and the glyphs take its
    // complement.
    canvas.TextOut(Pos, Text, Font().ForText(Text), ShapeMath::Complement(TextColor), true);
}

void OGLTexture::DrawToBitmap(ShapeCanvas& canvas) const
{
    Draw(canvas);
}

void OGLTexture::DrawToCanvas(ShapeCanvas& canvas) const
{
    Draw(canvas);
}

void OGLTexture::MoveBy(int x0, int y0, int x1, int y1)
{
    Pos = QPoint(ShapeMath::Add(Pos.x(), ShapeMath::Add(x1, -x0)),
                 ShapeMath::Add(Pos.y(), ShapeMath::Add(y1, -y0)));
    // A free move resets StartPos, so the next constrained move starts from here.
    StartPos = Pos;
    ZoomPos = Unzoom(Pos, ZoomPos);
}

void OGLTexture::MoveConstrained(int x0, int y0, int x1, int y1)
{
    // Offsets from StartPos rather than Pos, so repeated calls during one drag replace the
    // constrained offset instead of adding to it.
    const QPoint d = ConstrainedVector(ShapeMath::Add(x1, -x0), ShapeMath::Add(y1, -y0));
    Pos = QPoint(ShapeMath::Add(StartPos.x(), d.x()), ShapeMath::Add(StartPos.y(), d.y()));
    ZoomPos = Unzoom(Pos, ZoomPos);
}

TCursor OGLTexture::HitTestBody(int x, int y)
{
    return Contains(x, y) ? crSizeAll : crNo;
}

TCursor OGLTexture::HitTestHandle(int x, int y)
{
    // Text has no handles, so its whole box stands in for one.
    return HitTestBody(x, y);
}

void OGLTexture::Box(long long& left, long long& top, long long& right, long long& bottom) const
{
    left = Pos.x();
    top = Pos.y();
    right = left + TextWidth;
    // The box runs from Pos.y to Pos.y - FontHeight, so it has height only when FontHeight is
    // negative, given Contains' top <= y <= bottom. It is kept in long long so the sums cannot
    // overflow.
    bottom = top - (long long)FontHeight;
}

bool OGLTexture::Contains(int x, int y)
{
    long long left, top, right, bottom;
    Box(left, top, right, bottom);
    return left <= x && x <= right && top <= y && y <= bottom;
}

bool OGLTexture::IntersectsRect(int left, int top, int right, int bottom)
{
    long long l, t, r, b;
    Box(l, t, r, b);
    // Inclusive overlap test, so boxes that only touch at an edge still count.
    return l <= right && left <= r && t <= bottom && top <= b;
}

bool OGLTexture::IsNear(int, int)
{
    // Text never attracts snapping.
    return false;
}

QPoint OGLTexture::SnapPoint(int x, int y)
{
    return {x, y};
}

void OGLTexture::DragHandle(int, int, int, int) {}

void OGLTexture::ApplyZoom(double z)
{
    // At zoom 1 the zoom-1 values are copied back exactly, and any other positive zoom scales and
    // truncates them. A non-positive zoom leaves the values as they are. StartPos follows Pos in
    // every case.
    if (z == 1.0) {
        Pos = ZoomPos;
        FontHeight = ZoomFontHeight;
        FontSize = ZoomFontSize;
    } else if (z > 0) {
        Pos = ZoomPoint(ZoomPos, z);
        FontHeight = ShapeMath::Trunc(z * ZoomFontHeight);
        FontSize = ShapeMath::Trunc(z * ZoomFontSize);
    }
    StartPos = Pos;
}

void OGLTexture::ShiftOrigin(int x0, int y0, int x1, int y1)
{
    const QPoint d(ShapeMath::Add(x1, -x0), ShapeMath::Add(y1, -y0));
    Pos = QPoint(ShapeMath::Add(Pos.x(), -d.x()), ShapeMath::Add(Pos.y(), -d.y()));
    StartPos = QPoint(ShapeMath::Add(StartPos.x(), -d.x()), ShapeMath::Add(StartPos.y(), -d.y()));
    // The zoom-1 position moves by the shift divided by the zoom.
    ZoomPos = ShiftZoomPoint(ZoomPos, d);
}

void OGLTexture::WriteImage(ByteWriter& out) const
{
    WriteHead(out);
    // The text and font name go into fixed fields of 255 and 52 bytes, encoded within their byte
    // limits. Three zero bytes follow the style byte as part of the layout.
    out.field(LegacyField::Encode(Text, kMaxTextBytes), 255);
    out.u8(Charset);
    out.u32(TextColor);
    out.i32(FontHeight);
    out.field(LegacyField::Encode(FontName, kMaxFontNameBytes), 52);
    out.i32(FontSize);
    out.u8(FontStyle);
    out.zeros(3);
    out.point(Pos);
    out.i32(TextWidth);
    out.u32(0); // editor word
    out.point(StartPos);
    out.point(ZoomPos);
    out.i32(ZoomFontHeight);
    out.i32(ZoomFontSize);
}
