#pragma once

#include "archive/TDirItem.h"
#include "archive/TFXCPipeline.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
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
    // The errno of a failed write of the unnamed file.
    int writeError = 0;
    // The caller no longer wants the entry: expanding it stops.
    std::atomic<bool> dropped{false};

    // The sizes handed on as the data was expanded, for the caller's progress, and whether
    // the expanding has ended; guarded by `mutex`, changes told through `changed`.
    std::vector<size_t> chunks;
    bool expanded = false;
    std::mutex mutex;
    std::condition_variable changed;
};

// Expands the entries of an extraction ahead of the caller on worker threads, each into
// memory or, when large, into an unnamed file in the base folder. The caller takes them in
// order and writes or links each into place, so only entries it reached ever appear on disk.
// Once it goes, expanding stops at the next piece of data and the unnamed files go with it.
class TFXCEntryExtractor
{
public:
    using Prepared = TFXCPreparedEntry;
    // Told the size of each piece of the entry's data as it is expanded; may throw to stop.
    using Progress = std::function<void(size_t size)>;
    // Entries up to this declared size are expanded into memory.
    static constexpr uint64_t MemoryLimit = 1024 * 1024;

    // `entries` are directory indexes with their entries, in the order they are taken.
    TFXCEntryExtractor(int workers, const TFXCFile& archive, std::string folder,
                       std::vector<std::pair<size_t, TDirItem>> entries);
    ~TFXCEntryExtractor();
    TFXCEntryExtractor(const TFXCEntryExtractor&) = delete;
    TFXCEntryExtractor& operator=(const TFXCEntryExtractor&) = delete;

    // The entry of directory index `index` once expanded, its progress told to `progress`
    // while a large one is still expanding; nullptr when the caller is to expand it itself:
    // when it was not planned, or when it is large and no worker has started it. Entries
    // before it that were not taken are dropped.
    std::unique_ptr<Prepared> take(size_t index, const Progress& progress);
    // Gives the prepared file the name `name` in the folder `dirFd`, which must not exist.
    static bool link(const Prepared& prepared, int dirFd, const std::string& name);

private:
    bool feed(Prepared& slot);
    void work(Prepared& slot) const;
    void expand(Prepared& slot) const;
    // Tells `progress` the pieces of `slot` expanded while the caller waits; gives how many.
    static size_t follow(Prepared& slot, const Progress& progress);

    const TFXCFile& archive;
    const std::string folder;
    std::vector<std::pair<size_t, TDirItem>> entries;
    std::atomic<bool> stopping{false};
    // Feeder state: touched by one worker at a time.
    size_t fed = 0;
    // Last, so that its workers stop before the state above goes.
    std::unique_ptr<TFXCPipeline<Prepared>> pipeline;
};
