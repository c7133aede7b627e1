/*
 * Builds a WMF byte stream in memory. The constructor writes the window setup records. Each set
 * call creates an object record in the lowest free slot, selects it and deletes the object it
 * replaces. Draw calls append records with coordinates clamped to 16 bits. finish wraps the
 * collected records in a placeable header and a metafile header and adds the end record. finish
 * leaves the writer unchanged, so it can be called again after more drawing.
 */
#include "platform/picture/WmfWriter.h"

#include "platform/picture/MetafileText.h"

#include <algorithm>

namespace {

int16_t clamp16(int v)
{
    // Values outside the 16-bit range are pinned to its ends rather than wrapped.
    return int16_t(std::clamp(v, -32768, 32767));
}

// A point count and the points; records are limited to what a 16-bit count holds.
std::vector<int16_t> pointParams(const QPolygon& points)
{
    // Points past the 8000th are dropped, which keeps the record at most 3 + 1 + 16000 words.
    const qsizetype count = std::min<qsizetype>(points.size(), 8000);
    std::vector<int16_t> params{int16_t(count)};
    for (qsizetype i = 0; i < count; ++i) {
        params.push_back(clamp16(points[i].x()));
        params.push_back(clamp16(points[i].y()));
    }
    return params;
}

std::vector<int16_t> colorParams(QColor c)
{
    // The colour is stored as 32 bits with red in the low byte, split into two words, low word
    // first. For example, red (255, 0, 0) gives {0x00FF, 0}. Alpha is not written.
    const uint32_t ref =
        uint32_t(c.red()) | (uint32_t(c.green()) << 8) | (uint32_t(c.blue()) << 16);
    return {int16_t(ref & 0xFFFF), int16_t(ref >> 16)};
}

int wmfPenStyle(Qt::PenStyle style)
{
    // Qt::SolidLine and every style not listed here get 0.
    switch (style) {
    case Qt::NoPen:
        return 5;
    case Qt::DashLine:
        return 1;
    case Qt::DotLine:
        return 2;
    case Qt::DashDotLine:
        return 3;
    case Qt::DashDotDotLine:
        return 4;
    default:
        return 0;
    }
}

} // namespace

// The size is made at least 1x1 so the frame written by finish is never empty, since
// WmfPlayer::play refuses a frame of zero width or height.
WmfWriter::WmfWriter(QSize size) : m_size(size.expandedTo(QSize(1, 1)))
{
    record(0x0103, {8});    // SETMAPMODE MM_ANISOTROPIC
    record(0x020B, {0, 0}); // SETWINDOWORG y, x
    // The window extent equals the picture size, so one logical unit is one pixel. Parameters are
    // written y before x.
    record(0x020C, {clamp16(m_size.height()), clamp16(m_size.width())}); // SETWINDOWEXT
    record(0x0102, {1});                                                 // SETBKMODE TRANSPARENT
}

void WmfWriter::appendU16(QByteArray& out, uint16_t v) const
{
    out.append(char(v & 0xFF));
    out.append(char(v >> 8));
}

void WmfWriter::appendU32(QByteArray& out, uint32_t v) const
{
    appendU16(out, uint16_t(v & 0xFFFF));
    appendU16(out, uint16_t(v >> 16));
}

void WmfWriter::record(uint16_t function, const std::vector<int16_t>& params,
                       const QByteArray& bytes)
{
    QByteArray padded = bytes;
    // An odd-length byte payload gets a NUL pad so the record stays in whole words. The size
    // counts the 3-word record header, each parameter and the padded bytes.
    if (padded.size() % 2)
        padded.append('\0');
    const uint32_t words = 3 + uint32_t(params.size()) + uint32_t(padded.size() / 2);
    appendU32(m_records, words);
    appendU16(m_records, function);
    for (int16_t p : params)
        appendU16(m_records, uint16_t(p));
    m_records.append(padded);
    // The largest record size is kept for the metafile header written by finish.
    m_maxRecordWords = std::max(m_maxRecordWords, words);
}

int WmfWriter::createObject(uint16_t function, const std::vector<int16_t>& params,
                            const QByteArray& bytes)
{
    // The player gives each new object the lowest free slot, as Windows does.
    auto free = std::find(m_slots.begin(), m_slots.end(), false);
    // Example: slots {used, free} give slot 1, and slots {used, used} grow the table to slot 2.
    int slot = int(free - m_slots.begin());
    if (free == m_slots.end())
        m_slots.push_back(true);
    else
        *free = true;
    record(function, params, bytes);
    return slot;
}

void WmfWriter::replace(int& current, int object)
{
    // The new object is selected before the old one is deleted. The new object was created while
    // the old one still held its slot. So, if no other object takes the freed slot, a pen at slot
    // 0 replaced twice moves to slot 1 and then back to slot 0.
    record(0x012D, {int16_t(object)}); // SELECTOBJECT
    if (current >= 0) {
        record(0x01F0, {int16_t(current)}); // DELETEOBJECT
        m_slots[size_t(current)] = false;
    }
    current = object;
}

void WmfWriter::setPen(QColor color, int width, Qt::PenStyle style)
{
    // The parameters are style, width, a zero word, then the colour, matching where WmfPlayer
    // reads them at P, P+2 and P+6.
    std::vector<int16_t> params{int16_t(wmfPenStyle(style)), clamp16(std::max(width, 0)), 0};
    const auto c = colorParams(color);
    params.insert(params.end(), c.begin(), c.end());
    replace(m_pen, createObject(0x02FA, params));
}

