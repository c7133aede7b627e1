#include "archive/FXCRecords.h"

namespace FXC {

uint16_t get16(const unsigned char* p)
{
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

using namespace FXC;

TFXCZipFileHeader TFXCZipFileHeader::decode(const unsigned char* p)
{
    TFXCZipFileHeader h;
    h.Signature = get32(p);
    h.VersionNeeded = get16(p + 4);
    h.Flags = get16(p + 6);
    h.Method = get16(p + 8);
    h.Time = get16(p + 10);
    h.Date = get16(p + 12);
    h.Crc = get32(p + 14);
    h.CompressedSize = get32(p + 18);
    h.UncompressedSize = get32(p + 22);
    h.NameLength = get16(p + 26);
    h.ExtraLength = get16(p + 28);
    return h;
}

void TFXCZipFileHeader::encode(std::string& out) const
{
    put32(out, Signature);
    put16(out, VersionNeeded);
    put16(out, Flags);
    put16(out, Method);
    put16(out, Time);
    put16(out, Date);
    put32(out, Crc);
    put32(out, CompressedSize);
    put32(out, UncompressedSize);
    put16(out, NameLength);
    put16(out, ExtraLength);
}

TFXCZipCentralDir TFXCZipCentralDir::decode(const unsigned char* p)
{
    TFXCZipCentralDir c;
    c.Signature = get32(p);
    c.VersionMadeBy = get16(p + 4);
    c.VersionNeeded = get16(p + 6);
    c.Flags = get16(p + 8);
    c.Method = get16(p + 10);
    c.Time = get16(p + 12);
    c.Date = get16(p + 14);
    c.Crc = get32(p + 16);
    c.CompressedSize = get32(p + 20);
    c.UncompressedSize = get32(p + 24);
    c.NameLength = get16(p + 28);
    c.ExtraLength = get16(p + 30);
    c.CommentLength = get16(p + 32);
    c.DiskNumberStart = get16(p + 34);
    c.InternalAttributes = get16(p + 36);
    c.ExternalAttributes = get32(p + 38);
    c.LocalHeaderOffset = get32(p + 42);
    return c;
}

void TFXCZipCentralDir::encode(std::string& out) const
{
    put32(out, Signature);
    put16(out, VersionMadeBy);
    put16(out, VersionNeeded);
    put16(out, Flags);
    put16(out, Method);
    put16(out, Time);
    put16(out, Date);
    put32(out, Crc);
    put32(out, CompressedSize);
    put32(out, UncompressedSize);
    put16(out, NameLength);
    put16(out, ExtraLength);
    put16(out, CommentLength);
    put16(out, DiskNumberStart);
    put16(out, InternalAttributes);
    put32(out, ExternalAttributes);
    put32(out, LocalHeaderOffset);
}

TFXCZipCentralDirEnd TFXCZipCentralDirEnd::decode(const unsigned char* p)
{
    TFXCZipCentralDirEnd e;
    e.Signature = get32(p);
    e.DiskNumber = get16(p + 4);
    e.StartDisk = get16(p + 6);
    e.EntriesOnDisk = get16(p + 8);
    e.TotalEntries = get16(p + 10);
    e.DirSize = get32(p + 12);
    e.DirOffset = get32(p + 16);
    e.CommentLength = get16(p + 20);
    return e;
}

void TFXCZipCentralDirEnd::encode(std::string& out) const
{
    put32(out, Signature);
    put16(out, DiskNumber);
    put16(out, StartDisk);
    put16(out, EntriesOnDisk);
    put16(out, TotalEntries);
    put32(out, DirSize);
    put32(out, DirOffset);
    put16(out, CommentLength);
}

TFXCZip64CentralDirEnd TFXCZip64CentralDirEnd::decode(const unsigned char* p)
{
    TFXCZip64CentralDirEnd e;
    e.Signature = get32(p);
    e.RecordSize = get64(p + 4);
    e.VersionMadeBy = get16(p + 12);
    e.VersionNeeded = get16(p + 14);
    e.DiskNumber = get32(p + 16);
    e.StartDisk = get32(p + 20);
    e.EntriesOnDisk = get64(p + 24);
    e.TotalEntries = get64(p + 32);
    e.DirSize = get64(p + 40);
    e.DirOffset = get64(p + 48);
    return e;
}

void TFXCZip64CentralDirEnd::encode(std::string& out) const
{
    put32(out, Signature);
    put64(out, RecordSize);
    put16(out, VersionMadeBy);
    put16(out, VersionNeeded);
    put32(out, DiskNumber);
    put32(out, StartDisk);
    put64(out, EntriesOnDisk);
    put64(out, TotalEntries);
    put64(out, DirSize);
    put64(out, DirOffset);
}

TFXCZip64CentralDirEndLocator TFXCZip64CentralDirEndLocator::decode(const unsigned char* p)
{
    TFXCZip64CentralDirEndLocator l;
    l.Signature = get32(p);
    l.StartDisk = get32(p + 4);
    l.EndOffset = get64(p + 8);
    l.TotalDisks = get32(p + 16);
    return l;
}

void TFXCZip64CentralDirEndLocator::encode(std::string& out) const
{
    put32(out, Signature);
    put32(out, StartDisk);
    put64(out, EndOffset);
    put32(out, TotalDisks);
}

TFXCCodecHeader TFXCCodecHeader::decode(const unsigned char* p)
{
    TFXCCodecHeader h;
    h.BlockSize = get32(p);
    h.TotalSize = get32(p + 4);
    h.UncompressedSize = get32(p + 8);
    h.Crc = get32(p + 12);
    h.BlockCount = get32(p + 16);
    h.Algorithm = p[20];
    h.Mode = p[21];
    h.Cipher = static_cast<int16_t>(get16(p + 22));
    return h;
}

void TFXCCodecHeader::encode(std::string& out) const
{
    put32(out, BlockSize);
    put32(out, TotalSize);
    put32(out, UncompressedSize);
    put32(out, Crc);
    put32(out, BlockCount);
    out += static_cast<char>(Algorithm);
    out += static_cast<char>(Mode);
    put16(out, static_cast<uint16_t>(Cipher));
    out.append(26, '\0');
}
