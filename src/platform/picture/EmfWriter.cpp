/*
 * Builds an EMF through libEMF's GDI-style calls, written to an anonymous temporary file. The
 * constructor creates the metafile DC with a frame for the requested pixel size and sets a mapping
 * so that drawing calls take picture pixels. Setters create GDI objects and select them, keeping
 * at most one pen, brush and font alive. finish closes the metafile and reads the file's bytes
 * back. Once construction has failed or finish has run, dc is 0, every call does nothing and
 * finish returns empty.
 */
#include "platform/picture/EmfWriter.h"

#define NOMINMAX
#include <libEMF/emf.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

COLORREF colorRef(QColor c)
{
    // Alpha is dropped; RGB holds only red, green and blue.
    return RGB(c.red(), c.green(), c.blue());
}

int emfPenStyle(Qt::PenStyle style)
{
    switch (style) {
    case Qt::NoPen:
        return PS_NULL;
    case Qt::DashLine:
        return PS_DASH;
    case Qt::DotLine:
        return PS_DOT;
    case Qt::DashDotLine:
        return PS_DASHDOT;
    case Qt::DashDotDotLine:
        return PS_DASHDOTDOT;
    default:
        // Any style not listed, custom dashes included, is drawn solid.
        return PS_SOLID;
    }
}

std::vector<POINT> points(const QPolygon& polygon)
{
    std::vector<POINT> result;
    result.reserve(size_t(polygon.size()));
    for (const QPoint& p : polygon)
        result.push_back(POINT{p.x(), p.y()});
    return result;
}

// The angle of p seen from the ellipse's centre, scaled by the radii. y is negated because it
// grows downward, so angles run counter-clockwise on screen. A rectangle with no width or height
// gives 0.
double angleOnRect(const QRect& r, QPoint p)
{
    const double rx = r.width() / 2.0;
    const double ry = r.height() / 2.0;
    const double cx = r.left() + rx;
    const double cy = r.top() + ry;
    if (rx == 0 || ry == 0)
        return 0;
    return std::atan2(-(p.y() - cy) / ry, (p.x() - cx) / rx);
}

// libEMF has no Chord and Pie: their outline as points along the arc.
QPolygon arcPoints(const QRect& r, QPoint start, QPoint end)
{
    const double rx = r.width() / 2.0;
    const double ry = r.height() / 2.0;
    const double cx = r.left() + rx;
    const double cy = r.top() + ry;
    const double a0 = angleOnRect(r, start);
    double sweep = angleOnRect(r, end) - a0;
    // The sweep runs counter-clockwise from start to end. Equal angles give a full turn, and a
    // start at 0 with an end at -π/2 sweeps 3π/2.
    if (sweep <= 0)
        sweep += 2 * M_PI;
    // 65 points make 64 segments, both ends included.
    constexpr int steps = 64;
    QPolygon points;
    for (int i = 0; i <= steps; ++i) {
        const double a = a0 + sweep * i / steps;
        points << QPoint(int(std::lround(cx + rx * std::cos(a))),
                         int(std::lround(cy - ry * std::sin(a))));
    }
    return points;
}

// libEMF's reference device: 1024 x 768 pixels on 320 x 240 mm.
constexpr double kDevicePixelsPerMm = 1024.0 / 320.0;
// Converts pixels at 96 dpi to mm.
constexpr double kMmPerPixel96 = 25.4 / 96.0;

} // namespace

struct EmfWriter::Impl
{
    FILE* file = nullptr;
    HDC dc = 0;
    HGDIOBJ pen = 0;
    HGDIOBJ brush = 0;
    HGDIOBJ font = 0;

    // A null object, where creation failed, keeps the current selection. The new object is
    // selected before the old one is deleted, so the DC never holds a deleted object.
    void replace(HGDIOBJ& slot, HGDIOBJ object)
    {
        if (!object)
            return;
        SelectObject(dc, object);
        if (slot)
            DeleteObject(slot);
        slot = object;
    }
};

