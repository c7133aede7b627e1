#include "archive/TFXCDirManager.h"

#include "archive/EFXCException.h"
#include "archive/FXCNames.h"
#include "archive/TFXCFile.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <unordered_set>
#include <zlib.h>

using namespace FXC;

namespace {

char upperAscii(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// The Info-ZIP Unicode Path extra field: version 1, the CRC-32 of the header's name, the
// name in UTF-8.
constexpr uint16_t UnicodePathTag = 0x7075;

uint32_t crc32Of(const std::string& bytes)
{
    return static_cast<uint32_t>(::crc32(::crc32(0, nullptr, 0),
                                         reinterpret_cast<const Bytef*>(bytes.data()),
                                         static_cast<uInt>(bytes.size())));
}

bool sameText(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return upperAscii(x) == upperAscii(y);
           });
}

// Finds one signature forward through a file, one window at a time, for searches whose
// starting points never go back: a file full of signatures costs one pass and one window
// of memory, and a header found is read from the window, not from the file.
class SignatureCursor
{
public:
    SignatureCursor(const TFXCFile& file, uint32_t signature)
        : file(file), size(file.size()), signature(signature), buffer(Window)
    {
    }

    // The first position from `from` on where the signature starts; -1 when there is none,
    // or when fewer than `minTail` bytes follow the first one found.
    int64_t next(uint64_t from, size_t minTail)
    {
        // A search from before the last hit ends at that hit again: no rescan.
        if (!(searched && from >= searchedFrom && from <= hit)) {
            searched = true;
            searchedFrom = from;
            hit = find(from);
        }
        if (hit == NotFound || size - hit < minTail)
            return -1;
        return static_cast<int64_t>(hit);
    }

    // `count` bytes from `position`, read from the window when it holds them; nullptr when
    // the file ends first.
    const unsigned char* bytesAt(uint64_t position, size_t count)
    {
        if (position < start || position + count > start + length) {
            if (!fill(position))
                return nullptr;
        }
        return position + count <= start + length ? &buffer[position - start] : nullptr;
    }

private:
    static constexpr size_t Window = 65536;
    static constexpr uint64_t NotFound = UINT64_MAX;

    uint64_t find(uint64_t from)
    {
        for (;;) {
            if ((from < start || from + 4 > start + length) && (from + 4 > size || !fill(from)))
                return NotFound;
            for (size_t i = static_cast<size_t>(from - start); i + 4 <= length; ++i) {
                if (get32(&buffer[i]) == signature)
                    return start + i;
            }
            if (start + length >= size)
                return NotFound;
            from = start + length - 3;
        }
    }

    bool fill(uint64_t from)
    {
        const size_t n = static_cast<size_t>(std::min<uint64_t>(Window, size - from));
        length = 0;
        if (file.readAt(from, buffer.data(), n) != n)
            return false;
        start = from;
        length = n;
        return true;
    }

    const TFXCFile& file;
    const uint64_t size;
    const uint32_t signature;
    std::vector<unsigned char> buffer;
    uint64_t start = 0;
    size_t length = 0;
    bool searched = false;
    uint64_t searchedFrom = 0;
    uint64_t hit = NotFound;
};

// The local headers at rising positions, read a window at a time: headers close together
// cost one read for many, headers far apart a small read each.
class HeaderWindow
{
public:
    HeaderWindow(const TFXCFile& file, const std::vector<uint64_t>& positions)
        : file(file), size(file.size()), positions(positions)
    {
    }

    // The bytes of the header at positions[i]; nullptr when the file ends first.
    const unsigned char* at(size_t i)
    {
        const uint64_t position = positions[i];
        if (position > size || size - position < LocalHeaderSize)
            return nullptr;
        if (position < start || position + LocalHeaderSize > start + length) {
            uint64_t reach = position + LocalHeaderSize;
            for (size_t j = i + 1;
                 j < positions.size() && positions[j] - position <= Window - LocalHeaderSize &&
                 positions[j] - positions[j - 1] <= 4096;
                 ++j)
                reach = positions[j] + LocalHeaderSize;
            length = static_cast<size_t>(std::min(reach, size) - position);
            buffer.resize(length);
            if (file.readAt(position, buffer.data(), length) != length) {
                length = 0;
                return nullptr;
            }
            start = position;
        }
        return &buffer[position - start];
    }

private:
    static constexpr uint64_t Window = 65536;

