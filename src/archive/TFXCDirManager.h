#pragma once

#include "archive/FXCRecords.h"
#include "archive/TDirItem.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class TFXCFile;

using TFXCDirArray = std::vector<TDirItem>;

// The directory of one open archive: read from the file (with a scan of local headers when
// the end record is missing) and written back after every update.
class TFXCDirManager
{
public:
    // A new archive starts with an empty directory and the format's own end signature.
    explicit TFXCDirManager(TFXCFile& stream);

    TFXCDirArray SavedDir;
    TFXCDirArray CurrentDir;
    std::string Comment;
    TFXCZip64CentralDirEndLocator Zip64Locator;
    TFXCZip64CentralDirEnd Zip64End;
    TFXCZipCentralDirEnd CentralDirEnd;
    // Where the first entry's local header was found; for an empty directory the position
    // of the end record.
    int64_t StubSize = 0;
    bool IsZip64 = false;
    // Where the central directory began when it was last read or written.
    uint64_t DirStart = 0;

    void InitCentralDirEnd();
    // Searches backwards through the last 65600 bytes for an end record with `signature`
    // whose comment length matches the bytes after it.
    bool GetCentralDirEnd(TFXCZipCentralDirEnd& end, int64_t& position, uint32_t signature);
    // More entries than any project holds; a directory read from the end record or from the
    // local headers is refused beyond it.
    static constexpr uint64_t MaxEntries = 200000;

    // Native 35 for a file without end record or local header, 40 for a ZIP64 locator
    // without its record, 48 for a directory that does not fit the file, whose count
    // disagrees with its records, whose entries overlap or that has more than MaxEntries
    // entries, whether read from the end record or found by the scan of local headers.
    void LoadDir();
    // Writes the directory and the end record at the end of the file; native 46 when the
    // write comes short.
    void SaveDir();
    // The first entry of that name, without regard to case; -1 when there is none.
    int FileExists(const std::string& name) const;
    // The first entry named exactly name, letter case included; -1 when there is none.
    int FileSpelt(const std::string& name) const;
    // Entry indexes by name, as FileExists finds them: for many lookups in a row.
    using NameIndex = std::unordered_map<std::string, int>;
    NameIndex IndexNames() const;
    // The key of a name in a NameIndex.
    static std::string IndexKey(const std::string& name);
    // Per entry: whether another entry stands for its name: one that spells it, or the name
    // of a folder it lies in, in another letter case, or an earlier one of exactly its name.
    // Where case is ignored the spellings are one file. A spelling stands only inside the
    // spelling that stands for its folder; among those the first that own accepts stands,
    // else the first one.
    static std::vector<bool> CaseLookalikes(const TFXCDirArray& entries,
                                            const std::function<bool(std::string_view)>& own);

    // Signatures of new entries follow the end record the archive was read with.
    uint32_t localSignature() const;
    uint32_t centralSignature() const;
    bool usesZipSignatures() const;

private:
    void parseEntries(const std::string& dir);
    void CheckOverlaps() const;
    void parseExtraField(TDirItem& item, const unsigned char* p, size_t size);
    // Where the first entry's local header lies; statedDirStart is where the end record says
    // the directory begins.
    void CalculateStubSize(int64_t endPosition, uint64_t statedDirStart);
    void ApplyStubOffset();
    void RecoverDirFromLocalHeaders();
    bool IsLocalHeaderOf(int64_t position, const TDirItem& item) const;
    static bool MatchesLocalHeader(const unsigned char* raw, uint64_t position, uint64_t fileSize,
                                   const TDirItem& item);
    std::string centralExtra(const TDirItem& item) const;

    TFXCFile& Stream;
};
