/*
 * Bounds-checked little-endian reads over a borrowed buffer: each accessor asks has() first, and
 * on a miss returns 0 and latches m_ok to false, so a caller can read a whole record and test ok()
 * once. The bytes are never copied; sub() gives a narrower view of the same buffer.
 */
#include "platform/picture/ByteReader.h"

#include <cstring>

// A negative size is taken as empty.
ByteReader::ByteReader(const char* data, qsizetype size) : m_data(data), m_size(size < 0 ? 0 : size)
{
}

ByteReader::ByteReader(const QByteArray& data) : ByteReader(data.constData(), data.size()) {}

bool ByteReader::has(qsizetype offset, qsizetype length) const
{
    // Compared as length <= m_size - offset so that a huge length cannot overflow a sum; with size
    // 10, offset 8 and length 4, 4 > 2 fails.
    return offset >= 0 && length >= 0 && offset <= m_size && length <= m_size - offset;
}

uint8_t ByteReader::u8(qsizetype offset)
{
    if (!has(offset, 1)) {
        m_ok = false;
        return 0;
    }
    return static_cast<uint8_t>(m_data[offset]);
}

uint16_t ByteReader::u16(qsizetype offset)
{
    if (!has(offset, 2)) {
        m_ok = false;
        return 0;
    }
    const auto* p = reinterpret_cast<const unsigned char*>(m_data + offset);
    // Low byte first: bytes 0x34, 0x12 give 0x1234.
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

int16_t ByteReader::i16(qsizetype offset)
{
    return static_cast<int16_t>(u16(offset));
}

uint32_t ByteReader::u32(qsizetype offset)
{
    if (!has(offset, 4)) {
        m_ok = false;
        return 0;
    }
    const auto* p = reinterpret_cast<const unsigned char*>(m_data + offset);
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

int32_t ByteReader::i32(qsizetype offset)
{
    return static_cast<int32_t>(u32(offset));
}

float ByteReader::f32(qsizetype offset)
{
    const uint32_t bits = u32(offset);
    float value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

ByteReader ByteReader::sub(qsizetype offset, qsizetype length)
{
    if (!has(offset, length)) {
        m_ok = false;
        // A bad range clears ok() on both readers, the parent and the empty one returned.
        ByteReader empty(nullptr, 0);
        empty.m_ok = false;
        return empty;
    }
    return ByteReader(m_data + offset, length);
}
