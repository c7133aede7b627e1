#pragma once

#include <QFont>
#include <QString>

#include <cstdint>

// The font of a text shape or of the canvas. `Size` decides the glyphs: they are
// round(Size * 96 / 72) pixels on screen, in bitmaps and in metafiles alike; `Height`
// (negative: character height in pixels) only shapes the hit box.
struct ShapeFont
{
    QString Name = QStringLiteral("arial");
    int32_t Height = -13;
    int32_t Size = 10;
    uint8_t Style = 0;
    uint8_t Charset = 134;

    int PixelSize() const;
    QFont ToQFont() const;
    // The font that draws `text`: this one, or the Song face of the worksheets when this face
    // lacks a character of it. A glyph taken from a fallback face would stand on this face's
    // baseline and run out of the text's box, and measuring would not match the painting.
    ShapeFont ForText(const QString& text) const;
};
