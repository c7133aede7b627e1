/*
 * Reads 16-bit Windows metafile records and plays them onto a MetafileDc. walkRecords is the
 * single record loop, and it is used three ways. readHeader uses it to find a frame when there is
 * no placeable header. isWellFormed runs it with an empty visitor to check every record size
 * before anything is drawn. play runs it again with playWmfRecord, which decodes each record's
 * parameters and calls the matching MetafileDc method. Each record is handed over as a sub-reader
 * spanning only that record's bytes, and unknown function numbers are skipped.
 */
#include "platform/picture/WmfPlayer.h"

#include "platform/picture/ByteReader.h"
#include "platform/picture/MetafileDc.h"
#include "platform/picture/MetafileText.h"

#include <QPainter>

namespace {

constexpr uint32_t kPlaceableKey = 0x9AC6CDD7;
// This is the upper bound on the object count taken from a header.
constexpr int kMaxObjects = 65535;

// Parameters start after the record's size (4 bytes) and function (2 bytes).
constexpr qsizetype P = 6;

// The box is built from (left, top) to (right, bottom) exactly as stored, so it is not normalized
// here.
QRectF readBox(ByteReader& r, qsizetype at)
{
    // bottom, right, top, left
    return QRectF(QPointF(r.i16(at + 6), r.i16(at + 4)), QPointF(r.i16(at + 2), r.i16(at)));
}

QPolygonF readWmfPoints(ByteReader& r, qsizetype at, int count)
{
    // Each point takes 4 bytes, x then y, 16 bits each. A negative count, or one that runs past
    // the record, gives an empty polygon rather than a partial one.
    if (count < 0 || !r.has(at, qsizetype(count) * 4))
        return {};
    QPolygonF points;
    points.reserve(count);
    for (int i = 0; i < count; ++i)
        points << QPointF(r.i16(at + i * 4), r.i16(at + i * 4 + 2));
    return points;
}

std::vector<QPolygonF> readPolyPolygon(ByteReader& r)
{
    // The layout is the polygon count, then one point count per polygon, then all points back to
    // back. Example: 2 polygons of 3 and 4 points have their counts at P+2 and P+4, their points
    // from P+6, and the second polygon starts 12 bytes later at P+18.
    const int polygons = r.u16(P);
    if (!r.has(P + 2, qsizetype(polygons) * 2))
        return {};
    qsizetype at = P + 2 + qsizetype(polygons) * 2;
    std::vector<QPolygonF> result;
    for (int i = 0; i < polygons; ++i) {
        const int n = r.u16(P + 2 + i * 2);
        QPolygonF points = readWmfPoints(r, at, n);
        // A short polygon means the record is truncated, so the whole poly-polygon is dropped.
        if (points.size() != n)
            return {};
        result.push_back(points);
        at += qsizetype(n) * 4;
    }
    return result;
}

MetafileDc::Font readFont(ByteReader& r)
{
    MetafileDc::Font font;
    font.height = r.i16(P);
    font.escapement = r.i16(P + 4);
    font.weight = r.i16(P + 8);
    font.italic = r.u8(P + 10) != 0;
    font.underline = r.u8(P + 11) != 0;
    font.strikeOut = r.u8(P + 12) != 0;
    font.charset = r.u8(P + 13);
    QByteArray face;
    // The face name starts 18 bytes into the parameters. It ends at its NUL, at the record's end
    // or after 32 bytes, whichever comes first.
    for (qsizetype i = P + 18; i < r.size() && face.size() < 32; ++i) {
        const char c = char(r.u8(i));
        if (c == 0)
            break;
        face.append(c);
    }
    // Charset 0 is decoded as 134; every other charset is passed on as stored.
    font.face = MetafileText::decode(face, font.charset == 0 ? 134 : font.charset);
    return font;
}

QString readText(ByteReader& r, qsizetype at, int count, int charset)
{
    // count is a byte count. Text that would run past the record gives an empty string.
    if (count <= 0 || !r.has(at, count))
        return {};
    return MetafileText::decode(QByteArray(r.data() + at, count), charset);
}

void playWmfRecord(MetafileDc& dc, uint16_t function, ByteReader& r)
{
    switch (function) {
    case 0x020B: // SETWINDOWORG
        // Point parameters are stored y first, so x is read from P+2.
        dc.setWindowOrg(QPointF(r.i16(P + 2), r.i16(P)));
        break;
    case 0x020C: // SETWINDOWEXT
        dc.setWindowExt(QSizeF(r.i16(P + 2), r.i16(P)));
        break;
    case 0x0102: // SETBKMODE
        dc.setBkMode(r.u16(P));
        break;
    case 0x0201: // SETBKCOLOR
        dc.setBkColor(MetafileDc::colorRef(r.u32(P)));
        break;
    case 0x0209: // SETTEXTCOLOR
        dc.setTextColor(MetafileDc::colorRef(r.u32(P)));
        break;
    case 0x012E: // SETTEXTALIGN
        dc.setTextAlign(r.u16(P));
        break;
    case 0x0106: // SETPOLYFILLMODE
        dc.setPolyFillMode(r.u16(P));
        break;
    case 0x0214: // MOVETO
        dc.moveTo(QPointF(r.i16(P + 2), r.i16(P)));
        break;
    case 0x0213: // LINETO
        dc.lineTo(QPointF(r.i16(P + 2), r.i16(P)));
        break;
    case 0x041B: // RECTANGLE
        dc.rectangle(readBox(r, P));
        break;
    case 0x0418: // ELLIPSE
        dc.ellipse(readBox(r, P));
        break;
    case 0x061C: // ROUNDRECT
        dc.roundRect(readBox(r, P + 4), QSizeF(r.i16(P + 2), r.i16(P)));
        break;
    case 0x0817:   // ARC
    case 0x0830:   // CHORD
    case 0x081A: { // PIE
        // kind is 0 for an arc, 1 for a chord and 2 for a pie. After the box, the first point is
        // read from P+4..P+6 and the second from P..P+2, each with y stored before x.
        const int kind = function == 0x0817 ? 0 : function == 0x0830 ? 1 : 2;
        dc.arc(readBox(r, P + 8), QPointF(r.i16(P + 6), r.i16(P + 4)),
               QPointF(r.i16(P + 2), r.i16(P)), kind);
        break;
    }
    case 0x0324: // POLYGON
        dc.polygon(readWmfPoints(r, P + 2, r.i16(P)));
        break;
    case 0x0325: // POLYLINE
        dc.polyline(readWmfPoints(r, P + 2, r.i16(P)));
        break;
    case 0x0538: // POLYPOLYGON
        dc.polyPolygon(readPolyPolygon(r));
        break;
    case 0x0521: { // TEXTOUT
        const int count = r.i16(P);
        // The string is padded to an even length, so the position after it rounds count up. For
        // example, 5 bytes of text put y at P+8 and x at P+10.
        const qsizetype after = P + 2 + ((qsizetype(count) + 1) & ~qsizetype(1));
        const QString text = readText(r, P + 2, count, dc.fontCharset());
        // A record too short to hold a position draws nothing.
        if (r.has(after, 4))
            dc.text(QPointF(r.i16(after + 2), r.i16(after)), text);
        break;
    }
    case 0x0A32: { // EXTTEXTOUT
        const int count = r.i16(P + 4);
        const uint16_t options = r.u16(P + 6);
        // When bit 0x0002 or 0x0004 is set in the options, an 8-byte rectangle sits before the
        // string and is skipped. Unlike TEXTOUT, the position comes before the text.
        const qsizetype textAt = P + 8 + ((options & 0x0006) ? 8 : 0);
        dc.text(QPointF(r.i16(P + 2), r.i16(P)), readText(r, textAt, count, dc.fontCharset()));
        break;
    }
    case 0x001E: // SAVEDC
        dc.saveDc();
        break;
    case 0x0127: // RESTOREDC
        dc.restoreDc(r.i16(P));
        break;
    case 0x012D: // SELECTOBJECT
        dc.selectObject(r.u16(P));
        break;
    case 0x01F0: // DELETEOBJECT
        dc.deleteObject(r.u16(P));
        break;
    case 0x02FA: { // CREATEPENINDIRECT
        MetafileDc::Pen pen;
        pen.style = r.u16(P);
        pen.width = r.i16(P + 2);
        pen.color = MetafileDc::colorRef(r.u32(P + 6));
        dc.addObject(pen);
        break;
    }
    case 0x02FC: { // CREATEBRUSHINDIRECT
        MetafileDc::Brush brush;
        brush.style = r.u16(P);
        brush.color = MetafileDc::colorRef(r.u32(P + 2));
        brush.hatch = r.u16(P + 6);
        dc.addObject(brush);
        break;
    }
    case 0x02FB: // CREATEFONTINDIRECT
        dc.addObject(readFont(r));
        break;
    case 0x00F7: // CREATEPALETTE
    case 0x01F9: // CREATEPATTERNBRUSH
    case 0x0142: // DIBCREATEPATTERNBRUSH
    case 0x06FF: // CREATEREGION
        // Not drawn with, but each takes an object slot that later indexes count.
        dc.addObject(MetafileDc::Other{});
        break;
    default:
        break;
    }
}

// Walks the records; calls `visit` for each until EOF. False when a record is damaged.
template <typename Visit>
bool walkRecords(const QByteArray& data, qsizetype at, Visit visit)
{
    ByteReader whole(data);
    // Each record starts with a 32-bit size in 16-bit words and a 16-bit function. Fewer than 6
    // bytes left means the data ended without an end record, and that counts as damaged.
    while (whole.has(at, 6)) {
        const uint32_t words = whole.u32(at);
        const uint16_t function = whole.u16(at + 4);
        // A size under 3 words cannot hold its own header and would stop the loop from advancing.
        // A size past the data's end means a truncated record.
        if (words < 3 || qsizetype(words) > (whole.size() - at) / 2)
            return false;
        // Function 0 is the end record, and anything after it is ignored.
        if (function == 0)
            return true;
        ByteReader record = whole.sub(at, qsizetype(words) * 2);
        visit(function, record);
        at += qsizetype(words) * 2;
    }
    return false;
}

} // namespace

