#pragma once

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
    // An entry's source: data in memory, or else a disk file.
    struct Plan
    {
        std::string name;
        std::shared_ptr<const std::string> data;
        std::string path;
        int mode = 1;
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
    // The source of the entry begun, for a last look once its blocks are written.
    const TFXCSource* begunSource() const { return begun.get(); }

private:
    struct Slot
    {
        enum Kind { Open, Data, Short };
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
    };

    bool feed(Slot& slot);
    static void work(Slot& slot, int mode);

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
    // Last, so that its workers stop before the state above goes.
    std::unique_ptr<TFXCPipeline<Slot>> pipeline;
};
