/*
 * Opens the file at construction and runs Run on a worker thread. The writer's Settled raises a
 * shared watermark under the mutex; the worker wakes and reads from where it stopped up to that
 * mark with pread, hashing each piece and handing it to alsoTo. Finish raises the watermark to the
 * file's current size, sets finishing and joins the thread. The destructor instead sets stopping,
 * which abandons the work. An identity comes back only when exactly the fstat size was hashed.
 */
#include "platform/paths/FileIdentityFollower.h"

#include "platform/paths/ContentHash.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>
#include <vector>

FileIdentityFollower::FileIdentityFollower(const QString& path, Reader alsoTo)
    : fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC)),
      alsoTo(std::move(alsoTo))
{
    // With no open file no thread starts, so Finish's joinable check returns empty. fd stays -1
    // and is never closed.
    if (fd < 0)
        return;
    try {
        worker = std::thread([this] { Run(); });
    } catch (const std::system_error&) {
        // No thread to be had: Finish tells that the identity could not be taken.
    }
}

FileIdentityFollower::~FileIdentityFollower()
{
    {
        const std::lock_guard lock(mutex);
        // Set under the lock so the worker cannot miss the wakeup between testing its predicate
        // and waiting.
        stopping = true;
    }
    changed.notify_all();
    if (worker.joinable())
        worker.join();
    if (fd >= 0)
        ::close(fd);
}

void FileIdentityFollower::Settled(uint64_t offset)
{
    {
        const std::lock_guard lock(mutex);
        // The watermark only grows. For example, Settled(4096) after Settled(8192) changes nothing
        // and wakes no one.
        if (offset <= settled)
            return;
        settled = offset;
    }
    changed.notify_one();
}

void FileIdentityFollower::Run()
{
    ContentHash content;
    std::vector<char> buffer(1024 * 1024);
    uint64_t done = 0;
    bool ok = true;
    for (;;) {
        uint64_t until = 0;
        {
            std::unique_lock lock(mutex);
            // The predicate also absorbs spurious wakeups.
            changed.wait(lock, [&] { return stopping || finishing || settled > done; });
            if (stopping)
                return;
            until = settled;
            // Settled is final once finishing is set.
            if (done >= until && finishing)
                break;
        }
        while (ok && done < until) {
            // For example, 3 MiB left to read goes in three 1 MiB pieces.
            const size_t n = size_t(std::min<uint64_t>(until - done, buffer.size()));
            const ssize_t got = ::pread(fd, buffer.data(), n, off_t(done));
            if (got < 0 && errno == EINTR)
                continue;
            // got == 0 means the file ends before the settled offset; it counts as a failure, and
            // the hash becomes empty.
            ok = got > 0 && content.Add(buffer.data(), size_t(got));
            if (ok && alsoTo)
                alsoTo(buffer.data(), size_t(got));
            done += ok ? uint64_t(got) : 0;
        }
        if (!ok)
            break;
    }
    hashedBytes = done;
    hash = ok ? content.Hex() : QString();
}

FileIdentity FileIdentityFollower::Finish()
{
    struct stat st = {};
    if (!worker.joinable() || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return {};
    {
        const std::lock_guard lock(mutex);
        // max keeps a higher offset already settled. If the file is now shorter, for example 8192
        // settled against a 4096-byte file, pread hits the end of the file and the result is
        // empty.
        settled = std::max<uint64_t>(settled, uint64_t(st.st_size));
        finishing = true;
    }
    changed.notify_one();
    worker.join();
    // hashedBytes must equal the size this fstat saw.
    if (hash.isEmpty() || hashedBytes != uint64_t(st.st_size))
        return {};
    return FileIdentity::Known(qint64(st.st_size),
                               qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec, hash);
}
