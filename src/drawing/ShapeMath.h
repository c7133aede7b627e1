#pragma once

#include "drawing/ShapeTypes.h"

#include <QColor>
#include <QPoint>
#include <QRect>

// Number rules of the shapes: conversions truncate toward zero and saturate.
class ShapeMath
{
public:
    // Truncation toward zero, clamped to the int range; NaN gives 0.
    static int Trunc(double value);
    // Rounding to nearest, clamped like Trunc.
    static int Round(double value);
    // (a + b) / 2 toward zero without overflow.
    static int Mid(int a, int b);
    // The point halfway between a and b, each coordinate by Mid.
    static QPoint Midpoint(QPoint a, QPoint b);
    // a + b clamped to the int range.
    static int Add(int a, int b);
    // The zoom-1 coordinate of a current coordinate c at zoom z: the integer k with
    // Trunc(z * k) == c nearest `previous`, or c / z rounded when there is none.
    static int Unzoom(int c, double z, int previous);
    // The zoom-1 point stored for a pointer position at zoom z: the one shown at that
    // pixel, nearest to p / z. Every new shape and point takes its coordinates this way.
    static QPoint PointerToZoom1(QPoint p, double z);

    // The box of two corners in any order, as GDI covers it: from the smaller corner up
    // to, not including, the larger one. QRect(QPoint, QPoint) would be one pixel wider.
    static QRect GdiBox(QPoint a, QPoint b);

    static QColor ToQColor(TColor color);
    static TColor FromQColor(QColor color);
    // 255 minus each of red, green and blue.
    static TColor Complement(TColor color);
};