EmfWriter::EmfWriter(QSize size) : d(std::make_unique<Impl>())
{
    const QSize s = size.expandedTo(QSize(1, 1));
    // An anonymous temporary file: libEMF writes through stdio and seeks back for the header.
    d->file = std::tmpfile();
    if (!d->file)
        return;
    // The frame is in 0.01 mm: 96 px is 25.4 mm, which gives 2540.
    const RECT frame{0, 0, LONG(s.width() * kMmPerPixel96 * 100),
                     LONG(s.height() * kMmPerPixel96 * 100)};
    static const char description[] = "tolvane\0picture\0";
    d->dc = CreateEnhMetaFileWithFILEA(0, d->file, &frame, description);
    if (!d->dc)
        return;
    // Logical units are the picture's pixels; the viewport is the frame on the device.
    SetMapMode(d->dc, MM_ANISOTROPIC);
    SetWindowOrgEx(d->dc, 0, 0, nullptr);
    SetWindowExtEx(d->dc, s.width(), s.height(), nullptr);
    SetViewportOrgEx(d->dc, 0, 0, nullptr);
    // Pixels to mm to reference-device pixels: 96 px is 25.4 mm, times 3.2 is 81.28, which rounds
    // to 81; the result is never below 1.
    SetViewportExtEx(d->dc, std::max(1, int(s.width() * kMmPerPixel96 * kDevicePixelsPerMm + 0.5)),
                     std::max(1, int(s.height() * kMmPerPixel96 * kDevicePixelsPerMm + 0.5)),
                     nullptr);
    // Transparent background mode, so text does not paint a box behind itself.
    SetBkMode(d->dc, TRANSPARENT);
    SetTextAlign(d->dc, TA_TOP | TA_LEFT);
}

EmfWriter::~EmfWriter()
{
    if (d->dc)
        DeleteEnhMetaFile(CloseEnhMetaFileWithFILE(d->dc));
    if (d->file)
        std::fclose(d->file);
}

bool EmfWriter::isValid() const
{
    return d->dc != 0;
}

void EmfWriter::setPen(QColor color, int width, Qt::PenStyle style)
{
    if (d->dc)
        d->replace(d->pen, CreatePen(emfPenStyle(style), std::max(width, 0), colorRef(color)));
}

void EmfWriter::setGeometricPen(QColor color, int width, Qt::PenStyle style)
{
    if (!d->dc)
        return;
    LOGBRUSH brush{BS_SOLID, colorRef(color), 0};
    const DWORD penStyleBits =
        DWORD(PS_GEOMETRIC | emfPenStyle(style) | PS_ENDCAP_ROUND | PS_JOIN_ROUND);
    // A geometric pen is at least 1 wide and has round caps and joins.
    d->replace(d->pen, ExtCreatePen(penStyleBits, DWORD(std::max(width, 1)), &brush, 0, nullptr));
}

void EmfWriter::setBrush(QColor color)
{
    if (!d->dc)
        return;
    // An invalid colour means no fill, recorded as a null brush.
    if (!color.isValid()) {
        LOGBRUSH none{BS_NULL, 0, 0};
        d->replace(d->brush, CreateBrushIndirect(&none));
        return;
    }
    d->replace(d->brush, CreateSolidBrush(colorRef(color)));
}

void EmfWriter::setTextColor(QColor color)
{
    if (d->dc)
        SetTextColor(d->dc, colorRef(color));
}