    const TFXCFile& file;
    const uint64_t size;
    const std::vector<uint64_t>& positions;
    std::vector<unsigned char> buffer;
    uint64_t start = 0;
    size_t length = 0;
};

} // namespace

TFXCDirManager::TFXCDirManager(TFXCFile& stream) : Stream(stream)
{
    InitCentralDirEnd();
}

void TFXCDirManager::InitCentralDirEnd()
{
    CurrentDir.clear();
    CentralDirEnd = TFXCZipCentralDirEnd{};
    CentralDirEnd.Signature = OwnEndSignature;
}

bool TFXCDirManager::usesZipSignatures() const
{
    return CentralDirEnd.Signature == ZipEndSignature;
}

uint32_t TFXCDirManager::localSignature() const
{
    return usesZipSignatures() ? ZipLocalSignature : OwnLocalSignature;
}

uint32_t TFXCDirManager::centralSignature() const
{
    return usesZipSignatures() ? ZipCentralSignature : OwnCentralSignature;
}

int TFXCDirManager::FileExists(const std::string& name) const
{
    for (size_t i = 0; i < CurrentDir.size(); ++i)
        if (sameText(CurrentDir[i].Name, name))
            return static_cast<int>(i);
    return -1;
}

std::string TFXCDirManager::IndexKey(const std::string& name)
{
    std::string key = name;
    std::transform(key.begin(), key.end(), key.begin(), upperAscii);
    return key;
}

int TFXCDirManager::FileSpelt(const std::string& name) const
{
    for (size_t i = 0; i < CurrentDir.size(); ++i)
        if (CurrentDir[i].Name == name)
            return static_cast<int>(i);
    return -1;
}

std::vector<bool> TFXCDirManager::CaseLookalikes(const TFXCDirArray& entries,
                                                 const std::function<bool(std::string_view)>& own)
{
    // Each name and folder part of an entry: "a/b/c" is "a", "a/b" and "a/b/c".
    const auto eachPart = [&entries](size_t i, const auto& visit) {
        std::string_view name = entries[i].Name;
        while (!name.empty() && name.back() == '/')
            name.remove_suffix(1);
        for (size_t end = name.find('/');; end = name.find('/', end + 1)) {
            visit(name.substr(0, end));
            if (end == std::string_view::npos)
                break;
        }
    };
    // Every spelling of each name and folder, by key, in the order they first appear.
    struct Spellings
    {
        std::vector<std::string> parts;
        size_t depth = 0;
        std::string standing;
    };
    std::unordered_map<std::string, Spellings> spelt;
    std::unordered_set<std::string> seen;
    for (size_t i = 0; i < entries.size(); ++i)
        eachPart(i, [&spelt, &seen](std::string_view part) {
            if (!seen.emplace(part).second)
                return;
            Spellings& name = spelt[IndexKey(std::string(part))];
            name.parts.emplace_back(part);
            name.depth = size_t(std::count(part.begin(), part.end(), '/'));
        });
    // Folders first: a spelling stands for its name only inside the spelling that stands for
    // its folder, so the whole name's own spelling is one whose every part stands. Among
    // those the first that own accepts, else the first.
    std::vector<Spellings*> byDepth;
    byDepth.reserve(spelt.size());
    for (auto& [key, name] : spelt)
        byDepth.push_back(&name);
    std::sort(byDepth.begin(), byDepth.end(),
              [](const Spellings* a, const Spellings* b) { return a->depth < b->depth; });
    for (Spellings* name : byDepth) {
        int best = -1;
        for (const std::string& part : name->parts) {
            const size_t slash = part.rfind('/');
            const bool placed =
                slash == std::string::npos ||
                spelt.at(IndexKey(part.substr(0, slash))).standing == part.substr(0, slash);
            const int rank = (placed ? 2 : 0) + (own(part) ? 1 : 0);
            if (rank > best) {
                best = rank;
                name->standing = part;
            }
        }
    }
    // A later entry of a name met before stands for nothing: the first one is read.
    std::unordered_set<std::string_view> met;
    std::vector<bool> lookalikes(entries.size(), false);
    for (size_t i = 0; i < entries.size(); ++i) {
        lookalikes[i] = !met.insert(entries[i].Name).second;
        eachPart(i, [&](std::string_view part) {
            if (spelt.at(IndexKey(std::string(part))).standing != part)
                lookalikes[i] = true;
        });
    }
    return lookalikes;
}

