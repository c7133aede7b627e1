/*
 * Writes each value least significant byte first; floats go out as their raw bits, and a double as
 * its low word, then its high word.
 */
#include "drawing/ByteWriter.h"

#include <cstring>

void ByteWriter::u32(uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        m_out.append(char((v >> (8 * i)) & 0xFF));
}

void ByteWriter::f32(float v)
{
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    u32(bits);
}

void ByteWriter::f64(double v)
{
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    u32(uint32_t(bits));
    u32(uint32_t(bits >> 32));
}

void ByteWriter::point(QPoint p)
{
    i32(p.x());
    i32(p.y());
}

void ByteWriter::field(const QByteArray& bytes, int width)
{
    // Longer input is cut to width: 3 bytes into width 8 give the 3 bytes, then 5 zeros.
    const QByteArray part = bytes.left(width);
    m_out.append(part);
    zeros(width - int(part.size()));
}
