#pragma once

#include "archive/TFXCTypes.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class EFXCException;
class TFXCDirManager;
class TFXCFile;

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

private:
    size_t FindFirstChangedIndex() const;
    bool entriesSplitAt(size_t k) const;
    void CopyTailToTempFile();
    uint64_t cutOffsetFor(size_t k) const;
    bool WriteEntry(size_t i, TFXCAction& action);
    void writeEntryData(TDirItem& item);
    void CopyEntryBack(size_t i);
    uint64_t tailEntryLength(const TDirItem& saved, uint64_t at) const;
    void RollbackUpdate();

    TFXCFile& archive;
    TFXCDirManager& dir;
    FailureHandler onFailure;
    bool flushBuffers;
    std::unique_ptr<TFXCFile> tail;
    uint64_t cutOffset = 0;
};
