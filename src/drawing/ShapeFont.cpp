#include "drawing/ShapeFont.h"

#include "drawing/ShapeMath.h"
#include "drawing/ShapeTypes.h"
#include "platform/picture/FontNames.h"

#include <algorithm>
#include <cmath>

namespace {

// Beyond this a glyph no longer fits any canvas; it also keeps damaged sizes cheap.
constexpr int kLargestPixelSize = 4096;

} // namespace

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
