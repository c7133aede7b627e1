#pragma once

#include <QByteArray>
#include <QPoint>

#include <cstdint>

// Appends little-endian fields to a buffer, one by one.
class ByteWriter
{
public:
    explicit ByteWriter(QByteArray& out) : m_out(out) {}

    void u8(uint8_t v) { m_out.append(char(v)); }
    void u32(uint32_t v);
    void i32(int32_t v) { u32(uint32_t(v)); }
    void f32(float v);
    void f64(double v);
    void point(QPoint p);
    void zeros(int count) { m_out.append(count, '\0'); }
    // A fixed-width field: the bytes, then zeros up to `width`.
    void field(const QByteArray& bytes, int width);

private:
    QByteArray& m_out;
};