TFXCDirManager::NameIndex TFXCDirManager::IndexNames() const
{
    NameIndex index;
    // The first of equal names is the one FileExists gives.
    for (size_t i = 0; i < CurrentDir.size(); ++i)
        index.emplace(IndexKey(CurrentDir[i].Name), static_cast<int>(i));
    return index;
}

bool TFXCDirManager::GetCentralDirEnd(TFXCZipCentralDirEnd& end, int64_t& position,
                                      uint32_t signature)
{
    position = -1;
    end = TFXCZipCentralDirEnd{};
    Comment.clear();
    const uint64_t size = Stream.size();
    const size_t window = static_cast<size_t>(std::min<uint64_t>(size, EndSearchWindow));
    std::vector<unsigned char> buffer(window);
    if (window < EndRecordSize || Stream.readAt(size - window, buffer.data(), window) != window)
        return false;
    for (size_t i = window - 4 + 1; i-- > 0;) {
        if (get32(&buffer[i]) != signature || window - i < EndRecordSize)
            continue;
        const TFXCZipCentralDirEnd candidate = TFXCZipCentralDirEnd::decode(&buffer[i]);
        if (candidate.CommentLength != window - i - EndRecordSize)
            continue;
        end = candidate;
        position = static_cast<int64_t>(size - window + i);
        const char* text = reinterpret_cast<const char*>(buffer.data() + i + EndRecordSize);
        Comment.assign(text, strnlen(text, candidate.CommentLength));
        return true;
    }
    return false;
}

void TFXCDirManager::LoadDir()
{
    InitCentralDirEnd();
    StubSize = 0;
    IsZip64 = false;
    TFXCZipCentralDirEnd end;
    int64_t position = -1;
    if (!GetCentralDirEnd(end, position, OwnEndSignature) &&
        !GetCentralDirEnd(end, position, ZipEndSignature)) {
        RecoverDirFromLocalHeaders();
        return;
    }
    CentralDirEnd = end;
    uint64_t count = end.TotalEntries;
    uint64_t dirSize = end.DirSize;
    uint64_t at = static_cast<uint64_t>(position);
    const uint64_t fileSize = Stream.size();
    unsigned char raw[Zip64EndSize];
    if (at >= Zip64LocatorSize &&
        Stream.readAt(at - Zip64LocatorSize, raw, Zip64LocatorSize) == Zip64LocatorSize &&
        get32(raw) == Zip64LocatorSignature) {
        IsZip64 = true;
        Zip64Locator = TFXCZip64CentralDirEndLocator::decode(raw);
        at -= Zip64LocatorSize;
        const uint64_t recordAt = Zip64Locator.EndOffset;
        if (at < Zip64EndSize || recordAt > fileSize - Zip64EndSize ||
            Stream.readAt(recordAt, raw, Zip64EndSize) != Zip64EndSize ||
            get32(raw) != Zip64EndSignature)
            throw EFXCException(40);
        Zip64End = TFXCZip64CentralDirEnd::decode(raw);
        at -= Zip64EndSize;
        count = Zip64End.TotalEntries;
        dirSize = Zip64End.DirSize;
    }
    if (dirSize > at)
        throw EFXCException(48);
    DirStart = at - dirSize;
    // Without ZIP64 a count field of 0xFFFF may stand for more entries: read what is there.
    const bool countKnown = IsZip64 || end.TotalEntries != 0xFFFF;
    if (countKnown && count > dirSize / CentralHeaderSize)
        throw EFXCException(48);
    if (count > MaxEntries || dirSize / CentralHeaderSize > MaxEntries * 4)
        throw EFXCException(48);
    std::string dir(static_cast<size_t>(dirSize), '\0');
    if (Stream.readAt(DirStart, dir.data(), dir.size()) != dir.size())
        throw EFXCException(48);
    parseEntries(dir);
    // The records are what counts; a count that disagrees with them is damage, unless it
    // is theirs cut to 16 bits by a writer without ZIP64.
    const uint64_t found = CurrentDir.size();
    const bool wrapped = !IsZip64 && (found & 0xFFFF) == count;
    if (countKnown && found != count && !wrapped)
        throw EFXCException(48);
    const uint32_t disk = IsZip64 ? Zip64Locator.TotalDisks - 1 : end.DiskNumber;
    if (disk == 0 || (!IsZip64 && disk == 0xFFFF)) {
        CalculateStubSize(static_cast<int64_t>(at),
                          IsZip64 ? Zip64End.DirOffset : uint64_t(end.DirOffset));
        ApplyStubOffset();
    }
    CheckOverlaps();
}

