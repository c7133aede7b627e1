#pragma once

#include "archive/FXCFileState.h"
#include "archive/FXCRecords.h"

#include <cstdint>
#include <istream>
#include <memory>
#include <string>
#include <vector>

class TFXCFile;

enum TFXCProcessOperation {
    poNone,
    poAdd,
    poDelete,
    poUpdate,
    poExtract,
    poRename,
    poChangeAttr,
    poChangeComment
};

struct TFXCExtraFieldDataBlock
{
    uint16_t Tag = 0;
    std::string Data;
};

// One directory entry: the central header as read or to be written, and what an update
// needs to write the entry anew.
struct TDirItem
{
    TFXCZipCentralDir CentralDir;
    // UTF-8 with "/" separators; folder entries end in "/".
    std::string Name;
    // The name bytes as the file holds them, written back while `Name` is unchanged, so
    // that names the conversion cannot round-trip stay intact.
    std::string RawName;
    bool RawNameValid = false;
    std::string Comment;
    std::vector<TFXCExtraFieldDataBlock> ExtraFields;
    bool UseZip64 = false;
    uint64_t Zip64UncompressedSize = 0;
    uint64_t Zip64CompressedSize = 0;
    uint64_t Zip64LocalHeaderOffset = 0;
    uint32_t Zip64DiskNumber = 0;
    bool Modified = false;
    // The data of a new entry: the caller's stream, a copy owned by the entry, or the disk
    // file `DiskFileName`.
    std::istream* SourceStream = nullptr;
    std::shared_ptr<const std::string> SourceData;
    bool Tagged = false;
    std::string DiskFileName;
    // An entry copied as it is stored in another open archive, never expanded: its data
    // starts at StoredDataOffset of StoredSource, and StoredLocalExtra is its local extra
    // field without ZIP64 values.
    const TFXCFile* StoredSource = nullptr;
    uint64_t StoredDataOffset = 0;
    std::string StoredLocalExtra;
    // The disk file as it was when it was listed: the entry stands for that content.
    FXCFileState DiskState;
    int CompressionMode = 1;
    TFXCProcessOperation Operation = poNone;
    // Index of this entry in the directory as it was when the running update began.
    int SavedIndex = -1;

    uint64_t compressedSize() const;
    uint64_t uncompressedSize() const;
    uint64_t localHeaderOffset() const;
    void setCompressedSize(uint64_t size);
    void setUncompressedSize(uint64_t size);
    void setLocalHeaderOffset(uint64_t offset);
    bool isFolder() const;
    void setName(const std::string& name);
    // The name with `start` in place of its first `length` bytes. The raw bytes after them
    // are kept where the raw name begins with the same bytes and start is plain ASCII, so a
    // rest the conversion cannot round-trip stays as stored.
    void replaceNameStart(size_t length, const std::string& start);
};
