#include "platform/paths/SyncBehind.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <system_error>
#include <unistd.h>

SyncBehind::SyncBehind(const QString& path, uint64_t step)
    : step(step), fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC))
{
    if (fd < 0)
        return;
    try {
        worker = std::thread([this] { Run(); });
    } catch (const std::system_error&) {
        // No thread to be had: nothing is flushed ahead, the final sync does it all.
    }
}

SyncBehind::~SyncBehind()
{
    Finish();
    if (fd >= 0)
        ::close(fd);
}

void SyncBehind::Written(uint64_t end)
{
    {
        const std::lock_guard lock(mutex);
        if (end <= written)
            return;
        written = end;
    }
    changed.notify_one();
}

void SyncBehind::Run()
{
    uint64_t synced = 0;
    for (;;) {
        {
            std::unique_lock lock(mutex);
            changed.wait(lock, [&] { return stopping || written >= synced + step; });
            // A step written before the end is still flushed.
            if (written < synced + step)
                return;
            synced = written;
        }
        // Written back and waited for, without the disk's cache flush of a data sync: the
        // file's one data sync is the caller's, at its end. A failed write-back is told.
        if (::sync_file_range(fd, 0, 0,
                              SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE |
                                  SYNC_FILE_RANGE_WAIT_AFTER) != 0) {
            error = errno;
            return;
        }
    }
}

int SyncBehind::Finish()
{
    {
        const std::lock_guard lock(mutex);
        stopping = true;
    }
    changed.notify_one();
    if (worker.joinable())
        worker.join();
    return error;
}
