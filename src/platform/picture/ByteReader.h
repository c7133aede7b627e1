#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

// Little-endian fields of a record inside a larger buffer. Every read is bounds-checked:
// a read past the end yields 0 and clears ok(), so a damaged record never reads outside
// its bytes.
class ByteReader
{
public:
    ByteReader(const char* data, qsizetype size);
    explicit ByteReader(const QByteArray& data);

    qsizetype size() const { return m_size; }
    bool ok() const { return m_ok; }
    bool has(qsizetype offset, qsizetype length) const;

    uint8_t u8(qsizetype offset);
    uint16_t u16(qsizetype offset);
    int16_t i16(qsizetype offset);
    uint32_t u32(qsizetype offset);
    int32_t i32(qsizetype offset);
    float f32(qsizetype offset);
    // A sub-range; an invalid range gives an empty reader and clears ok().
    ByteReader sub(qsizetype offset, qsizetype length);
    const char* data() const { return m_data; }

private:
    const char* m_data = nullptr;
    qsizetype m_size = 0;
    bool m_ok = true;
};