void TFXCDirManager::parseEntries(const std::string& dir)
{
    const auto* p = reinterpret_cast<const unsigned char*>(dir.data());
    size_t offset = 0;
    // Records are read while the directory's bytes last.
    while (dir.size() - offset >= CentralHeaderSize) {
        const uint32_t signature = get32(p + offset);
        if (signature != OwnCentralSignature && signature != ZipCentralSignature)
            throw EFXCException(48);
        if (CurrentDir.size() >= MaxEntries)
            throw EFXCException(48);
        TDirItem item;
        item.CentralDir = TFXCZipCentralDir::decode(p + offset);
        const TFXCZipCentralDir& c = item.CentralDir;
        offset += CentralHeaderSize;
        if (dir.size() - offset < size_t(c.NameLength) + c.ExtraLength + c.CommentLength)
            throw EFXCException(48);
        item.RawName.assign(dir, offset, c.NameLength);
        item.RawNameValid = true;
        item.Name = FXCNames::decode(item.RawName, c.Flags);
        offset += c.NameLength;
        parseExtraField(item, p + offset, c.ExtraLength);
        offset += c.ExtraLength;
        item.Comment.assign(dir, offset, c.CommentLength);
        offset += c.CommentLength;
        CurrentDir.push_back(std::move(item));
    }
}

void TFXCDirManager::CheckOverlaps() const
{
    // Each entry's local header, name, extra field and data end before the next entry
    // begins: entries that share data, or whose headers hide in another's name or extra
    // field, would expand a small file into a huge one.
    std::vector<std::pair<uint64_t, uint64_t>> entries;
    entries.reserve(CurrentDir.size());
    for (const TDirItem& item : CurrentDir) {
        if (item.isFolder() && item.compressedSize() == 0)
            continue;
        entries.emplace_back(item.localHeaderOffset(), item.compressedSize());
    }
    std::sort(entries.begin(), entries.end());
    std::vector<uint64_t> starts;
    starts.reserve(entries.size());
    for (const auto& entry : entries)
        starts.push_back(entry.first);
    HeaderWindow headers(Stream, starts);
    uint64_t end = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
        const auto [start, compressed] = entries[i];
        if (start < end)
            throw EFXCException(48);
        // The lengths a reader skips are the local header's; one that cannot be read leaves
        // the entry to fail when it is read.
        uint64_t length = LocalHeaderSize;
        if (const unsigned char* raw = headers.at(i)) {
            const TFXCZipFileHeader local = TFXCZipFileHeader::decode(raw);
            length += uint64_t(local.NameLength) + local.ExtraLength;
        }
        if (compressed > UINT64_MAX - length || length + compressed > UINT64_MAX - start)
            throw EFXCException(48);
        end = start + length + compressed;
    }
}