void WmfWriter::setBrush(QColor color)
{
    // The style is 1 for an invalid colour and 0 otherwise, and an invalid colour is written as
    // white. The final 0 is the hatch word.
    std::vector<int16_t> params{int16_t(color.isValid() ? 0 : 1)};
    const auto c = colorParams(color.isValid() ? color : QColor(Qt::white));
    params.insert(params.end(), c.begin(), c.end());
    params.push_back(0);
    replace(m_brush, createObject(0x02FC, params));
}

void WmfWriter::setTextColor(QColor color)
{
    record(0x0209, colorParams(color));
}

void WmfWriter::setFont(const QString& family, int pixelHeight, bool bold)
{
    int charset = 0;
    // The face is cut to 31 bytes and NUL-terminated, which keeps it within the 32 bytes WmfPlayer
    // reads.
    const QByteArray face = MetafileText::encode(family, &charset).left(31) + '\0';
    // The charset byte is 0 when encode reports 0 and 134 for any other value.
    m_charset = charset == 0 ? 0 : 134;
    // height, width, escapement, orientation, weight; then italic, underline, strike-out,
    // charset, out precision, clip precision, quality, pitch and family as bytes.
    std::vector<int16_t> params{clamp16(-std::max(pixelHeight, 1)), 0, 0, 0,
                                int16_t(bold ? 700 : 400)};
    QByteArray bytes;
    // These are 8 bytes after the five words: italic, underline, strike-out, charset, then four
    // zero bytes. The face follows at byte 18 of the parameters, where WmfPlayer reads it.
    bytes.append('\0').append('\0').append('\0').append(char(m_charset));
    bytes.append('\0').append('\0').append('\0').append('\0');
    bytes.append(face);
    replace(m_font, createObject(0x02FB, params, bytes));
}

void WmfWriter::drawLine(QPoint from, QPoint to)
{
    // Parameters are written y before x.
    record(0x0214, {clamp16(from.y()), clamp16(from.x())}); // MOVETO
    record(0x0213, {clamp16(to.y()), clamp16(to.x())});     // LINETO
}

void WmfWriter::drawPolyline(const QPolygon& points)
{
    record(0x0325, pointParams(points)); // POLYLINE
}

void WmfWriter::drawPolygon(const QPolygon& points)
{
    record(0x0324, pointParams(points)); // POLYGON
}

void WmfWriter::drawRect(const QRect& r)
{
    // The rect is written as bottom, right, top, left, with bottom and right one past its last
    // pixel. For example, QRect(2, 2, 28, 28) gives 30, 30, 2, 2.
    record(0x041B, {clamp16(r.top() + r.height()), clamp16(r.left() + r.width()), clamp16(r.top()),
                    clamp16(r.left())});
}

void WmfWriter::drawEllipse(const QRect& r)
{
    record(0x0418, {clamp16(r.top() + r.height()), clamp16(r.left() + r.width()), clamp16(r.top()),
                    clamp16(r.left())});
}

void WmfWriter::drawText(QPoint topLeft, const QString& text)
{
    // Empty text writes no record.
    if (text.isEmpty())
        return;
    int charset = 0;
    // The text is limited to 8000 bytes so its length fits the 16-bit count field.
    QByteArray bytes = MetafileText::encode(text, &charset).left(8000);
    QByteArray payload;
    // The payload follows the TEXTOUT layout: the byte count, the bytes padded to an even length,
    // then y and x.
    appendU16(payload, uint16_t(bytes.size()));
    payload.append(bytes);
    if (bytes.size() % 2)
        payload.append('\0');
    appendU16(payload, uint16_t(clamp16(topLeft.y())));
    appendU16(payload, uint16_t(clamp16(topLeft.x())));
    record(0x0521, {}, payload);
}

QByteArray WmfWriter::finish() const
{
    QByteArray out;
    // Placeable header: key, handle, bounding box, units per inch, reserved, checksum.
    QByteArray placeable;
    // Ten words go in before the checksum: the key (two words), the handle, left, top, right,
    // bottom, 96 units per inch, and a 32-bit reserved field. The checksum is the XOR of those ten
    // words.
    appendU32(placeable, 0x9AC6CDD7);
    appendU16(placeable, 0);
    appendU16(placeable, 0);
    appendU16(placeable, 0);
    appendU16(placeable, uint16_t(clamp16(m_size.width())));
    appendU16(placeable, uint16_t(clamp16(m_size.height())));
    // With 96 units per inch and the window extent equal to the size, WmfPlayer::naturalSize
    // returns the size itself, so QSize(32, 32) reads back as 32 x 32 pixels.
    appendU16(placeable, 96);
    appendU32(placeable, 0);
    uint16_t checksum = 0;
    for (qsizetype i = 0; i < placeable.size(); i += 2)
        checksum ^= uint16_t(uint8_t(placeable[i]) | (uint8_t(placeable[i + 1]) << 8));
    appendU16(placeable, checksum);
    out.append(placeable);

    // The file size in words is the 9 header words, plus the records, plus the 3-word end record.
    const uint32_t totalWords = 9 + uint32_t(m_records.size() / 2) + 3;
    appendU16(out, 1); // memory metafile
    appendU16(out, 9); // header words
    appendU16(out, 0x0300);
    appendU32(out, totalWords);
    // The object count is written as at least 1, even when no object was created.
    appendU16(out, uint16_t(std::max<size_t>(m_slots.size(), 1)));
    appendU32(out, m_maxRecordWords);
    appendU16(out, 0);
    out.append(m_records);
    appendU32(out, 3);
    appendU16(out, 0); // EOF
    return out;
}