std::optional<WmfPlayer::Header> WmfPlayer::readHeader(const QByteArray& data)
{
    ByteReader r(data);
    Header h;
    qsizetype at = 0;
    // The placeable box is stored as left, top, right, bottom at bytes 6 to 12, with units per
    // inch at byte 14. The standard header then starts at byte 22.
    if (r.u32(0) == kPlaceableKey) {
        const QRectF box(QPointF(r.i16(6), r.i16(8)), QPointF(r.i16(10), r.i16(12)));
        h.frame = box.normalized();
        h.unitsPerInch = r.u16(14);
        at = 22;
    }
    const uint16_t type = r.u16(at);
    const uint16_t headerWords = r.u16(at + 2);
    const uint16_t objects = r.u16(at + 12);
    // The header is refused on a failed read, a type other than 1 or 2, or a header size other
    // than 9 words.
    if (!r.ok() || (type != 1 && type != 2) || headerWords != 9)
        return std::nullopt;
    h.objects = std::min<int>(objects, kMaxObjects);
    h.recordsAt = at + 18;
    // Both a missing placeable header and a placeable box of zero width or height end up here.
    if (h.frame.isEmpty()) {
        // No placeable header: the first window the file sets is its frame.
        QPointF org;
        QSizeF ext;
        // The walk's result is ignored, so a damaged file still yields whatever window was seen
        // before the damage. isWellFormed and play check for damage separately.
        walkRecords(data, h.recordsAt, [&](uint16_t function, ByteReader& rec) {
            // Only records up to the first non-empty extent count, so later SETWINDOWORG or
            // SETWINDOWEXT records do not move the frame.
            if (function == 0x020B && ext.isEmpty())
                org = QPointF(rec.i16(P + 2), rec.i16(P));
            else if (function == 0x020C && ext.isEmpty())
                ext = QSizeF(rec.i16(P + 2), rec.i16(P));
        });
        h.frame = QRectF(org, ext);
    }
    return h;
}

