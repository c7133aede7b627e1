/*
 * Replays EMF records onto a QPainter through MetafileDc. readHeader checks the fixed header, and
 * isWellFormed walks the chain of records, checking each size, until the EOF record. play runs
 * only after that walk succeeds: it maps the header's frame onto the target rectangle, then cuts
 * each record to its own bytes with ByteReader::sub and hands it to playEmfRecord. That function
 * decodes the fields by record type and calls the matching MetafileDc method, and it skips unknown
 * types. Every field goes through ByteReader, so a short record reads as zeros.
 */
#include "platform/picture/EmfPlayer.h"

#include "platform/picture/ByteReader.h"
#include "platform/picture/MetafileDc.h"
#include "platform/picture/MetafileText.h"

#include <QPainter>
#include <QRectF>

#include <cmath>

namespace {

constexpr uint32_t kHeaderRecord = 1;
constexpr uint32_t kEofRecord = 14;
constexpr uint32_t kEmfSignature = 0x464D4520;
constexpr int kMaxHandles = 65535;

// Both corners are given, so the QRect is inclusive and its width is right - left + 1.
QRect readRect(ByteReader& r, qsizetype at)
{
    return QRect(QPoint(r.i32(at), r.i32(at + 4)), QPoint(r.i32(at + 8), r.i32(at + 12)));
}

QRectF readRectF(ByteReader& r, qsizetype at)
{
    // As a QRectF from the same corners its width is right - left, with no +1.
    return QRectF(QPointF(r.i32(at), r.i32(at + 4)), QPointF(r.i32(at + 8), r.i32(at + 12)));
}

QPointF readPoint(ByteReader& r, qsizetype at)
{
    return QPointF(r.i32(at), r.i32(at + 4));
}

// `count` points of 32 or 16 bits at `at`; empty when they do not fit in the record.
QPolygonF readEmfPoints(ByteReader& r, qsizetype at, uint32_t count, bool small)
{
    // A 16-bit point packs x and y into 4 bytes, a 32-bit point into 8.
    const qsizetype each = small ? 4 : 8;
    // The whole run is checked before any read, so a count larger than the record gives an empty
    // polygon rather than a partial one.
    if (!r.has(at, qsizetype(count) * each))
        return {};
    QPolygonF points;
    points.reserve(qsizetype(count));
    for (uint32_t i = 0; i < count; ++i) {
        const qsizetype p = at + qsizetype(i) * each;
        points << (small ? QPointF(r.i16(p), r.i16(p + 2)) : QPointF(r.i32(p), r.i32(p + 4)));
    }
    return points;
}

// Layout after the bounding rectangle: the polygon count at 24, the total point count at 28, one
// count per polygon from 32, then all the points. With 2 polygons of 3 and 4 points, the points
// start at 32 + 8 = 40 and hold 7 points.
std::vector<QPolygonF> readPolyPolygon(ByteReader& r, bool small)
{
    const uint32_t polygons = r.u32(24);
    const uint32_t total = r.u32(28);
    const qsizetype countsAt = 32;
    if (!r.has(countsAt, qsizetype(polygons) * 4))
        return {};
    const qsizetype pointsAt = countsAt + qsizetype(polygons) * 4;
    const QPolygonF all = readEmfPoints(r, pointsAt, total, small);
    // readEmfPoints returns empty when the points do not fit, so a size mismatch means the total
    // did not fit.
    if (all.size() != qsizetype(total))
        return {};
    std::vector<QPolygonF> result;
    qsizetype used = 0;
    for (uint32_t i = 0; i < polygons; ++i) {
        const qsizetype n = r.u32(countsAt + qsizetype(i) * 4);
        // A per-polygon count that runs past the points still left rejects the whole record;
        // points left over after the last polygon are ignored.
        if (n > all.size() - used)
            return {};
        result.push_back(all.mid(used, n));
        used += n;
    }
    return result;
}

// Offsets are relative to at: the style, then the width, which is read unsigned for an extended
// pen and signed for a plain one, and the colour at at + 12.
MetafileDc::Pen readPen(ByteReader& r, qsizetype at, bool extended)
{
    MetafileDc::Pen pen;
    pen.style = int(r.u32(at));
    pen.width = extended ? double(r.u32(at + 4)) : double(r.i32(at + 4));
    pen.color = MetafileDc::colorRef(r.u32(extended ? at + 12 : at + 12));
    if (extended && r.u32(at + 8) == 1) // BS_NULL brush: no line
        pen.style = 5;
    return pen;
}

// A font record's fields sit at fixed offsets from at; the face name is at most 32 UTF-16 units
// and stops at the first zero.
MetafileDc::Font readFont(ByteReader& r, qsizetype at)
{
    MetafileDc::Font font;
    font.height = r.i32(at);
    font.escapement = r.i32(at + 8);
    font.weight = r.i32(at + 16);
    font.italic = r.u8(at + 20) != 0;
    font.underline = r.u8(at + 21) != 0;
    font.strikeOut = r.u8(at + 22) != 0;
    font.charset = r.u8(at + 23);
    QString face;
    for (int i = 0; i < 32; ++i) {
        const char16_t c = r.u16(at + 28 + i * 2);
        if (c == 0)
            break;
        face.append(QChar(c));
    }
    font.face = face;
    return font;
}

QTransform readXform(ByteReader& r, qsizetype at)
{
    // Six floats, in QTransform's order m11, m12, m21, m22, dx, dy.
    QTransform t(r.f32(at), r.f32(at + 4), r.f32(at + 8), r.f32(at + 12), r.f32(at + 16),
                 r.f32(at + 20));
    const bool finite = std::isfinite(t.m11()) && std::isfinite(t.m12()) &&
                        std::isfinite(t.m21()) && std::isfinite(t.m22()) && std::isfinite(t.dx()) &&
                        std::isfinite(t.dy());
    // If any value is NaN or infinite, identity is used instead, so such values never reach the
    // painter.
    return finite ? t : QTransform();
}

// The offsets are relative to the record, since r is the record's own reader: the reference point
// at 36, the character count at 44 and the string's offset at 48. With 5 wide characters at offset
// 76, bytes 76 to 85 must lie in the record or nothing is drawn.
void textOut(MetafileDc& dc, ByteReader& r, bool wide)
{
    const QPointF reference = readPoint(r, 36);
    const uint32_t chars = r.u32(44);
    const uint32_t offset = r.u32(48);
    const qsizetype bytes = qsizetype(chars) * (wide ? 2 : 1);
    if (!r.has(offset, bytes))
        return;
    QString text;
    if (wide) {
        text.resize(qsizetype(chars));
        for (uint32_t i = 0; i < chars; ++i)
            text[qsizetype(i)] = QChar(r.u16(offset + qsizetype(i) * 2));
    } else {
        // Narrow text is decoded with the charset of the font selected at this point.
        text = MetafileText::decode(QByteArray(r.data() + offset, bytes), dc.fontCharset());
    }
    dc.text(reference, text);
}

// Each record starts with its type at 0 and its size at 4, so parameters begin at 8. The polygon
// records put a bounding rectangle at 8 to 23, the point count at 24 and the points at 28. Each
// 16-bit variant shares its case with the 32-bit one through the small flag.
void playEmfRecord(MetafileDc& dc, uint32_t type, ByteReader& r)
{
    switch (type) {
    case 2:  // POLYBEZIER
    case 85: // POLYBEZIER16
        dc.polyBezier(readEmfPoints(r, 28, r.u32(24), type == 85), false);
        break;
    case 5:  // POLYBEZIERTO
    case 88: // POLYBEZIERTO16
        dc.polyBezier(readEmfPoints(r, 28, r.u32(24), type == 88), true);
        break;
    case 3:  // POLYGON
    case 86: // POLYGON16
        dc.polygon(readEmfPoints(r, 28, r.u32(24), type == 86));
        break;
    case 4:  // POLYLINE
    case 87: // POLYLINE16
        dc.polyline(readEmfPoints(r, 28, r.u32(24), type == 87));
        break;
    case 6:  // POLYLINETO
    case 89: // POLYLINETO16
        dc.polylineTo(readEmfPoints(r, 28, r.u32(24), type == 89));
        break;
    case 7:  // POLYPOLYLINE
    case 90: // POLYPOLYLINE16
        for (const QPolygonF& line : readPolyPolygon(r, type == 90))
            dc.polyline(line);
        break;
    case 8:  // POLYPOLYGON
    case 91: // POLYPOLYGON16
        dc.polyPolygon(readPolyPolygon(r, type == 91));
        break;
    case 9: // SETWINDOWEXTEX
        dc.setWindowExt(QSizeF(r.i32(8), r.i32(12)));
        break;
    case 10: // SETWINDOWORGEX
        dc.setWindowOrg(readPoint(r, 8));
        break;
    case 11: // SETVIEWPORTEXTEX
        dc.setViewportExt(QSizeF(r.i32(8), r.i32(12)));
        break;
    case 12: // SETVIEWPORTORGEX
        dc.setViewportOrg(readPoint(r, 8));
        break;
    case 17: // SETMAPMODE
        dc.setMapMode(int(r.u32(8)));
        break;
    case 18: // SETBKMODE
        dc.setBkMode(int(r.u32(8)));
        break;
    case 19: // SETPOLYFILLMODE
        dc.setPolyFillMode(int(r.u32(8)));
        break;
    case 22: // SETTEXTALIGN
        dc.setTextAlign(r.u32(8));
        break;
    case 24: // SETTEXTCOLOR
        dc.setTextColor(MetafileDc::colorRef(r.u32(8)));
        break;
    case 25: // SETBKCOLOR
        dc.setBkColor(MetafileDc::colorRef(r.u32(8)));
        break;
    case 27: // MOVETOEX
        dc.moveTo(readPoint(r, 8));
        break;
    case 33: // SAVEDC
        dc.saveDc();
        break;
    case 34: // RESTOREDC
        dc.restoreDc(r.i32(8));
        break;
    case 35: // SETWORLDTRANSFORM
        dc.setWorldTransform(readXform(r, 8));
        break;
    case 36: // MODIFYWORLDTRANSFORM
        dc.modifyWorldTransform(readXform(r, 8), int(r.u32(32)));
        break;
    case 37: // SELECTOBJECT
        dc.selectObject(r.u32(8));
        break;
    case 38: // CREATEPEN
        dc.setObject(r.u32(8), readPen(r, 12, false));
        break;
    case 39: { // CREATEBRUSHINDIRECT
        MetafileDc::Brush brush;
        brush.style = int(r.u32(12));
        brush.color = MetafileDc::colorRef(r.u32(16));
        brush.hatch = int(r.u32(20));
        dc.setObject(r.u32(8), brush);
        break;
    }
    case 40: // DELETEOBJECT
        dc.deleteObject(r.u32(8));
        break;
    case 42: // ELLIPSE
        dc.ellipse(readRectF(r, 8));
        break;
    case 43: // RECTANGLE
        dc.rectangle(readRectF(r, 8));
        break;
    case 44: // ROUNDRECT
        dc.roundRect(readRectF(r, 8), QSizeF(r.i32(24), r.i32(28)));
        break;
    case 45: // ARC
    case 46: // CHORD
    case 47: // PIE
        // type - 45 passes 0 for an arc, 1 for a chord and 2 for a pie.
        dc.arc(readRectF(r, 8), readPoint(r, 24), readPoint(r, 32), int(type - 45));
        break;
    case 54: // LINETO
        dc.lineTo(readPoint(r, 8));
        break;
    case 82: // EXTCREATEFONTINDIRECTW
        dc.setObject(r.u32(8), readFont(r, 12));
        break;
    case 83: // EXTTEXTOUTA
    case 84: // EXTTEXTOUTW
        textOut(dc, r, type == 84);
        break;
    case 95: // EXTCREATEPEN
        dc.setObject(r.u32(8), readPen(r, 28, true));
        break;
    case 93: // CREATEMONOBRUSH
    case 94: // CREATEDIBPATTERNBRUSHPT
        // Pattern brushes are not decoded: the handle gets a fixed gray Brush, so a later select
        // of that index still finds an object.
        dc.setObject(r.u32(8), MetafileDc::Brush{0, 0, Qt::gray});
        break;
    case 49: // CREATEPALETTE
        // A palette only takes up its handle index; none of its entries are read.
        dc.setObject(r.u32(8), MetafileDc::Other{});
        break;
    default:
        break;
    }
}

} // namespace

