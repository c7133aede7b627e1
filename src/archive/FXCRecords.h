/*
 * Declares the fixed-size records of the archive layout and the constants they are read and
 * written with. Each record inherits Record of itself and lists its fields in byte order in a
 * static fields(record, visit). Only that list sets the order in the file, not the order of the
 * members in the struct. Each ...Size constant equals the sum of the widths its record lists, and
 * a record built with its defaults carries its own signature.
 */
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The fixed-size records of the archive layout, in memory, with their little-endian forms.
namespace FXC {

constexpr uint32_t OwnLocalSignature = 0x05045C61;
constexpr uint32_t OwnCentralSignature = 0x03025C61;
constexpr uint32_t OwnEndSignature = 0x06054141;
constexpr uint32_t ZipLocalSignature = 0x04034B50;
constexpr uint32_t ZipCentralSignature = 0x02014B50;
constexpr uint32_t ZipEndSignature = 0x06054B50;
constexpr uint32_t Zip64EndSignature = 0x06064B50;
constexpr uint32_t Zip64LocatorSignature = 0x07064B50;
constexpr uint32_t DataDescriptorSignature = 0x08074B50;

constexpr uint16_t VersionOwn = 0x4114;
constexpr uint16_t VersionOwnZip64 = 0x412D;
constexpr uint16_t MethodStored = 0;
constexpr uint16_t MethodDeflated = 8;
constexpr uint16_t MethodDeflate64 = 9;
constexpr uint16_t MethodCodec = 254;
constexpr uint16_t MethodCodecRaw = 255;

// Max32 in a 32-bit size or offset field means that the real value is held in the matching ZIP64
// field of TDirItem.
constexpr uint32_t Max32 = 0xFFFFFFFF;
constexpr uint32_t AttrReadOnly = 0x01;
constexpr uint32_t AttrDirectory = 0x10;
constexpr uint32_t AttrArchive = 0x20;

// 30 bytes: the 4-byte signature, seven 16-bit fields and three 32-bit fields of
// TFXCZipFileHeader. The name and extra field follow and are not part of the record.
constexpr size_t LocalHeaderSize = 30;
constexpr size_t CentralHeaderSize = 46;
constexpr size_t EndRecordSize = 22;
constexpr size_t Zip64EndSize = 56;
constexpr size_t Zip64LocatorSize = 20;
// 50 bytes: 24 bytes of TFXCCodecHeader fields plus 26 bytes of Padding.
constexpr size_t CodecHeaderSize = 50;
constexpr size_t LocalZip64BlockSize = 20;
constexpr size_t EndSearchWindow = 65600;

uint16_t get16(const unsigned char* p);
uint32_t get32(const unsigned char* p);
uint64_t get64(const unsigned char* p);
void put16(std::string& out, uint16_t v);
void put32(std::string& out, uint32_t v);
void put64(std::string& out, uint64_t v);

// Zero bytes that stand in a record after its fields.
struct Padding
{
    size_t size = 0;
};

// What a local header and its central directory record share.
struct EntryFields
{
    uint16_t VersionNeeded = 0;
    uint16_t Flags = 0;
    uint16_t Method = 0;
    uint16_t Time = 0;
    uint16_t Date = 0;
    uint32_t Crc = 0;
    uint32_t CompressedSize = 0;
    uint32_t UncompressedSize = 0;
    uint16_t NameLength = 0;
    uint16_t ExtraLength = 0;
};

// A record that lists its fields, in the order they stand, in a static `fields(record, visit)`;
// decoding and encoding walk that one list.
template <typename Derived>
struct Record
{
    // p must hold at least the record's full size; TFXCZipCentralDirEnd, for example, needs
    // EndRecordSize bytes.
    static Derived decode(const unsigned char* p);
    void encode(std::string& out) const;
};

} // namespace FXC

// Its Signature defaults to the own local signature, so a header with the standard ZIP signature
// must have it set before encode.
struct TFXCZipFileHeader : FXC::Record<TFXCZipFileHeader>, FXC::EntryFields
{
    uint32_t Signature = FXC::OwnLocalSignature;

    template <typename Self, typename Visit>
    static void fields(Self& r, Visit&& visit)
    {
        visit(r.Signature, r.VersionNeeded, r.Flags, r.Method, r.Time, r.Date, r.Crc,
              r.CompressedSize, r.UncompressedSize, r.NameLength, r.ExtraLength);
    }
};

