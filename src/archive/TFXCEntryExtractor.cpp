#include "archive/TFXCEntryExtractor.h"

#include "archive/TFXCCodec.h"
#include "archive/TFXCFile.h"

#include <cerrno>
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
    stopping = true;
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
    expand(slot);
    {
        std::lock_guard lock(slot.mutex);
        slot.expanded = true;
    }
    slot.changed.notify_all();
}

void TFXCEntryExtractor::expand(Prepared& slot) const
{
    // Each piece is told before the next is expanded, so the caller sees progress as it
    // would without workers; a stop is noticed at the next piece.
    const auto wanted = [this, &slot](size_t size) {
        if (stopping || slot.dropped)
            return false;
        {
            std::lock_guard lock(slot.mutex);
            slot.chunks.push_back(size);
        }
        slot.changed.notify_all();
        return true;
    };
    if (slot.item.uncompressedSize() <= MemoryLimit) {
        slot.inMemory = true;
        try {
            // The reader never produces more than the declared size.
            slot.data.reserve(static_cast<size_t>(slot.item.uncompressedSize()));
            slot.ok = TFXCCodec::InternalDecompressFile(
                archive, slot.item, [&slot, &wanted](const char* data, size_t size) {
                    if (!wanted(size))
                        return false;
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
    if (slot.fd < 0) {
        slot.writeError = errno;
        return;
    }
    try {
        slot.ok = TFXCCodec::InternalDecompressFile(
            archive, slot.item, [&slot, &wanted](const char* data, size_t size) {
                if (!wanted(size))
                    return false;
                errno = 0;
                if (TFXCFile::writeAll(slot.fd, data, size))
                    return true;
                slot.writeError = errno != 0 ? errno : EIO;
                return false;
            });
    } catch (...) {
        slot.error = std::current_exception();
    }
}

size_t TFXCEntryExtractor::follow(Prepared& slot, const Progress& progress)
{
    size_t told = 0;
    for (;;) {
        std::vector<size_t> fresh;
        bool ended = false;
        {
            std::unique_lock lock(slot.mutex);
            slot.changed.wait(lock, [&] { return slot.chunks.size() > told || slot.expanded; });
            fresh.assign(slot.chunks.begin() + static_cast<std::ptrdiff_t>(told),
                         slot.chunks.end());
            ended = slot.expanded;
        }
        for (const size_t size : fresh) {
            ++told;
            progress(size);
        }
        if (ended)
            return told;
    }
}

std::unique_ptr<TFXCEntryExtractor::Prepared> TFXCEntryExtractor::take(size_t index,
                                                                       const Progress& progress)
{
    for (;;) {
        Prepared* front = pipeline->front();
        if (!front || front->index > index)
            return nullptr;
        if (front->index < index) {
            // Not expanded if no worker has started it, else stopped at its next piece.
            front->dropped = true;
            pipeline->claimFront();
            pipeline->take();
            continue;
        }
        // A large entry is followed while it expands, so its progress (and a cancel) comes
        // when it would without workers; one that no worker has started yet (a busy machine)
        // the caller expands itself, as without workers. A small one is done in a moment.
        size_t told = 0;
        if (front->item.uncompressedSize() > MemoryLimit) {
            if (pipeline->claimFront()) {
                pipeline->take();
                return nullptr;
            }
            told = follow(*front, progress);
        }
        std::unique_ptr<Prepared> slot = pipeline->take();
        for (size_t i = told; i < slot->chunks.size(); ++i)
            progress(slot->chunks[i]);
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
