/*
 * Maps a text shape's font to a Qt font and picks a fallback face for text the font cannot show.
 */
#include "drawing/ShapeFont.h"

#include "drawing/ShapeMath.h"
#include "drawing/ShapeTypes.h"
#include "platform/picture/FontNames.h"

#include <QRawFont>

#include <algorithm>
#include <cmath>

namespace {

// Beyond this a glyph no longer fits any canvas; it also keeps damaged sizes cheap.
constexpr int kLargestPixelSize = 4096;

} // namespace

// Size 10 gives 10 * 96 / 72 = 13.3, so 13 pixels. Size 0 uses |Height| instead, or 13 when Height
// is 0 as well. Results stay within 1 to 4096.
int ShapeFont::PixelSize() const
{
    double pixels = std::abs(double(Size)) * 96.0 / 72.0;
    if (Size == 0)
        pixels = Height != 0 ? std::abs(double(Height)) : 13;
    return std::clamp(ShapeMath::Round(pixels), 1, kLargestPixelSize);
}

QFont ShapeFont::ToQFont() const
{
    QFont font(FontNames::family(Name));
    font.setPixelSize(PixelSize());
    font.setBold(Style & fsBold);
    font.setItalic(Style & fsItalic);
    font.setUnderline(Style & fsUnderline);
    font.setStrikeOut(Style & fsStrikeOut);
    return font;
}

// Spaces are skipped. The first other character the face lacks changes only the font name. An
// invalid face returns this font unchanged.
ShapeFont ShapeFont::ForText(const QString& text) const
{
    const QRawFont face = QRawFont::fromFont(ToQFont());
    if (!face.isValid())
        return *this;
    for (const char32_t c : text.toUcs4()) {
        if (!QChar::isSpace(c) && !face.supportsCharacter(c)) {
            ShapeFont song = *this;
            song.Name = QStringLiteral("宋体");
            return song;
        }
    }
    return *this;
}
