/*
 * Writes the bytes handed to Append into a temporary file beside the target as they arrive, and
 * tells SyncBehind each new length so flushing to the disk keeps up with the writes. Take gives
 * the file's name to the caller only when nothing failed and the length matches. The destructor
 * removes any file that was not taken.
 */
#include "platform/paths/FollowingCopy.h"

#include "platform/paths/FileReplace.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

FollowingCopy::FollowingCopy(const QString& target) : temp(FileReplace::TempBeside(target))
{
    if (!temp.isEmpty())
        fd = ::open(QFile::encodeName(temp).constData(), O_WRONLY | O_CLOEXEC);
    // When TempBeside gave no name or open failed, the copy starts failed, so Append drops every
    // byte and Take returns empty.
    failed = fd < 0;
    if (!failed)
        sync = std::make_unique<SyncBehind>(temp);
}

FollowingCopy::~FollowingCopy()
{
    sync.reset();
    if (fd >= 0)
        ::close(fd);
    if (!temp.isEmpty())
        QFile::remove(temp);
}

void FollowingCopy::Append(const char* data, size_t size)
{
    while (!failed && size > 0) {
        // A short write leaves the rest for the next round and EINTR retries; a zero return counts
        // as failure, so the loop cannot spin.
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        failed = n <= 0;
        if (failed) {
            if (n < 0 && FileReplace::NoSpace(errno))
                GiveWay();
            break;
        }
        data += n;
        size -= size_t(n);
        length += uint64_t(n);
        sync->Written(length);
    }
}

void FollowingCopy::GiveWay()
{
    failed = true;
    // Cut to nothing, the file holds no room; Take or the destructor removes it.
    while (fd >= 0 && ::ftruncate(fd, 0) != 0 && errno == EINTR) {
    }
}

QString FollowingCopy::Take(uint64_t size)
{
    // Finish and close run even after a failure, so the descriptor is never left open; the length
    // check catches a copy that missed bytes, such as 4096 written for 8192 asked.
    const bool flushed = !sync || sync->Finish() == 0;
    const bool closed = fd < 0 || ::close(fd) == 0;
    fd = -1;
    if (failed || !flushed || !closed || length != size) {
        QFile::remove(temp);
        temp.clear();
        return {};
    }
    QString taken;
    // The swap empties temp, so the destructor does not remove the file just handed over.
    taken.swap(temp);
    return taken;
}
