#pragma once

#include <QColor>
#include <QImage>
#include <QRect>

// How many pixels of `rect` in `image` are darker than mid grey.
inline int DarkPixels(const QImage& image, const QRect& rect)
{
    int dark = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            dark += qGray(image.pixel(x, y)) < 128;
    return dark;
}