void TFXCDirManager::parseExtraField(TDirItem& item, const unsigned char* p, size_t size)
{
    size_t offset = 0;
    while (size - offset >= 4) {
        TFXCExtraFieldDataBlock block;
        block.Tag = get16(p + offset);
        const size_t length = std::min<size_t>(get16(p + offset + 2), size - offset - 4);
        const unsigned char* data = p + offset + 4;
        block.Data.assign(reinterpret_cast<const char*>(data), length);
        offset += 4 + length;
        if (block.Tag == UnicodePathTag && length > 5 && data[0] == 1 &&
            get32(data + 1) == crc32Of(item.RawName)) {
            const std::string_view name(reinterpret_cast<const char*>(data + 5), length - 5);
            if (FXCNames::IsValidUtf8(name))
                item.Name = FXCNames::withSlashes(name.substr(0, name.find('\0')));
        }
        if (block.Tag == 1) {
            item.UseZip64 = true;
            size_t at = 0;
            auto take64 = [&](uint64_t& value) {
                if (length - at >= 8) {
                    value = get64(data + at);
                    at += 8;
                }
            };
            const TFXCZipCentralDir& c = item.CentralDir;
            if (c.UncompressedSize == Max32)
                take64(item.Zip64UncompressedSize);
            if (c.CompressedSize == Max32)
                take64(item.Zip64CompressedSize);
            if (c.LocalHeaderOffset == Max32)
                take64(item.Zip64LocalHeaderOffset);
            if (c.DiskNumberStart == 0xFFFF && length - at >= 4)
                item.Zip64DiskNumber = get16(data + at);
        }
        item.ExtraFields.push_back(std::move(block));
    }
}

bool TFXCDirManager::IsLocalHeaderOf(int64_t position, const TDirItem& item) const
{
    unsigned char raw[LocalHeaderSize];
    if (Stream.readAt(static_cast<uint64_t>(position), raw, sizeof raw) != sizeof raw)
        return false;
    return MatchesLocalHeader(raw, uint64_t(position), Stream.size(), item);
}

bool TFXCDirManager::MatchesLocalHeader(const unsigned char* raw, uint64_t position,
                                        uint64_t fileSize, const TDirItem& item)
{
    const TFXCZipFileHeader h = TFXCZipFileHeader::decode(raw);
    const TFXCZipCentralDir& c = item.CentralDir;
    return (h.Signature == OwnLocalSignature || h.Signature == ZipLocalSignature) &&
           position + LocalHeaderSize + h.NameLength <= fileSize &&
           h.VersionNeeded == c.VersionNeeded && h.Method == c.Method && h.Time == c.Time &&
           h.Date == c.Date && h.Crc == c.Crc && h.CompressedSize == c.CompressedSize &&
           h.UncompressedSize == c.UncompressedSize;
}

