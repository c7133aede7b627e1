#include "archive/TFXCEntryExtractor.h"

#include "archive/TFXCCodec.h"
#include "archive/TFXCFile.h"

#include <fcntl.h>
#include <string>
#include <unistd.h>

TFXCPreparedEntry::~TFXCPreparedEntry()
{
    if (fd >= 0)
        ::close(fd);
}

TFXCEntryExtractor::TFXCEntryExtractor(int workers, const TFXCFile& file, std::string base,
                                       std::vector<std::pair<size_t, TDirItem>> list)
    : archive(file), folder(std::move(base)), entries(std::move(list))
{
    pipeline = std::make_unique<TFXCPipeline<Prepared>>(
        workers, size_t(workers) * 2 + 2, [this](Prepared& slot) { return feed(slot); },
        [this](Prepared& slot) { work(slot); });
}

TFXCEntryExtractor::~TFXCEntryExtractor()
{
    pipeline.reset();
}

bool TFXCEntryExtractor::feed(Prepared& slot)
{
    if (fed >= entries.size())
        return false;
    slot.index = entries[fed].first;
    slot.item = std::move(entries[fed].second);
    ++fed;
    return true;
}

void TFXCEntryExtractor::work(Prepared& slot) const
{
    if (slot.item.uncompressedSize() <= MemoryLimit) {
        slot.inMemory = true;
        try {
            // The reader never produces more than the declared size.
            slot.data.reserve(static_cast<size_t>(slot.item.uncompressedSize()));
            slot.ok = TFXCCodec::InternalDecompressFile(archive, slot.item,
                                                        [&slot](const char* data, size_t size) {
                                                            slot.chunks.push_back(size);
                                                            slot.data.append(data, size);
                                                            return true;
                                                        });
        } catch (...) {
            slot.error = std::current_exception();
        }
        return;
    }
    // Unnamed until linked: dropped entries leave nothing behind.
    slot.fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
    if (slot.fd < 0)
        return;
    try {
        slot.ok = TFXCCodec::InternalDecompressFile(
            archive, slot.item, [&slot](const char* data, size_t size) {
                slot.chunks.push_back(size);
                return TFXCFile::writeAll(slot.fd, data, size);
            });
    } catch (...) {
        slot.error = std::current_exception();
    }
}

std::unique_ptr<TFXCEntryExtractor::Prepared> TFXCEntryExtractor::take(size_t index)
{
    for (;;) {
        if (!lookahead && !finished) {
            lookahead = pipeline->take();
            finished = lookahead == nullptr;
        }
        if (!lookahead || lookahead->index > index)
            return nullptr;
        std::unique_ptr<Prepared> slot = std::move(lookahead);
        if (slot->index == index)
            return slot;
    }
}

bool TFXCEntryExtractor::link(const Prepared& prepared, int dirFd, const std::string& name)
{
    if (prepared.fd < 0)
        return false;
    const std::string self = "/proc/self/fd/" + std::to_string(prepared.fd);
    return ::linkat(AT_FDCWD, self.c_str(), dirFd, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
}
