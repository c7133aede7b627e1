#pragma once

#include "archive/TDirItem.h"

#include <cstdint>
#include <string>

// Answer to a failing entry inside an update or a multi-entry extraction.
enum TFXCAction { fxaRetry, fxaIgnore, fxaAbort };

// How an add, delete or multi-entry extraction ended, so that a caller never takes a
// partial result for a complete one.
enum class TFXCOutcome {
    Completed,  // every entry was processed
    Incomplete, // entries failed and were left out (Ignore); the rest is done
    Aborted     // stopped on Abort; an update has been rolled back byte for byte
};

// What the Abort/Retry/Ignore box shows for one failing entry.
struct TFXCFailure
{
    std::string FileName;
    TFXCProcessOperation Operation = poNone;
    int NativeError = 0;
    int ErrorCode = 0;
    // The errno of a failed write (ENOSPC for a full disk); 0 for other failures.
    int SystemError = 0;
    std::string Message;
    // "<message>. File processing error, possibly disk is full", under the caption "Confirm".
    std::string Prompt;
    // Only a failed deletion may be passed over safely: skipping an entry that is being
    // written or extracted would leave a project without it, so a box offers Ignore only here.
    bool CanIgnore = false;
};

// ZIP64 fields only where a value does not fit 32 bits, or never (natives 41 and 43).
enum TZip64Mode { zmDisabled, zmAuto };

enum TFXCFileShareMode {
    smShareCompat,
    smShareExclusive,
    smShareDenyWrite,
    smShareDenyRead,
    smShareDenyNone
};

struct TFXCOptions
{
    bool Recurse = true;
    TFXCFileShareMode ShareMode = smShareDenyNone;
    bool CreateDirs = true;
    bool ReplaceReadOnly = true;
    bool SetAttributes = true;
    int SearchAttr = 10431;
    bool FlushBuffers = true;
};

struct TInternalSearchRec
{
    int Index = -1;
    std::string Mask;
    bool HasWildcards = false;
    int SearchAttr = 0;
    std::string ExclusionMask;
};

// One search result of FindFirst and FindNext.
struct TFXCArchiveItem
{
    std::string FileName;   // file-name part of the stored name
    std::string StoredPath; // folder part, "\" separators, with a trailing "\"
    uint64_t CompressedSize = 0;
    uint64_t UncompressedSize = 0;
    double CompressionRate = 0;
    bool Encrypted = false;
    uint16_t LastModFileTime = 0;
    uint16_t LastModFileDate = 0;
    uint32_t CRC = 0;
    uint32_t ExternalFileAttributes = 0;
    std::string Comment;
    TInternalSearchRec Handle;
};
