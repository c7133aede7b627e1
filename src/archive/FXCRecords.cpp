/*
 * Converts the record structs of FXCRecords.h to their little-endian bytes and back. FieldReader
 * and FieldWriter are the two visitors each record's static fields() list is walked with, so
 * decode and encode follow one field order. The record templates are compiled here for the record
 * types listed at the end.
 */
#include "archive/FXCRecords.h"

namespace FXC {

uint16_t get16(const unsigned char* p)
{
    // Low byte first, so the bytes 0x34 0x12 give 0x1234; get32 and get64 join halves the same
    // way.
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t get32(const unsigned char* p)
{
    return static_cast<uint32_t>(get16(p)) | (static_cast<uint32_t>(get16(p + 2)) << 16);
}

uint64_t get64(const unsigned char* p)
{
    return static_cast<uint64_t>(get32(p)) | (static_cast<uint64_t>(get32(p + 4)) << 32);
}

void put16(std::string& out, uint16_t v)
{
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>(v >> 8);
}

void put32(std::string& out, uint32_t v)
{
    put16(out, static_cast<uint16_t>(v & 0xFFFF));
    put16(out, static_cast<uint16_t>(v >> 16));
}

void put64(std::string& out, uint64_t v)
{
    put32(out, static_cast<uint32_t>(v & 0xFFFFFFFF));
    put32(out, static_cast<uint32_t>(v >> 32));
}

} // namespace FXC

namespace {

using namespace FXC;

// Reads the fields in the order fields() names them and moves p past each one. Nothing here checks
// a bound, so the caller must supply at least the record's full size.
struct FieldReader
{
    const unsigned char* p;

    // The comma fold takes the fields strictly from left to right, and the byte order depends on
    // that.
    template <typename... Field>
    void operator()(Field&&... fields)
    {
        (take(fields), ...);
    }

    void take(uint8_t& v) { v = *p++; }
    void take(uint16_t& v)
    {
        v = get16(p);
        p += 2;
    }
    void take(int16_t& v)
    {
        // Two's complement, so the bytes 0xFF 0xFF read back as -1, the default Cipher.
        v = static_cast<int16_t>(get16(p));
        p += 2;
    }
    void take(uint32_t& v)
    {
        v = get32(p);
        p += 4;
    }
    void take(uint64_t& v)
    {
        v = get64(p);
        p += 8;
    }
    void take(const Padding& pad) { p += pad.size; }
};

struct FieldWriter
{
    std::string& out;

    template <typename... Field>
    void operator()(const Field&... fields)
    {
        (put(fields), ...);
    }

    void put(uint8_t v) { out += static_cast<char>(v); }
    void put(uint16_t v) { put16(out, v); }
    void put(int16_t v) { put16(out, static_cast<uint16_t>(v)); }
    void put(uint32_t v) { put32(out, v); }
    void put(uint64_t v) { put64(out, v); }
    void put(const Padding& pad) { out.append(pad.size, '\0'); }
};

} // namespace

template <typename Derived>
Derived FXC::Record<Derived>::decode(const unsigned char* p)
{
    Derived r;
    Derived::fields(r, FieldReader{p});
    return r;
}

template <typename Derived>
void FXC::Record<Derived>::encode(std::string& out) const
{
    Derived::fields(static_cast<const Derived&>(*this), FieldWriter{out});
}

// Each record type needs its line here, because decode and encode are defined only in this file.
template struct FXC::Record<TFXCZipFileHeader>;
template struct FXC::Record<TFXCZipCentralDir>;
template struct FXC::Record<TFXCZipCentralDirEnd>;
template struct FXC::Record<TFXCZip64CentralDirEnd>;
template struct FXC::Record<TFXCZip64CentralDirEndLocator>;
template struct FXC::Record<TFXCCodecHeader>;