bool WmfPlayer::isWellFormed(const QByteArray& data)
{
    const auto header = readHeader(data);
    return header && walkRecords(data, header->recordsAt, [](uint16_t, ByteReader&) {});
}

QSizeF WmfPlayer::naturalSize(const QByteArray& data)
{
    const auto header = readHeader(data);
    if (!header)
        return {};
    const QRectF frame = header->frame.normalized();
    QSizeF size = frame.size();
    // With a placeable header, units are scaled to 96 dpi: a box 1440 units wide at 1440 units per
    // inch gives 96 pixels. Without one, logical units are taken as pixels.
    if (header->unitsPerInch > 0)
        size = size * (96.0 / header->unitsPerInch);
    // Sizes that are empty, negative, or over 100000 pixels on either side are treated as
    // undecodable.
    if (size.width() <= 0 || size.height() <= 0 || size.width() > 1e5 || size.height() > 1e5)
        return {};
    return size;
}

bool WmfPlayer::play(const QByteArray& data, QPainter& painter, const QRectF& target)
{
    const auto header = readHeader(data);
    // isWellFormed walks all the records once before any drawing, so a damaged file leaves the
    // painter untouched.
    if (!header || target.isEmpty() || header->frame.width() == 0 || header->frame.height() == 0 ||
        !isWellFormed(data))
        return false;
    MetafileDc dc(painter, MetafileDc::Mapping::Wmf, header->objects);
    dc.setWmfFrame(header->frame, target);
    // The clip and the render hint are set between save and restore, so the caller's painter state
    // comes back unchanged after playback.
    painter.save();
    painter.setClipRect(target, Qt::IntersectClip);
    painter.setRenderHint(QPainter::Antialiasing);
    walkRecords(data, header->recordsAt, [&](uint16_t function, ByteReader& record) {
        playWmfRecord(dc, function, record);
    });
    painter.restore();
    return true;
}