struct TFXCZipCentralDir : FXC::Record<TFXCZipCentralDir>, FXC::EntryFields
{
    uint32_t Signature = FXC::OwnCentralSignature;
    uint16_t VersionMadeBy = 0;
    uint16_t CommentLength = 0;
    uint16_t DiskNumberStart = 0;
    uint16_t InternalAttributes = 0;
    uint32_t ExternalAttributes = 0;
    uint32_t LocalHeaderOffset = 0;

    template <typename Self, typename Visit>
    static void fields(Self& r, Visit&& visit)
    {
        // VersionMadeBy, a member of this struct, stands in front of VersionNeeded from
        // EntryFields, because this list fixes the order.
        visit(r.Signature, r.VersionMadeBy, r.VersionNeeded, r.Flags, r.Method, r.Time, r.Date,
              r.Crc, r.CompressedSize, r.UncompressedSize, r.NameLength, r.ExtraLength,
              r.CommentLength, r.DiskNumberStart, r.InternalAttributes, r.ExternalAttributes,
              r.LocalHeaderOffset);
    }
};

struct TFXCZipCentralDirEnd : FXC::Record<TFXCZipCentralDirEnd>
{
    uint32_t Signature = FXC::OwnEndSignature;
    uint16_t DiskNumber = 0;
    uint16_t StartDisk = 0;
    uint16_t EntriesOnDisk = 0;
    uint16_t TotalEntries = 0;
    uint32_t DirSize = 0;
    uint32_t DirOffset = 0;
    uint16_t CommentLength = 0;

    template <typename Self, typename Visit>
    static void fields(Self& r, Visit&& visit)
    {
        visit(r.Signature, r.DiskNumber, r.StartDisk, r.EntriesOnDisk, r.TotalEntries, r.DirSize,
              r.DirOffset, r.CommentLength);
    }
};

struct TFXCZip64CentralDirEnd : FXC::Record<TFXCZip64CentralDirEnd>
{
    uint32_t Signature = FXC::Zip64EndSignature;
    // 44 is Zip64EndSize less the 12 bytes taken by Signature and RecordSize itself.
    uint64_t RecordSize = 44;
    uint16_t VersionMadeBy = 45;
    uint16_t VersionNeeded = 45;
    uint32_t DiskNumber = 0;
    uint32_t StartDisk = 0;
    uint64_t EntriesOnDisk = 0;
    uint64_t TotalEntries = 0;
    uint64_t DirSize = 0;
    uint64_t DirOffset = 0;

    template <typename Self, typename Visit>
    static void fields(Self& r, Visit&& visit)
    {
        visit(r.Signature, r.RecordSize, r.VersionMadeBy, r.VersionNeeded, r.DiskNumber,
              r.StartDisk, r.EntriesOnDisk, r.TotalEntries, r.DirSize, r.DirOffset);
    }
};

struct TFXCZip64CentralDirEndLocator : FXC::Record<TFXCZip64CentralDirEndLocator>
{
    uint32_t Signature = FXC::Zip64LocatorSignature;
    uint32_t StartDisk = 0;
    uint64_t EndOffset = 0;
    uint32_t TotalDisks = 1;

    template <typename Self, typename Visit>
    static void fields(Self& r, Visit&& visit)
    {
        visit(r.Signature, r.StartDisk, r.EndOffset, r.TotalDisks);
    }
};

// WriteBlocks in TFXCCodec writes this header in front of an entry's blocks with zero totals, then
// writes it again over itself once the counts are known.
struct TFXCCodecHeader : FXC::Record<TFXCCodecHeader>
{
    uint32_t BlockSize = 0;
    uint32_t TotalSize = 0;
    uint32_t UncompressedSize = 0;
    uint32_t Crc = 0;
    uint32_t BlockCount = 0;
    uint8_t Algorithm = 0;
    uint8_t Mode = 0;
    // readCodecEntry accepts only this value and Algorithm 0.
    int16_t Cipher = -1;

    template <typename Self, typename Visit>
    static void fields(Self& r, Visit&& visit)
    {
        // The Padding writes 26 zero bytes and skips 26 bytes on read, so that room is never
        // checked.
        visit(r.BlockSize, r.TotalSize, r.UncompressedSize, r.Crc, r.BlockCount, r.Algorithm,
              r.Mode, r.Cipher, FXC::Padding{26});
    }
};
