#pragma once

#include "archive/TDirItem.h"
#include "archive/TFXCPipeline.h"

#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <vector>

class TFXCFile;

// One entry expanded ahead of the caller.
struct TFXCPreparedEntry
{
    TFXCPreparedEntry() = default;
    ~TFXCPreparedEntry();
    TFXCPreparedEntry(const TFXCPreparedEntry&) = delete;
    TFXCPreparedEntry& operator=(const TFXCPreparedEntry&) = delete;

    size_t index = 0;
    TDirItem item;
    // The unnamed file holding the data; -1 when none could be made or the data is held
    // in memory.
    int fd = -1;
    // A small entry is expanded into memory and written by the caller: making and linking
    // an unnamed file costs more than the data.
    bool inMemory = false;
    std::string data;
    // What expanding the entry gave: its check result, or the exception it raised.
    bool ok = false;
    std::exception_ptr error;
    // The sizes handed on as the data was expanded, for the caller's progress.
    std::vector<size_t> chunks;
};

// Expands the entries of an extraction ahead of the caller on worker threads, each into
// memory or, when large, into an unnamed file in the base folder. The caller takes them in
// order and writes or links each into place, so only entries it reached ever appear on disk.
class TFXCEntryExtractor
{
public:
    using Prepared = TFXCPreparedEntry;
    // Entries up to this declared size are expanded into memory.
    static constexpr uint64_t MemoryLimit = 1024 * 1024;

    // `entries` are directory indexes with their entries, in the order they are taken.
    TFXCEntryExtractor(int workers, const TFXCFile& archive, std::string folder,
                       std::vector<std::pair<size_t, TDirItem>> entries);
    ~TFXCEntryExtractor();
    TFXCEntryExtractor(const TFXCEntryExtractor&) = delete;
    TFXCEntryExtractor& operator=(const TFXCEntryExtractor&) = delete;

    // The entry of directory index `index` once expanded, or nullptr when it was not planned.
    // Entries before it that were not taken are dropped.
    std::unique_ptr<Prepared> take(size_t index);
    // Gives the prepared file the name `name` in the folder `dirFd`, which must not exist.
    static bool link(const Prepared& prepared, int dirFd, const std::string& name);

private:
    bool feed(Prepared& slot);
    void work(Prepared& slot) const;

    const TFXCFile& archive;
    const std::string folder;
    std::vector<std::pair<size_t, TDirItem>> entries;
    // Feeder state: touched by one worker at a time.
    size_t fed = 0;
    std::unique_ptr<Prepared> lookahead;
    bool finished = false;
    // Last, so that its workers stop before the state above goes.
    std::unique_ptr<TFXCPipeline<Prepared>> pipeline;
};
