#pragma once

#include "archive/TDirItem.h"
#include "archive/TFXCPipeline.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <ctime>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <vector>

class TFXCFile;

// A folder held open by descriptor, shared by the entries written into it.
struct TFXCFolderHandle
{
    explicit TFXCFolderHandle(int fd) : fd(fd) {}
    ~TFXCFolderHandle();
    TFXCFolderHandle(const TFXCFolderHandle&) = delete;
    TFXCFolderHandle& operator=(const TFXCFolderHandle&) = delete;
    const int fd;
};

// One entry expanded ahead of the caller.
struct TFXCPreparedEntry
{
    TFXCPreparedEntry() = default;
    ~TFXCPreparedEntry();
    TFXCPreparedEntry(const TFXCPreparedEntry&) = delete;
    TFXCPreparedEntry& operator=(const TFXCPreparedEntry&) = delete;

    size_t index = 0;
    TDirItem item;
    // The entry's name was taken by no other entry of the extraction: a worker may write
    // it in place.
    bool mayPlace = false;
    // The unnamed file holding the data; -1 when none could be made or the data is held
    // in memory or was written in place.
    int fd = -1;
    // A small entry is expanded into memory and written by the caller: making and linking
    // an unnamed file costs more than the data.
    bool inMemory = false;
    std::string data;
    // The worker made the target itself, new, in `folder`, wrote the data and its time
    // into it and closed it; `device` and `inode` name that file. Until the caller takes
    // it over, it is removed with this object.
    bool placed = false;
    bool takenOver = false;
    // The entry's time, which a placed file gets.
    std::time_t when = 0;
    std::shared_ptr<const TFXCFolderHandle> folder;
    dev_t device = 0;
    ino_t inode = 0;
    // What expanding the entry gave: its check result, or the exception it raised.
    bool ok = false;
    std::exception_ptr error;
    // The errno of a failed write of the unnamed or placed file.
    int writeError = 0;
    // The caller no longer wants the entry: expanding it stops.
    std::atomic<bool> dropped{false};

    // The sizes handed on as the data was expanded, for the caller's progress, and whether
    // the expanding has ended; guarded by `mutex`, changes told through `changed`.
    std::vector<size_t> chunks;
    bool expanded = false;
    std::mutex mutex;
    std::condition_variable changed;

    // Whether the file at the entry's name is still the one the worker placed.
    bool stillPlaced() const;
};

// Expands the entries of an extraction ahead of the caller on worker threads. A small
// entry whose folder exists and whose name no other entry of the extraction takes is written
// in place by its worker, into a file it makes new (never replacing one); one that cannot be
// is expanded into memory, and a large one into an unnamed file in the base folder. The
// caller takes them in order and writes or links the others into place. Files made ahead
// for entries the caller never takes are removed again, so only entries it reached stay on
// disk. Once it goes, expanding stops at the next piece of data.
class TFXCEntryExtractor
{
public:
    using Prepared = TFXCPreparedEntry;
    // Told the size of each piece of the entry's data as it is expanded; may throw to stop.
    using Progress = std::function<void(size_t size)>;
    // Entries up to this declared size are expanded into memory or written in place.
    static constexpr uint64_t MemoryLimit = 1024 * 1024;

    // `entries` are directory indexes with their entries, in the order they are taken;
    // `occupied` are the names of every entry extracted with them (folders too). A placed
    // file gets the entry's time and, with `setAttributes`, its read-only attribute.
    TFXCEntryExtractor(int workers, const TFXCFile& archive, std::string folder,
                       std::vector<std::pair<size_t, TDirItem>> entries,
                       const std::vector<std::string>& occupied, bool setAttributes);
    ~TFXCEntryExtractor();
    TFXCEntryExtractor(const TFXCEntryExtractor&) = delete;
    TFXCEntryExtractor& operator=(const TFXCEntryExtractor&) = delete;

    // The entry of directory index `index` once expanded, its progress told to `progress`
    // while a large one is still expanding; nullptr when the caller is to expand it itself:
    // when it was not planned, or when it is large and no worker has started it. Entries
    // before it that were not taken are dropped. Without `progress` the pieces of a small
    // entry are left in `chunks` for the caller to tell.
    std::unique_ptr<Prepared> take(size_t index, const Progress& progress);
    // Whether an entry was found with a name another file already had: a placed file may
    // then have been replaced by the caller since.
    bool anyNameTaken() const { return nameTaken.load(); }

private:
    bool feed(Prepared& slot);
    void work(Prepared& slot) const;
    void expand(Prepared& slot) const;
    // Writes the small entry of `slot` in place; false when its file cannot be made new,
    // which leaves it to the other ways.
    bool place(Prepared& slot) const;
    // Tells `progress` the pieces of `slot` expanded while the caller waits; gives how many.
    static size_t follow(Prepared& slot, const Progress& progress);

    const TFXCFile& archive;
    const std::string folder;
    const bool setAttributes;
    std::shared_ptr<const TFXCFolderHandle> base;
    std::vector<std::pair<size_t, TDirItem>> entries;
    // Per entry: whether its name is its own among the names extracted.
    std::vector<bool> ownName;
    std::atomic<bool> stopping{false};
    mutable std::atomic<bool> nameTaken{false};
    // Feeder state: touched by one worker at a time. Entries of one time are common, and
    // turning a local time into a clock time looks at the time zone's file each time.
    size_t fed = 0;
    uint32_t lastDosTime = 0;
    std::time_t lastTime = 0;
    // Last, so that its workers stop before the state above goes.
    std::unique_ptr<TFXCPipeline<Prepared>> pipeline;
};
