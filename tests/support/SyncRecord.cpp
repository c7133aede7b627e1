/*
 * Synced is called by the program's own sync functions. While an object lives, it resolves the fd
 * through the /proc/self/fd link and appends the result under the mutex, so Names returns one
 * entry per sync in call order.
 */
#include "support/SyncRecord.h"

#include <atomic>
#include <climits>
#include <mutex>
#include <unistd.h>

namespace {

std::atomic<bool> syncWatching{false};
std::mutex syncMutex;
std::vector<std::string> syncNames;

} // namespace

SyncRecord::SyncRecord()
{
    const std::lock_guard lock(syncMutex);
    syncNames.clear();
    syncWatching = true;
}

SyncRecord::~SyncRecord()
{
    syncWatching = false;
}

std::vector<std::string> SyncRecord::Names() const
{
    const std::lock_guard lock(syncMutex);
    return syncNames;
}

void SyncRecord::Synced(int fd)
{
    if (!syncWatching.load())
        return;
    char link[PATH_MAX] = {};
    const std::string proc = "/proc/self/fd/" + std::to_string(fd);
    // One byte is held back so the result always fits the buffer. readlink adds no terminator, so
    // only n bytes are used.
    const ssize_t n = ::readlink(proc.c_str(), link, sizeof link - 1);
    const std::lock_guard lock(syncMutex);
    // A failed readlink still adds an empty name, so the count of names matches the count of
    // syncs.
    syncNames.emplace_back(n > 0 ? std::string(link, size_t(n)) : std::string());
}
