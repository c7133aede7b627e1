/*
 * Keeps each 32-bit central header field in step with its ZIP64 counterpart. RawName stays in use
 * only while it still matches Name.
 */
#include "archive/TDirItem.h"

#include <algorithm>

using FXC::Max32;

uint64_t TDirItem::compressedSize() const
{
    return CentralDir.CompressedSize == Max32 ? Zip64CompressedSize : CentralDir.CompressedSize;
}

uint64_t TDirItem::uncompressedSize() const
{
    return CentralDir.UncompressedSize == Max32 ? Zip64UncompressedSize
                                                : CentralDir.UncompressedSize;
}

uint64_t TDirItem::localHeaderOffset() const
{
    return CentralDir.LocalHeaderOffset == Max32 ? Zip64LocalHeaderOffset
                                                 : CentralDir.LocalHeaderOffset;
}

void TDirItem::setCompressedSize(uint64_t size)
{
    // The test is >= because a size of exactly 0xFFFFFFFF would read back as the marker. A size of
    // 5,000,000,000 gives CompressedSize Max32, Zip64CompressedSize 5,000,000,000 and UseZip64
    // true.
    if (size >= Max32) {
        CentralDir.CompressedSize = Max32;
        Zip64CompressedSize = size;
        UseZip64 = true;
    } else {
        CentralDir.CompressedSize = static_cast<uint32_t>(size);
    }
}

void TDirItem::setUncompressedSize(uint64_t size)
{
    if (size >= Max32) {
        CentralDir.UncompressedSize = Max32;
        Zip64UncompressedSize = size;
        UseZip64 = true;
    } else {
        CentralDir.UncompressedSize = static_cast<uint32_t>(size);
    }
}

void TDirItem::setLocalHeaderOffset(uint64_t offset)
{
    if (offset >= Max32) {
        CentralDir.LocalHeaderOffset = Max32;
        Zip64LocalHeaderOffset = offset;
        UseZip64 = true;
    } else {
        CentralDir.LocalHeaderOffset = static_cast<uint32_t>(offset);
    }
}

bool TDirItem::isFolder() const
{
    return (CentralDir.ExternalAttributes & FXC::AttrDirectory) != 0;
}

void TDirItem::setName(const std::string& name)
{
    // The names are compared before the assignment, so setting the same name again keeps RawName
    // in use.
    if (name != Name)
        RawNameValid = false;
    Name = name;
}

void TDirItem::replaceNameStart(size_t length, const std::string& start)
{
    length = std::min(length, Name.size());
    const bool ascii = std::all_of(start.begin(), start.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    // Example: Name "docs/报告.txt" with RawName "docs/" plus GB18030 bytes, and replaceNameStart(5,
    // "old/"), gives Name "old/报告.txt" and RawName "old/" plus the same bytes. A start that is not
    // ASCII drops the raw name instead.
    const bool rawAlike = RawNameValid && ascii && RawName.size() >= length &&
                          RawName.compare(0, length, Name, 0, length) == 0;
    Name = start + Name.substr(length);
    if (rawAlike)
        RawName = start + RawName.substr(length);
    else
        RawNameValid = false;
}
