#pragma once

#include "archive/TFXCCodec.h"
#include "archive/TFXCEntrySpans.h"
#include "archive/TFXCTypes.h"

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <functional>
#include <istream>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <sys/stat.h>
#include <unordered_map>
#include <vector>

class EFXCException;
class FXCSafeFolder;
class FXCTargetFile;
class TFXCDirManager;
class TFXCEntryExtractor;
struct TFXCPreparedEntry;
class TFXCFile;

// The archive component: one object per task that opens or creates an archive file, finds,
// extracts, adds and deletes entries, and closes it. Every add and delete is written to the
// file before it returns; a failing entry goes to OnProcessFileFailure (Abort, Retry,
// Ignore) and the result says whether the call completed, left entries out or was aborted.
// Errors are EFXCException; errors of the archive file itself are std::system_error.
class TFlexCompress
{
public:
    static constexpr uint16_t fmOpenRead = 0;
    static constexpr uint16_t fmOpenWrite = 1;
    static constexpr uint16_t fmOpenReadWrite = 2;
    static constexpr uint16_t fmShareDenyWrite = 0x20;
    static constexpr uint16_t fmShareDenyNone = 0x40;
    static constexpr uint16_t fmCreate = 0xFFFF;
    // Search attributes: all entries.
    static constexpr int faAnyFile = 63;
    static constexpr int faDefault = 10431;
    static constexpr uint32_t faArchive = 0x20;
    static constexpr const char* FailureCaption = "Confirm";

    TFlexCompress();
    ~TFlexCompress();
    TFlexCompress(const TFlexCompress&) = delete;
    TFlexCompress& operator=(const TFlexCompress&) = delete;

    // Put before the text of every error it raises; the program leaves it empty.
    std::string Name;
    // Path of the archive file (UTF-8).
    std::string FileName;
    // Folder that stored names are relative to and below which entries are extracted;
    // empty means the current folder.
    std::string BaseDir;
    TFXCOptions Options;
    bool ExtractCorruptedFiles = false;
    TZip64Mode Zip64Mode = zmAuto;
    using FailureHandler = std::function<TFXCAction(const TFXCFailure&)>;
    // The Abort/Retry/Ignore box; starts as the process's default handler. Without one a
    // failing entry aborts.
    FailureHandler OnProcessFileFailure;
    // The box every new component starts with; the program installs it once at start,
    // before any archive is opened.
    static void SetDefaultFailureHandler(FailureHandler handler);
    // Progress of the entry being written or extracted (stored name with "\" separators)
    // and of the whole operation, in percent; setting `cancel` stops the operation as an
    // abort.
    std::function<void(const std::string& name, double percent, bool& cancel)> OnFileProgress;
    std::function<void(double percent, TFXCProcessOperation operation, bool& cancel)>
        OnOverallProgress;
    // Told while an update is written that the bytes of the archive file before `offset`
    // are final (unless the update is rolled back): a reader may take them in order while
    // the rest is written.
    std::function<void(uint64_t offset)> OnSettled;

    // Opens with a mode: fmCreate replaces any file with a new, empty archive; fmOpenRead
    // reads only; fmOpenReadWrite allows changes. Native 10 without a file name, 12 when the
    // file is missing (other than fmCreate), 35/40/48 for a file that is no archive.
    void OpenArchive(uint16_t mode);
    // Opens an existing archive for read-write when no one else holds it, else read-only.
    // Never creates a file: native 9 without a name, 12 when it is missing.
    void OpenArchive();
    // Applies an update left open and completes a new archive; never throws.
    void CloseArchive() noexcept;
    bool Active() const { return dirManager != nullptr; }
    // Opens without a mode for true, closes for false; nothing when already so.
    void SetActive(bool active);
    static int ShareModeToInt(TFXCFileShareMode mode);
    uint16_t OpenMode() const { return openMode; }

    int CompressionMode() const { return compressionMode; }
    void SetCompressionMode(int mode);
    TFXCCompressionLevel CompressionLevel() const;
    void SetCompressionLevel(TFXCCompressionLevel level);
    uint16_t CompMethod() const { return compressionMode == 0 ? 255 : 254; }

    // Finds the first entry whose stored name, or its file-name part, matches the mask.
    bool FindFirst(const std::string& mask, TFXCArchiveItem& item, int searchAttr = faAnyFile,
                   const std::string& exclusionMask = std::string());
    bool FindNext(TFXCArchiveItem& item);