// Needs record type 1 and the signature at offset 40. Data too short for the reads up to offset 84
// leaves ok() false and is rejected below.
std::optional<EmfPlayer::Header> EmfPlayer::readHeader(const QByteArray& data)
{
    ByteReader r(data);
    if (r.u32(0) != kHeaderRecord || r.u32(40) != kEmfSignature)
        return std::nullopt;
    Header h;
    h.headerSize = r.u32(4);
    h.bounds = readRect(r, 8);
    h.frame = readRect(r, 24);
    h.handles = r.u16(56);
    h.device = QSize(r.i32(72), r.i32(76));
    h.millimetres = QSize(r.i32(80), r.i32(84));
    // Records start at headerSize, so it must lie within the data and be 4-aligned; 88 is the
    // smallest size whose fields were just read.
    if (!r.ok() || h.headerSize < 88 || h.headerSize > data.size() || h.headerSize % 4 != 0)
        return std::nullopt;
    if (h.handles > kMaxHandles)
        return std::nullopt;
    return h;
}

bool EmfPlayer::isWellFormed(const QByteArray& data)
{
    const auto header = readHeader(data);
    if (!header)
        return false;
    ByteReader r(data);
    qsizetype at = header->headerSize;
    // Every record needs 8 bytes for its type and size. A size under 8 would never move at past a
    // record, and a size of 0 would loop forever.
    while (r.has(at, 8)) {
        const uint32_t type = r.u32(at);
        const uint32_t size = r.u32(at + 4);
        if (size < 8 || size % 4 != 0 || !r.has(at, size))
            return false;
        if (type == kEofRecord)
            return true;
        at += size;
    }
    // Data that runs out before an EOF record is not well formed.
    return false;
}

