#pragma once

#include "archive/TFXCTypes.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class EFXCException;
class TFXCDirManager;
class TFXCEntryCompressor;
class TFXCFile;
class TFXCSource;

// Writes one update: the archive is cut at the first changed entry, the tail kept in a
// temporary file beside the archive, the entries from the cut on written anew or copied
// back, then the directory. Abort or any error restores the file byte for byte.
class TFXCUpdateEngine
{
public:
    using FailureHandler = std::function<TFXCAction(
        const std::string& name, TFXCProcessOperation operation, const EFXCException& error)>;

    TFXCUpdateEngine(TFXCFile& archive, TFXCDirManager& dir, FailureHandler onFailure,
                     bool flushBuffers);
    ~TFXCUpdateEngine();

    TFXCOutcome run();

    TZip64Mode Zip64Mode = zmAuto;
    // Threads that read and compress entries ahead of the writer; 1 writes serially.
    int Workers = 1;
    // Put before the text of the errors raised here.
    std::string ComponentName;
    // Bytes of the entry written so far, and entries written of those to write; false
    // cancels the update, which is then rolled back like an abort.
    std::function<bool(const TDirItem& item, uint64_t done, uint64_t size, int processed,
                       int total)>
        OnProgress;
    // Told before each entry is written that the bytes of the file before `offset` are
    // final: nothing of this update writes there again unless it is rolled back.
    std::function<void(uint64_t offset)> OnSettled;

private:
    size_t FindFirstChangedIndex() const;
    bool entriesSplitAt(size_t k) const;
    void CopyTailToTempFile();
    uint64_t cutOffsetFor(size_t k) const;
    void planEntries(size_t k);
    bool WriteEntry(size_t i, bool retry, TFXCAction& action);
    void writeEntryData(TDirItem& item, bool retry);
    void writeStoredEntry(TDirItem& item);
    // What a file source must still be once read: as listed, or else as opened.
    static FXCFileState expectedState(const TDirItem& item, const FXCFileState& opened);
    // Takes the entry's disk file as it is now: its state and its time.
    static void relist(TDirItem& item);
    void CopyEntryBack(size_t i);
    uint64_t tailEntryLength(const TDirItem& saved, uint64_t at) const;
    void RollbackUpdate();
    EFXCException error(int native, const std::vector<std::string>& args = {}) const;

    TFXCFile& archive;
    TFXCDirManager& dir;
    FailureHandler onFailure;
    bool flushBuffers;
    std::unique_ptr<TFXCFile> tail;
    uint64_t cutOffset = 0;
    bool cancelled = false;
    int processed = 0;
    int total = 0;
    std::unique_ptr<TFXCEntryCompressor> compressor;
    size_t nextPlan = 0;
};
