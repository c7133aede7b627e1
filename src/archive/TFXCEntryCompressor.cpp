#include "archive/TFXCEntryCompressor.h"

#include "archive/TFXCSource.h"

#include <algorithm>
#include <stdexcept>

TFXCEntryCompressor::TFXCEntryCompressor(int workers, std::vector<Plan> entries)
    : plans(std::move(entries))
{
    pipeline = std::make_unique<TFXCPipeline<Slot>>(
        workers, size_t(workers) * 2 + 2, [this](Slot& slot) { return feed(slot); },
        [this](Slot& slot) { work(slot, plans[slot.entry].mode); });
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

void TFXCEntryCompressor::work(Slot& slot, int mode)
{
    if (slot.kind != Slot::Data)
        return;
    slot.in.reset(new char[slot.inLength]);
    const bool whole = slot.from->readAt(slot.at, slot.in.get(), slot.inLength) == slot.inLength;
    slot.from.reset();
    if (!whole) {
        slot.kind = Slot::Short;
        return;
    }
    slot.crc = TFXCCodec::CRC32Buffer(0, slot.in.get(), slot.inLength);
    if (mode != 0)
        slot.ok =
            TFXCCodec::CompressBlock(mode, slot.in.get(), slot.inLength, slot.out, slot.outLength);
}

uint64_t TFXCEntryCompressor::begin(size_t ordinal)
{
    held.reset();
    begun.reset();
    wanted.store(std::max(wanted.load(), ordinal));
    for (;;) {
        std::unique_ptr<Slot> slot = pipeline->take();
        if (!slot)
            throw std::logic_error("archive writer: planned entry missing");
        if (slot->entry < ordinal)
            continue;
        if (slot->entry != ordinal || slot->kind != Slot::Open)
            throw std::logic_error("archive writer: entries out of order");
        current = ordinal;
        begun = std::move(slot->from);
        if (slot->error)
            std::rethrow_exception(slot->error);
        return slot->size;
    }
}

bool TFXCEntryCompressor::next(size_t n, TFXCCodec::Block& block)
{
    held = pipeline->take();
    if (!held || held->entry != current || held->kind == Slot::Open || held->inLength != n)
        throw std::logic_error("archive writer: block out of order");
    if (held->kind == Slot::Short || !held->ok)
        return false;
    const bool raw = plans[current].mode == 0;
    block.data = raw ? held->in.get() : held->out.data();
    block.length = raw ? held->inLength : held->outLength;
    block.crc = held->crc;
    return true;
}