void TFXCDirManager::CalculateStubSize(int64_t endPosition, uint64_t statedDirStart)
{
    if (CurrentDir.empty()) {
        StubSize = endPosition;
        return;
    }
    StubSize = 0;
    const TDirItem& first = CurrentDir.front();
    const uint64_t start = first.localHeaderOffset();
    if (start >= Stream.size())
        return;
    // Data put in front of an archive moves its directory as far as its entries: where the
    // directory stands against where it says it begins tells where the first header lies,
    // without reading what was put in front (which may be megabytes of lookalike headers).
    if (statedDirStart != Max32 && DirStart > statedDirStart &&
        DirStart - statedDirStart <= Stream.size() - start) {
        const uint64_t moved = start + (DirStart - statedDirStart);
        unsigned char raw[LocalHeaderSize];
        if (Stream.readAt(moved, raw, sizeof raw) == sizeof raw && get32(raw) == localSignature() &&
            MatchesLocalHeader(raw, moved, Stream.size(), first)) {
            StubSize = int64_t(moved);
            return;
        }
    }
    // A forward pass from the stated offset: the header is normally right there, and a
    // large archive is not read as a whole to find it.
    const uint64_t size = Stream.size();
    const uint32_t signature = localSignature();
    constexpr size_t window = 65536;
    std::vector<unsigned char> buffer(window);
    for (uint64_t at = start; at + 4 <= size; at += window - 3) {
        const size_t n = static_cast<size_t>(std::min<uint64_t>(window, size - at));
        if (Stream.readAt(at, buffer.data(), n) != n)
            return;
        for (size_t i = 0; i + 4 <= n; ++i) {
            if (get32(&buffer[i]) != signature)
                continue;
            // A candidate inside the buffer is checked there: a flood of signatures costs
            // no read each.
            const bool match = i + LocalHeaderSize <= n
                                   ? MatchesLocalHeader(&buffer[i], at + i, size, first)
                                   : IsLocalHeaderOf(int64_t(at + i), first);
            if (match) {
                StubSize = int64_t(at + i);
                return;
            }
        }
        if (at + n >= size)
            return;
    }
}

void TFXCDirManager::ApplyStubOffset()
{
    const auto first = std::find_if(CurrentDir.begin(), CurrentDir.end(), [](const TDirItem& i) {
        return i.CentralDir.CompressedSize != 0;
    });
    if (first == CurrentDir.end() || first->CentralDir.LocalHeaderOffset >= uint64_t(StubSize))
        return;
    for (TDirItem& item : CurrentDir)
        if (!item.isFolder() && item.CentralDir.LocalHeaderOffset != Max32)
            item.setLocalHeaderOffset(uint64_t(item.CentralDir.LocalHeaderOffset) +
                                      uint64_t(StubSize));
}

void TFXCDirManager::RecoverDirFromLocalHeaders()
{
    const uint64_t size = Stream.size();
    SignatureCursor headers(Stream, localSignature());
    SignatureCursor descriptors(Stream, DataDescriptorSignature);
    int64_t p = headers.next(0, LocalHeaderSize);
    if (p < 0)
        throw EFXCException(35);
    // Nothing here is known to be free: a later update appends after all of it.
    DirStart = size;
    StubSize = static_cast<int64_t>(size);
    for (; p >= 0; p = headers.next(uint64_t(p) + 4, LocalHeaderSize)) {
        const unsigned char* raw = headers.bytesAt(uint64_t(p), LocalHeaderSize);
        if (!raw)
            break;
        const TFXCZipFileHeader h = TFXCZipFileHeader::decode(raw);
        if (h.CompressedSize >= size || h.ExtraLength > 260)
            continue;
        // Every entry is at least a header: a file cannot hold more of them than this.
        if (CurrentDir.size() >= MaxEntries)
            throw EFXCException(48);
        TDirItem item;
        TFXCZipCentralDir& c = item.CentralDir;
        c.Signature = centralSignature();
        static_cast<FXC::EntryFields&>(c) = h;
        c.VersionMadeBy = h.VersionNeeded;
        c.ExtraLength = 0;
        c.ExternalAttributes =
            (h.UncompressedSize != 0 || (h.Flags & 8) != 0) ? AttrArchive : AttrDirectory;
        c.LocalHeaderOffset = static_cast<uint32_t>(p);
        if (uint64_t(p) >= Max32)
            item.setLocalHeaderOffset(uint64_t(p));
        const size_t nameLength = std::min<size_t>(h.NameLength, 256);
        std::string name(nameLength, '\0');
        if (Stream.readAt(uint64_t(p) + LocalHeaderSize, name.data(), nameLength) != nameLength)
            name.clear();
        item.Name = FXCNames::decode(name, h.Flags);
        c.NameLength = static_cast<uint16_t>(name.size());
        if ((h.Flags & 8) != 0) {
            const int64_t d = descriptors.next(uint64_t(p), 16);
            const unsigned char* desc = d >= 0 ? descriptors.bytesAt(uint64_t(d), 16) : nullptr;
            if (desc) {
                c.Crc = get32(desc + 4);
                c.CompressedSize = get32(desc + 8);
                c.UncompressedSize = get32(desc + 12);
            }
        }
        CurrentDir.push_back(std::move(item));
    }
    // Signatures with no header that passes are no archive, not an empty one.
    if (CurrentDir.empty())
        throw EFXCException(35);
    // Headers found inside another entry's data would share it, as in a damaged directory.
    CheckOverlaps();
}

