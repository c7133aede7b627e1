/*
 * Reads and compresses planned entries on a worker pipeline and hands their blocks to the writer
 * in plan order. The feeder turns each plan into slots: one Whole slot for an entry that fits one
 * block, or else an Open slot followed by one Data slot per block. Workers then read and compress
 * each slot. The writer calls begin for each entry before next, with ordinals that never go back;
 * slots of skipped entries are taken and dropped.
 */
#include "archive/TFXCEntryCompressor.h"

#include "archive/TFXCSource.h"

#include <algorithm>
#include <stdexcept>

TFXCEntryCompressor::TFXCEntryCompressor(int workers, std::vector<Plan> entries)
    : plans(std::move(entries))
{
    pipeline = std::make_unique<TFXCPipeline<Slot>>(
        workers, size_t(workers) * 2 + 2, [this](Slot& slot) { return feed(slot); },
        [this](Slot& slot) { work(slot); });
}

TFXCEntryCompressor::~TFXCEntryCompressor()
{
    pipeline.reset();
}

bool TFXCEntryCompressor::planned(size_t ordinal, const std::string& name) const
{
    return ordinal < plans.size() && plans[ordinal].name == name;
}

bool TFXCEntryCompressor::feed(Slot& slot)
{
    // The writer has moved past the entry being split (begin raised wanted), so its remaining
    // blocks are never produced and its source is let go.
    if (source && feeding < wanted.load()) {
        source.reset();
        ++feeding;
    }
    if (!source) {
        feeding = std::max(feeding, wanted.load());
        if (feeding >= plans.size())
            return false;
        const Plan& plan = plans[feeding];
        slot.entry = feeding;
        const uint64_t size = plan.data ? plan.data->size() : plan.listedSize;
        // With a block size of 4, a 3-byte entry becomes one Whole slot. A 10-byte entry becomes
        // an Open slot and then Data slots at 0, 4 and 8 of lengths 4, 4 and 2. A disk file of
        // unknown size always goes the split way.
        if ((plan.data || plan.sizeKnown) && size <= TFXCCodec::BlockSizeForMode(plan.mode)) {
            // Opened by the worker that reads it, so the sources open side by side.
            slot.kind = Slot::Whole;
            ++feeding;
            return true;
        }
        slot.kind = Slot::Open;
        try {
            source = plan.data ? TFXCSource::fromData(plan.data) : TFXCSource::fromFile(plan.path);
            slot.size = source->size();
        } catch (...) {
            slot.error = std::current_exception();
            source.reset();
        }
        consumed = 0;
        slot.from = source;
        // An entry that failed to open or is empty has only its Open slot; begin rethrows the
        // error or returns size 0.
        if (!source || slot.size == 0) {
            source.reset();
            ++feeding;
        }
        return true;
    }
    const uint64_t size = source->size();
    const size_t n = static_cast<size_t>(
        std::min<uint64_t>(TFXCCodec::BlockSizeForMode(plans[feeding].mode), size - consumed));
    slot.entry = feeding;
    slot.kind = Slot::Data;
    slot.from = source;
    slot.at = consumed;
    slot.inLength = n;
    consumed += n;
    if (consumed == size) {
        source.reset();
        ++feeding;
    }
    return true;
}

void TFXCEntryCompressor::work(Slot& slot) const
{
    if (slot.kind == Slot::Whole) {
        readWhole(slot);
        return;
    }
    if (slot.kind != Slot::Data)
        return;
    slot.in.reset(new char[slot.inLength]);
    const bool whole = slot.from->readAt(slot.at, slot.in.get(), slot.inLength) == slot.inLength;
    // Drops this slot's share of the source, which then lives only as long as the feeder or the
    // writer holds it.
    slot.from.reset();
    if (!whole) {
        slot.kind = Slot::Short;
        return;
    }
    compress(slot, plans[slot.entry].mode);
}

