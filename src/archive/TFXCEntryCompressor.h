#pragma once

#include "archive/FXCFileState.h"
#include "archive/TFXCCodec.h"
#include "archive/TFXCPipeline.h"

#include <atomic>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <vector>

class TFXCSource;

// Reads and compresses the entries of an update ahead of the writer on worker threads. The
// writer takes them in the order planned, block by block, so what it writes is what the
// serial writer writes; a failure is handed over where the serial writer would meet it.
class TFXCEntryCompressor
{
public:
    // An entry's source: data in memory, or else a disk file, with the size it was listed
    // with when known.
    struct Plan
    {
        std::string name;
        std::shared_ptr<const std::string> data;
        std::string path;
        int mode = 1;
        bool sizeKnown = false;
        uint64_t listedSize = 0;
    };

    TFXCEntryCompressor(int workers, std::vector<Plan> plans);
    ~TFXCEntryCompressor();
    TFXCEntryCompressor(const TFXCEntryCompressor&) = delete;
    TFXCEntryCompressor& operator=(const TFXCEntryCompressor&) = delete;

    // Whether plan `ordinal` is the entry `name`.
    bool planned(size_t ordinal, const std::string& name) const;
    // Starts plan `ordinal` (what is left of earlier ones is dropped) and gives its source
    // size; throws what opening the source threw.
    uint64_t begin(size_t ordinal);
    // The next block of the entry begun, valid until the next call; false as
    // TFXCCodec::BlockSupply.
    bool next(size_t n, TFXCCodec::Block& block);
    // The state of the entry begun's source when it was opened; not known for data.
    const FXCFileState& openedState() const { return opened; }
    // Its state once its blocks are taken: as found right after a source of one block was
    // read, else as it is now.
    FXCFileState stateNow() const;

private:
    // An entry of one block (by its listed size) is opened, read and compressed by one worker
    // in one slot; a larger one is opened by the feeder, then read and compressed block by
    // block.
    struct Slot
    {
        enum Kind { Open, Data, Short, Whole };
        size_t entry = 0;
        Kind kind = Open;
        uint64_t size = 0;
        std::exception_ptr error;
        // A data slot's bytes are read by its worker from here; an open slot hands its
        // source to the writer.
        std::shared_ptr<const TFXCSource> from;
        uint64_t at = 0;
        std::unique_ptr<char[]> in;
        size_t inLength = 0;
        std::vector<char> out;
        size_t outLength = 0;
        uint32_t crc = 0;
        bool ok = true;
        // A whole entry's source as opened and as found once read.
        FXCFileState opened;
        FXCFileState afterRead;
    };

    bool feed(Slot& slot);
    void work(Slot& slot) const;
    static void compress(Slot& slot, int mode);
    void readWhole(Slot& slot) const;

    const std::vector<Plan> plans;
    // Plans below this one are no longer wanted.
    std::atomic<size_t> wanted{0};
    // Feeder state: touched by one worker at a time.
    size_t feeding = 0;
    std::shared_ptr<const TFXCSource> source;
    uint64_t consumed = 0;
    size_t current = 0;
    std::unique_ptr<Slot> held;
    std::shared_ptr<const TFXCSource> begun;
    // The whole entry begun, until its block is taken.
    std::unique_ptr<Slot> whole;
    FXCFileState opened;
    bool wholeBegun = false;
    FXCFileState wholeAfterRead;
    // Last, so that its workers stop before the state above goes.
    std::unique_ptr<TFXCPipeline<Slot>> pipeline;
};
