/*
 * Implements the saturating number rules. Working in the wider long long and double types keeps
 * sums and differences from overflowing before they are clamped.
 */
#include "drawing/ShapeMath.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace {

int clampToInt(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= double(INT_MAX))
        return INT_MAX;
    if (value <= double(INT_MIN))
        return INT_MIN;
    return int(value);
}

} // namespace

int ShapeMath::Trunc(double value)
{
    return clampToInt(std::trunc(value));
}

int ShapeMath::Round(double value)
{
    return clampToInt(std::round(value));
}

// Division truncates toward zero, so Mid(-3, 0) is -1.
int ShapeMath::Mid(int a, int b)
{
    return int(((long long)a + b) / 2);
}

QPoint ShapeMath::Midpoint(QPoint a, QPoint b)
{
    return QPoint(Mid(a.x(), b.x()), Mid(a.y(), b.y()));
}

int ShapeMath::Add(int a, int b)
{
    const long long sum = (long long)a + b;
    return int(std::clamp(sum, (long long)INT_MIN, (long long)INT_MAX));
}

// With c = 5 at z = 0.5, the candidates run from 8 to 14 and are trimmed to 10 and 11, the only k
// with Trunc(0.5 * k) == 5; a previous of 13 then gives 11. At z = 2 no k shows at 5, so the
// result is Round(2.5) = 3.
int ShapeMath::Unzoom(int c, double z, int previous)
{
    if (!(z > 0))
        return c;
    if (z == 1.0)
        return c;
    const auto shows = [c, z](long long k) { return Trunc(z * double(k)) == c; };
    // Trunc(z * k) grows with k, so the k that show at c form one run around c / z.
    const double centre = double(c) / z;
    if (!std::isfinite(centre) || std::abs(centre) > 4e18)
        return Round(centre);
    // Because Trunc goes toward zero, a positive c is shown when z * k lies in [c, c + 1), a
    // negative c when it lies in (c - 1, c], and 0 when it lies in (-1, 1). The window is widened
    // by 2 on each side, then trimmed to the k that really show at c.
    const double lowReal = c > 0 ? double(c) / z : (double(c) - 1) / z;
    const double highReal = c < 0 ? double(c) / z : (double(c) + 1) / z;
    long long low = (long long)std::ceil(lowReal) - 2;
    long long high = (long long)std::floor(highReal) + 2;
    while (low <= high && !shows(low))
        ++low;
    while (high >= low && !shows(high))
        --high;
    if (low > high)
        return Round(centre);
    return int(std::clamp<long long>(previous, std::max<long long>(low, INT_MIN),
                                     std::min<long long>(high, INT_MAX)));
}

QPoint ShapeMath::PointerToZoom1(QPoint p, double z)
{
    if (!(z > 0) || z == 1.0)
        return p;
    return QPoint(Unzoom(p.x(), z, Round(p.x() / z)), Unzoom(p.y(), z, Round(p.y() / z)));
}

// The low byte of a TColor is red.
QColor ShapeMath::ToQColor(TColor color)
{
    return QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF));
}

TColor ShapeMath::FromQColor(QColor color)
{
    return TColor(color.red()) | (TColor(color.green()) << 8) | (TColor(color.blue()) << 16);
}

TColor ShapeMath::Complement(TColor color)
{
    return 0xFFFFFF - (color & 0xFFFFFF);
}

QRect ShapeMath::GdiBox(QPoint a, QPoint b)
{
    const int left = std::min(a.x(), b.x());
    const int top = std::min(a.y(), b.y());
    const long long width = std::llabs((long long)a.x() - b.x());
    const long long height = std::llabs((long long)a.y() - b.y());
    return QRect(left, top, int(std::min<long long>(width, INT_MAX)),
                 int(std::min<long long>(height, INT_MAX)));
}