void EmfWriter::setFont(const QString& family, int pixelHeight, bool bold, bool italic,
                        bool underline, bool strikeOut)
{
    if (!d->dc)
        return;
    bool ascii = true;
    for (const QChar c : family)
        ascii = ascii && c.unicode() < 0x80;
    // Cut to 31 UTF-16 units. A face name with any non-ASCII character is tagged GB2312_CHARSET,
    // and the negative height asks for character height in GDI's convention.
    std::u16string face = family.left(31).toStdU16String();
    d->replace(d->font,
               CreateFontW(-std::max(pixelHeight, 1), 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, italic,
                           underline, strikeOut, ascii ? DEFAULT_CHARSET : GB2312_CHARSET,
                           OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH,
                           reinterpret_cast<LPCWSTR>(face.c_str())));
}

void EmfWriter::drawLine(QPoint from, QPoint to)
{
    if (!d->dc)
        return;
    MoveToEx(d->dc, from.x(), from.y(), nullptr);
    LineTo(d->dc, to.x(), to.y());
}

void EmfWriter::drawPolyline(const QPolygon& polygon)
{
    // Fewer than two points draw nothing, in drawPolygon too.
    if (!d->dc || polygon.size() < 2)
        return;
    const std::vector<POINT> p = points(polygon);
    Polyline(d->dc, p.data(), INT(p.size()));
}

void EmfWriter::drawPolygon(const QPolygon& polygon)
{
    if (!d->dc || polygon.size() < 2)
        return;
    const std::vector<POINT> p = points(polygon);
    Polygon(d->dc, p.data(), INT(p.size()));
}

void EmfWriter::drawRect(const QRect& r)
{
    // GDI's right and bottom edges are exclusive: left + width is one past QRect::right().
    if (d->dc)
        Rectangle(d->dc, r.left(), r.top(), r.left() + r.width(), r.top() + r.height());
}

void EmfWriter::drawEllipse(const QRect& r)
{
    if (d->dc)
        Ellipse(d->dc, r.left(), r.top(), r.left() + r.width(), r.top() + r.height());
}

void EmfWriter::drawArc(const QRect& r, QPoint start, QPoint end)
{
    if (d->dc)
        Arc(d->dc, r.left(), r.top(), r.left() + r.width(), r.top() + r.height(), start.x(),
            start.y(), end.x(), end.y());
}

void EmfWriter::drawChord(const QRect& r, QPoint start, QPoint end)
{
    // drawPolygon closes the outline from the arc's end back to its start, which forms the chord.
    drawPolygon(arcPoints(r, start, end));
}

void EmfWriter::drawPie(const QRect& r, QPoint start, QPoint end)
{
    QPolygon points = arcPoints(r, start, end);
    // Adding the centre closes the outline through it, which makes the pie.
    points << r.center();
    drawPolygon(points);
}

void EmfWriter::drawText(QPoint topLeft, const QString& text)
{
    if (!d->dc || text.isEmpty())
        return;
    const std::u16string wide = text.toStdU16String();
    TextOutW(d->dc, topLeft.x(), topLeft.y(), reinterpret_cast<LPCWSTR>(wide.c_str()),
             INT(wide.size()));
}

QByteArray EmfWriter::finish()
{
    if (!d->dc || !d->file)
        return {};
    // The pen, brush and font are released and their slots cleared before the DC is closed.
    for (HGDIOBJ* slot : {&d->pen, &d->brush, &d->font}) {
        if (*slot)
            DeleteObject(*slot);
        *slot = 0;
    }
    DeleteEnhMetaFile(CloseEnhMetaFileWithFILE(d->dc));
    d->dc = 0;
    QByteArray bytes;
    // The file is flushed and its size taken from its end, then all of it is read back from the
    // start; any failed step leaves the array empty.
    if (std::fflush(d->file) == 0 && std::fseek(d->file, 0, SEEK_END) == 0) {
        const long size = std::ftell(d->file);
        if (size > 0 && std::fseek(d->file, 0, SEEK_SET) == 0) {
            bytes.resize(size);
            if (std::fread(bytes.data(), 1, size_t(size), d->file) != size_t(size))
                bytes.clear();
        }
    }
    std::fclose(d->file);
    d->file = nullptr;
    return bytes;
}