std::string TFXCDirManager::centralExtra(const TDirItem& item) const
{
    const TFXCZipCentralDir& c = item.CentralDir;
    std::string values;
    if (c.UncompressedSize == Max32)
        put64(values, item.Zip64UncompressedSize);
    if (c.CompressedSize == Max32)
        put64(values, item.Zip64CompressedSize);
    if (c.LocalHeaderOffset == Max32)
        put64(values, item.Zip64LocalHeaderOffset);
    if (c.DiskNumberStart == 0xFFFF)
        put32(values, item.Zip64DiskNumber);
    std::string extra;
    if (!values.empty()) {
        put16(extra, 1);
        put16(extra, static_cast<uint16_t>(values.size()));
        extra += values;
    }
    for (const TFXCExtraFieldDataBlock& block : item.ExtraFields) {
        if (block.Tag == 1)
            continue;
        put16(extra, block.Tag);
        put16(extra, static_cast<uint16_t>(block.Data.size()));
        extra += block.Data;
    }
    return extra;
}

void TFXCDirManager::SaveDir()
{
    Stream.seekEnd();
    const uint64_t dirStart = Stream.position();
    std::string buffer;
    for (TDirItem& item : CurrentDir) {
        const std::string name =
            item.RawNameValid ? item.RawName : FXCNames::encode(item.Name, item.CentralDir.Flags);
        const std::string extra = centralExtra(item);
        if (item.Comment.size() > 0xFFFF)
            item.Comment.resize(0xFFFF);
        TFXCZipCentralDir c = item.CentralDir;
        c.NameLength = static_cast<uint16_t>(name.size());
        c.ExtraLength = static_cast<uint16_t>(extra.size());
        c.CommentLength = static_cast<uint16_t>(item.Comment.size());
        item.CentralDir = c;
        c.encode(buffer);
        buffer += name;
        buffer += extra;
        buffer += item.Comment;
    }
    if (Stream.write(buffer.data(), buffer.size()) != buffer.size())
        throw EFXCException(46);
    const uint64_t dirSize = buffer.size();
    const uint64_t count = CurrentDir.size();
    TFXCZipCentralDirEnd& end = CentralDirEnd;
    end.DiskNumber = end.StartDisk = 0;
    end.EntriesOnDisk = end.TotalEntries = static_cast<uint16_t>(count > 65534 ? 0xFFFF : count);
    end.DirSize = static_cast<uint32_t>(std::min<uint64_t>(dirSize, Max32));
    end.DirOffset = static_cast<uint32_t>(std::min<uint64_t>(dirStart, Max32));
    if (Comment.size() > 0xFFFF)
        Comment.resize(0xFFFF);
    end.CommentLength = static_cast<uint16_t>(Comment.size());
    std::string tail;
    // Beyond 65534 entries the count only fits the ZIP64 records, so they are written too.
    if (Stream.position() >= Max32 || count > 65534) {
        Zip64End = TFXCZip64CentralDirEnd{};
        Zip64End.EntriesOnDisk = Zip64End.TotalEntries = count;
        Zip64End.DirSize = dirSize;
        Zip64End.DirOffset = dirStart;
        Zip64Locator = TFXCZip64CentralDirEndLocator{};
        Zip64Locator.EndOffset = Stream.position();
        Zip64End.encode(tail);
        Zip64Locator.encode(tail);
    }
    end.encode(tail);
    tail += Comment;
    if (Stream.write(tail.data(), tail.size()) != tail.size())
        throw EFXCException(46);
    DirStart = dirStart;
}
