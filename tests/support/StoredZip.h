/*
 * Builds a ZIP archive in memory whose entries are stored rather than compressed, so each entry's
 * data is written as it stands. Each entry's local header, name and data are appended to body. Its
 * central directory record, which holds that header's offset, is collected separately. The archive
 * ends with the directory placed after the last entry's data, followed by the end record.
 */
#pragma once

#include "archive/FXCRecords.h"

#include <string>
#include <utility>
#include <vector>
#include <zlib.h>

// A standard ZIP with stored entries and raw name bytes, as another tool might write; names are
// taken as they stand.
inline std::string StoredZip(const std::vector<std::pair<std::string, std::string>>& entries,
                             bool reverseDirectory = false)
{
    using namespace FXC;
    std::string body;
    std::string central;
    for (const auto& [name, data] : entries) {
        const auto crc = static_cast<uint32_t>(
            crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
        TFXCZipFileHeader local;
        local.Signature = ZipLocalSignature;
        local.VersionNeeded = 20;
        local.Crc = crc;
        // Since the data is stored, the compressed and uncompressed sizes both equal data.size().
        local.CompressedSize = local.UncompressedSize = static_cast<uint32_t>(data.size());
        local.NameLength = static_cast<uint16_t>(name.size());
        TFXCZipCentralDir c;
        c.Signature = ZipCentralSignature;
        c.VersionMadeBy = c.VersionNeeded = 20;
        c.Crc = crc;
        c.CompressedSize = c.UncompressedSize = local.CompressedSize;
        c.NameLength = local.NameLength;
        c.ExternalAttributes = 0x20;
        // The offset is read before the local header is appended, so it points at the start of
        // this entry's header; the first entry gets 0.
        c.LocalHeaderOffset = static_cast<uint32_t>(body.size());
        local.encode(body);
        body += name + data;
        std::string record;
        c.encode(record);
        record += name;
        // With reverseDirectory each record is put in front, so for entries a, b the directory
        // lists b then a while the data stays in order. Each record keeps its own offset, so it
        // still points at the right header.
        if (reverseDirectory)
            central = record + central;
        else
            central += record;
    }
    TFXCZipCentralDirEnd end;
    end.Signature = ZipEndSignature;
    end.EntriesOnDisk = end.TotalEntries = static_cast<uint16_t>(entries.size());
    end.DirSize = static_cast<uint32_t>(central.size());
    // The directory begins right after the last entry's data, at body.size().
    end.DirOffset = static_cast<uint32_t>(body.size());
    std::string out = body + central;
    end.encode(out);
    return out;
}
