#pragma once

#include "drawing/OGLShape.h"
#include "drawing/ShapeFont.h"

#include <QString>

// One line of text with its own font at a point of the canvas. A text has no handles,
// cannot be resized and never takes part in snapping.
class OGLTexture : public OGLShape
{
public:
    static constexpr int kMaxTextBytes = 254;
    static constexpr int kMaxFontNameBytes = 51;

    OGLTexture(const ShapeContext& panel, const QString& text, int x, int y, uint8_t charset,
               TColor color, int32_t fontHeight, const QString& fontName, int32_t fontSize,
               uint8_t fontStyle);

    QString GetText() const { return Text; }
    uint8_t GetCharset() const { return Charset; }
    TColor GetTextColor() const { return TextColor; }
    int32_t GetFontHeight() const { return FontHeight; }
    QString GetFontName() const { return FontName; }
    int32_t GetFontSize() const { return FontSize; }
    uint8_t GetFontStyle() const { return FontStyle; }
    int GetX() const { return Pos.x(); }
    int GetY() const { return Pos.y(); }
    int32_t GetTextWidth() const { return TextWidth; }
    QPoint GetZoomPos() const { return ZoomPos; }
    int32_t GetZoomFontHeight() const { return ZoomFontHeight; }
    int32_t GetZoomFontSize() const { return ZoomFontSize; }

    void SetCharset(uint8_t charset) { Charset = charset; }
    void SetTextColor(TColor color) { TextColor = color; }
    void SetFontName(const QString& name);
    void SetFontSize(int32_t size);
    void SetFontStyle(uint8_t style) { FontStyle = style; }
    // Heights follow the zoom like the size.
    void SetFontHeight(int32_t height);
    // A typed text, cut to what the file holds; the box is measured again.
    void SetText(const QString& text);
    void MeasureAgain();
    ShapeFont GetFont() const { return Font(); }

    // The width of the hit box: the measured text plus tan(20 degrees) of the height.
    static int32_t MeasureWidth(const QString& text, const ShapeFont& font);

    void Draw(ShapeCanvas& canvas) const override;
    void DrawSelected(ShapeCanvas& canvas) const override;
    void DrawToBitmap(ShapeCanvas& canvas) const override;
    void DrawToCanvas(ShapeCanvas& canvas) const override;
    void MoveBy(int x0, int y0, int x1, int y1) override;
    void MoveConstrained(int x0, int y0, int x1, int y1) override;
    TCursor HitTestBody(int x, int y) override;
    TCursor HitTestHandle(int x, int y) override;
    bool Contains(int x, int y) override;
    bool IntersectsRect(int left, int top, int right, int bottom) override;
    bool IsNear(int x, int y) override;
    QPoint SnapPoint(int x, int y) override;
    void DragHandle(int x0, int y0, int x1, int y1) override;
    void ApplyZoom(double z) override;
    void ShiftOrigin(int x0, int y0, int x1, int y1) override;

    ShapeKind Kind() const override { return ShapeKind::Text; }
    void WriteImage(ByteWriter& out) const override;

private:
    ShapeFont Font() const;
    // The text's box: from Pos across TextWidth and down by -FontHeight.
    void Box(long long& left, long long& top, long long& right, long long& bottom) const;

    QString Text;
    uint8_t Charset;
    TColor TextColor;
    int32_t FontHeight;
    QString FontName;
    int32_t FontSize;
    uint8_t FontStyle;
    QPoint Pos;
    int32_t TextWidth = 0;
    QPoint StartPos;
    QPoint ZoomPos;
    int32_t ZoomFontHeight;
    int32_t ZoomFontSize;
};