QSizeF EmfPlayer::naturalSize(const QByteArray& data)
{
    const auto header = readHeader(data);
    if (!header)
        return {};
    // The frame is in 0.01 mm, and 96 / 2540 turns it into pixels at 96 dpi: a frame 2540 wide
    // gives 96 px. Sizes of 1e5 px or more are rejected.
    const double w = (double(header->frame.right()) - header->frame.left()) * 96 / 2540;
    const double h = (double(header->frame.bottom()) - header->frame.top()) * 96 / 2540;
    if (w > 0 && h > 0 && w < 1e5 && h < 1e5)
        return QSizeF(w, h);
    // Bounds are inclusive device pixels, hence the +1.
    const double bw = double(header->bounds.right()) - header->bounds.left() + 1;
    const double bh = double(header->bounds.bottom()) - header->bounds.top() + 1;
    if (bw > 0 && bh > 0 && bw < 1e5 && bh < 1e5)
        return QSizeF(bw, bh);
    return {};
}

bool EmfPlayer::play(const QByteArray& data, QPainter& painter, const QRectF& target)
{
    if (!isWellFormed(data) || target.isEmpty())
        return false;
    // isWellFormed has just parsed the same header, so it is present.
    const Header header = *readHeader(data);

    // The frame, given in 0.01 mm, in pixels of the reference device the drawing used.
    double pxPerMmX = 96 / 25.4;
    double pxPerMmY = 96 / 25.4;
    // Pixels per mm come from the reference device's size in pixels over its size in mm; 1024 px
    // on 320 mm gives 3.2. Without both sizes, 96 dpi is used, about 3.78.
    if (header.device.width() > 0 && header.millimetres.width() > 0 && header.device.height() > 0 &&
        header.millimetres.height() > 0) {
        pxPerMmX = double(header.device.width()) / header.millimetres.width();
        pxPerMmY = double(header.device.height()) / header.millimetres.height();
    }
    // Divided by 100 because the frame is in 0.01 mm: a right edge of 32000 at 3.2 px/mm lands at
    // 1024.
    QRectF frame(
        QPointF(header.frame.left() * pxPerMmX / 100, header.frame.top() * pxPerMmY / 100),
        QPointF(header.frame.right() * pxPerMmX / 100, header.frame.bottom() * pxPerMmY / 100));
    // An empty frame falls back to the inclusive bounds, one pixel wider and taller than right
    // minus left.
    if (!(frame.width() > 0 && frame.height() > 0))
        frame = QRectF(QPointF(header.bounds.left(), header.bounds.top()),
                       QPointF(header.bounds.right() + 1.0, header.bounds.bottom() + 1.0));
    if (!(frame.width() > 0 && frame.height() > 0))
        return false;

    MetafileDc dc(painter, MetafileDc::Mapping::Emf, header.handles);
    dc.setReferencePixelsPerMm(pxPerMmX, pxPerMmY);
    // QTransform applies left to right: the frame's corner is moved to the origin, scaled to the
    // target's size, then moved to the target's corner.
    dc.setDeviceToTarget(
        QTransform::fromTranslate(-frame.x(), -frame.y()) *
        QTransform::fromScale(target.width() / frame.width(), target.height() / frame.height()) *
        QTransform::fromTranslate(target.x(), target.y()));

    // Saved and restored so that the clip and antialiasing stay inside the playback.
    painter.save();
    painter.setClipRect(target, Qt::IntersectClip);
    painter.setRenderHint(QPainter::Antialiasing);
    ByteReader whole(data);
    qsizetype at = header.headerSize;
    // No size checks are needed here because isWellFormed already walked these same bytes.
    while (whole.has(at, 8)) {
        const uint32_t type = whole.u32(at);
        const uint32_t size = whole.u32(at + 4);
        if (type == kEofRecord)
            break;
        ByteReader record = whole.sub(at, size);
        playEmfRecord(dc, type, record);
        at += size;
    }
    painter.restore();
    return true;
}