    // Writes the first entry matching `name` into `target`; native 15 when there is none,
    // 8 when its data is damaged.
    void ExtractToStream(const std::string& name, std::ostream& target);
    // Writes the entry at index of the directory into `target`, whatever its name holds.
    void ExtractItemToStream(size_t index, std::ostream& target);
    TFXCOutcome ExtractFiles(const std::string& mask, int searchAttr = faDefault,
                             const std::string& exclusionMask = std::string());
    // Extracts the entries at `indexes` of the directory as ExtractFiles extracts those its
    // mask matches; native 16 for an index outside the directory.
    TFXCOutcome ExtractItems(const std::vector<size_t>& indexes);
    TFXCOutcome AddFiles(const std::string& mask, int searchAttr = faDefault,
                         const std::string& exclusionMask = std::string());
    // Count 0: the whole of `source` from its beginning; else `count` bytes from
    // `position`, copied at once. Date 0: the current time.
    TFXCOutcome AddFromStream(const std::string& name, std::istream& source, int64_t position = 0,
                              int64_t count = 0, uint32_t attributes = faArchive,
                              std::time_t date = 0);
    TFXCOutcome DeleteFiles(const std::string& mask, int searchAttr = faDefault,
                            const std::string& exclusionMask = std::string());
    // Adds copies of the entries `indexes` of the open archive `source` as they are stored,
    // never expanded: their compressed data, CRC, sizes, method, flags, attributes, date,
    // name, extra fields and comment. Their bytes are read from `source` when the update is
    // written, so it stays open and unchanged until then. An entry whose bytes cannot be
    // copied (no local header where the directory says, data past the directory's start,
    // bytes shared with another entry) is left out and its index put in `leftOut`.
    // spans, when given, are source's StoredSpans(), read with source as it is now; starts,
    // when given, holds for each of indexes a new start of its copy's name (an empty one
    // keeps the name).
    struct NameStart
    {
        size_t length = 0;
        std::string start;
    };
    TFXCOutcome AddStoredEntries(const TFlexCompress& source, const std::vector<size_t>& indexes,
                                 std::vector<size_t>& leftOut,
                                 const TFXCEntrySpans* spans = nullptr,
                                 const std::vector<NameStart>* starts = nullptr);
    // Where source's entries lie as their local headers say, read now: what
    // AddStoredEntries copies by.
    TFXCEntrySpans StoredSpans() const;

    void BeginUpdate();
    TFXCOutcome EndUpdate();
    // Leaves an open update without writing it; the directory is as before BeginUpdate.
    void CancelUpdate();
    TFXCOutcome ForceUpdate();
    // Removes an entry inside an update: native 21 for a bad index, 22 outside an update.
    void DeleteItem(int index);
    bool InUpdate() const { return updateCount > 0; }

    const TFXCDirManager* DirManager() const { return dirManager.get(); }

    // Threads that compress and expand entries; 1 is the serial engine, 0 (the default) takes
    // TOLVANE_ARCHIVE_WORKERS or the number of cores.
    void SetWorkers(int workers) { workerSetting = std::max(workers, 0); }
    int Workers() const;

private:
    EFXCException error(int native, const std::vector<std::string>& args = {}) const;
    bool reportFileProgress(const std::string& name, uint64_t done, uint64_t size);
    void CheckInactive() const;
    void CheckInUpdate() const;
    bool writable() const;
    std::string baseFolder() const;
    // With names, the entry is looked up there and a new one is added to it; base, when
    // given, is baseFolder().
    int AddFileInit(const std::string& name, bool fromDisk,
                    std::unordered_map<std::string, int>* names = nullptr,
                    const std::string* base = nullptr);
    // `path` is empty for an entry not read from disk; `disk` is what stat gave for it.
    void FillDirItem(TDirItem& item, const std::string& path, const struct stat* disk,
                     bool isFolder, uint32_t attributes);
    bool InternalFind(TFXCArchiveItem& item);
    void TagFiles(const std::string& mask, int searchAttr, const std::string& exclusionMask);
    TFXCOutcome ProcessTaggedFiles(TFXCProcessOperation operation);
    std::unique_ptr<TFXCEntryExtractor> extractAhead(std::unique_ptr<FXCSafeFolder>& base);
    void ExtractTaggedFile(size_t index, std::unique_ptr<FXCSafeFolder>& base,
                           TFXCEntryExtractor* ahead);
    // Takes over the file a worker wrote in place: its progress told, or removed when it
    // failed or the progress handler cancels.
    void takePlaced(TFXCPreparedEntry& prepared, const std::function<bool(size_t)>& advance,
                    const std::string& target);
    // Makes the file of an entry a worker expanded, or fails as the entry would without
    // workers; `out` is left holding what was made.
    void placePrepared(TFXCPreparedEntry& prepared, int dirFd, std::optional<FXCTargetFile>& out,
                       const std::string& target);
    // Whether the entry's data passed its checks.
    bool ExtractItem(size_t index, const TFXCCodec::Sink& sink);
    // `native` for an output file or folder that could not be made or written, with the errno
    // behind it.
    EFXCException systemFailure(int native, const std::string& target, int systemError) const;
    TFXCAction DoOnProcessFileFailure(const std::string& name, TFXCProcessOperation operation,
                                      const EFXCException& error);
    void releaseSources();

    uint16_t openMode = 0;
    int compressionMode = 1;
    int workerSetting = 0;
    int updateCount = 0;
    bool haveSnapshot = false;
    bool cancelled = false;
    int processedCount = 0;
    int totalCount = 0;
    TFXCProcessOperation progressOperation = poNone;
    std::unique_ptr<TFXCFile> archiveStream;
    std::unique_ptr<TFXCDirManager> dirManager;
};
