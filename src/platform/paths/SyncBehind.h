#pragma once

#include <QString>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

// Flushes a file being written to the disk on a thread of its own, a few megabytes behind
// its writer, so that the sync after its last byte finds little left to do. The writer says
// how far it has written; the file's final sync is still the caller's. Where no thread can be
// started, it flushes nothing.
class SyncBehind
{
public:
    explicit SyncBehind(const QString& path, uint64_t step = uint64_t(4) << 20);
    // Waits for a flush under way.
    ~SyncBehind();
    SyncBehind(const SyncBehind&) = delete;
    SyncBehind& operator=(const SyncBehind&) = delete;

    // The bytes before end are written.
    void Written(uint64_t end);
    // Stops flushing once the whole steps written are flushed: 0, or the errno of the first
    // flush that failed, which a later sync of the file may no longer report.
    int Finish();

private:
    void Run();

    const uint64_t step;
    int fd = -1;
    std::mutex mutex;
    std::condition_variable changed;
    // Guarded by mutex.
    uint64_t written = 0;
    bool stopping = false;
    // Written by the thread, read after it was joined.
    int error = 0;
    std::thread worker;
};