void TFXCEntryCompressor::readWhole(Slot& slot) const
{
    const Plan& plan = plans[slot.entry];
    std::unique_ptr<TFXCSource> from;
    try {
        from = plan.data ? TFXCSource::fromData(plan.data) : TFXCSource::fromFile(plan.path);
    } catch (...) {
        slot.error = std::current_exception();
        return;
    }
    slot.size = from->size();
    slot.opened = from->openedState();
    // Grown since it was listed: the writer refuses it for its changed state.
    if (slot.size > TFXCCodec::BlockSizeForMode(plan.mode)) {
        slot.ok = false;
        return;
    }
    slot.inLength = static_cast<size_t>(slot.size);
    // At least one byte, so an empty entry still gets a buffer.
    slot.in.reset(new char[std::max<size_t>(slot.inLength, 1)]);
    slot.ok = from->readAt(0, slot.in.get(), slot.inLength) == slot.inLength;
    // What was read is what the file held if it is still as opened now.
    slot.afterRead = from->currentState();
    from.reset();
    // An empty entry is not compressed: its crc stays 0.
    if (slot.ok && slot.inLength > 0)
        compress(slot, plan.mode);
}

void TFXCEntryCompressor::compress(Slot& slot, int mode)
{
    slot.crc = TFXCCodec::CRC32Buffer(0, slot.in.get(), slot.inLength);
    // Mode 0 stores the bytes as read, so only the crc is needed.
    if (mode != 0)
        slot.ok =
            TFXCCodec::CompressBlock(mode, slot.in.get(), slot.inLength, slot.out, slot.outLength);
}

uint64_t TFXCEntryCompressor::begin(size_t ordinal)
{
    // Drops what the previous entry left, including the block last returned by next.
    held.reset();
    begun.reset();
    whole.reset();
    wholeBegun = false;
    opened = {};
    // wanted is never lowered, so the feeder keeps skipping plans the writer has passed.
    wanted.store(std::max(wanted.load(), ordinal));
    for (;;) {
        std::unique_ptr<Slot> slot = pipeline->take();
        if (!slot)
            throw std::logic_error("archive writer: planned entry missing");
        if (slot->entry < ordinal)
            continue;
        // A slot of a later entry means this ordinal was already passed.
        if (slot->entry != ordinal || (slot->kind != Slot::Open && slot->kind != Slot::Whole))
            throw std::logic_error("archive writer: entries out of order");
        current = ordinal;
        if (slot->kind == Slot::Whole) {
            if (slot->error)
                std::rethrow_exception(slot->error);
            opened = slot->opened;
            wholeAfterRead = slot->afterRead;
            wholeBegun = true;
            const uint64_t size = slot->size;
            // Kept so that the following call to next returns this slot as the entry's only block.
            whole = std::move(slot);
            return size;
        }
        begun = std::move(slot->from);
        if (slot->error)
            std::rethrow_exception(slot->error);
        opened = begun->openedState();
        return slot->size;
    }
}

FXCFileState TFXCEntryCompressor::stateNow() const
{
    if (wholeBegun)
        return wholeAfterRead;
    // A split entry's state is read from its source at this moment; with no source it is the
    // default state.
    return begun ? begun->currentState() : FXCFileState{};
}

bool TFXCEntryCompressor::next(size_t n, TFXCCodec::Block& block)
{
    held = whole ? std::move(whole) : pipeline->take();
    if (!held || held->entry != current || held->kind == Slot::Open)
        throw std::logic_error("archive writer: block out of order");
    // A short read, a failed compression, or a whole entry grown past one block gives false rather
    // than throwing.
    if (held->kind == Slot::Short || !held->ok)
        return false;
    if (held->inLength != n)
        throw std::logic_error("archive writer: block out of order");
    // The block points into held, so it stays valid until the next call replaces held.
    const bool raw = plans[current].mode == 0;
    block.data = raw ? held->in.get() : held->out.data();
    block.length = raw ? held->inLength : held->outLength;
    block.crc = held->crc;
    return true;
}
