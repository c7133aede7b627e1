/*
 * Wraps a POSIX descriptor with a read and write position of its own: every read and write goes
 * through pread or pwrite at an explicit offset, so the descriptor's own offset is never used or
 * moved. Opening takes a non-blocking flock lock, and a file opened for reading only fixes its
 * size at that moment. Temporary names share one process-wide prefix guarded by a mutex. Writes
 * can be held in memory between stage and commitStaged. Failed writes, cuts and flushes leave
 * their errno in writeError until takeWriteError collects it.
 */
#include "archive/TFXCFile.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace {

// Reads errno as it is, so this must be called straight after the failing call, before anything
// else can change it.
[[noreturn]] void fail(const std::string& what, const std::string& path)
{
    throw std::system_error(errno, std::generic_category(), what + " \"" + path + "\"");
}

} // namespace

TFXCFile::TFXCFile(int descriptor, std::string path, bool remove)
    : fd(descriptor), filePath(std::move(path)), removeOnClose(remove)
{
}

TFXCFile::~TFXCFile()
{
    // Only createTemp sets removeOnClose, and keep clears it; the name is unlinked before the
    // descriptor is closed.
    if (removeOnClose)
        ::unlink(filePath.c_str());
    if (fd >= 0)
        ::close(fd);
}

std::unique_ptr<TFXCFile> TFXCFile::open(const std::string& path, bool writable, bool create,
                                         Lock lock)
{
    // Creating always opens read-write, even when `writable` is false.
    int flags = (writable || create ? O_RDWR : O_RDONLY) | O_CLOEXEC;
    if (create)
        flags |= O_CREAT;
    const int fd = ::open(path.c_str(), flags, 0666);
    if (fd < 0)
        fail(create ? "Cannot create file" : "Cannot open file", path);
    // From here the object owns fd, so a throw below closes the descriptor through the destructor.
    std::unique_ptr<TFXCFile> file(new TFXCFile(fd, path, false));
    if (lock != Lock::None &&
        ::flock(fd, (lock == Lock::Shared ? LOCK_SH : LOCK_EX) | LOCK_NB) != 0)
        fail("File is in use by another program:", path);
    // Cut only once the lock is ours, so a file someone else holds is never emptied.
    if (create && ::ftruncate(fd, 0) != 0)
        fail("Cannot create file", path);
    // For reading only, size() returns this value and never calls fstat again.
    if (!writable && !create) {
        file->sizeAtOpen = file->size();
        file->fixedSize = true;
    }
    return file;
}

bool TFXCFile::isBusy(const std::system_error& error)
{
    // A non-blocking flock reports a held lock as EWOULDBLOCK, so both codes are accepted.
    return error.code() == std::errc::resource_unavailable_try_again ||
           error.code() == std::errc::operation_would_block;
}

namespace {

std::mutex tempPrefixMutex;
std::string tempPrefix = "FC";

} // namespace

void TFXCFile::setTempPrefix(const std::string& prefix)
{
    const std::lock_guard<std::mutex> guard(tempPrefixMutex);
    tempPrefix = prefix;
}

std::unique_ptr<TFXCFile> TFXCFile::createTemp(const std::string& folder)
{
    std::string prefix;
    {
        const std::lock_guard<std::mutex> guard(tempPrefixMutex);
        prefix = tempPrefix;
    }
    // An empty folder means the current one; mkostemp replaces the six X's in the buffer itself,
    // so the object keeps the real name it will unlink.
    std::string name = (folder.empty() ? std::string(".") : folder) + "/" + prefix + "XXXXXX";
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0)
        fail("Cannot create file", name);
    return std::unique_ptr<TFXCFile>(new TFXCFile(fd, name, true));
}

std::string TFXCFile::tempName()
{
    static constexpr char letters[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937_64 random{std::random_device{}()};
    std::string name;
    {
        const std::lock_guard<std::mutex> guard(tempPrefixMutex);
        name = tempPrefix;
    }
    // The range 0 to sizeof - 2 leaves out the closing NUL, giving the 62 letters at indexes 0 to
    // 61.
    std::uniform_int_distribution<size_t> pick(0, sizeof letters - 2);
    for (int i = 0; i < 6; ++i)
        name += letters[pick(random)];
    return name;
}

int TFXCFile::createTempAt(int dirFd, std::string& name)
{
    // O_EXCL guarantees the file is new. Only a name clash is retried; any other error returns -1
    // with openat's errno, and after 100 clashes errno is left at EEXIST.
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = tempName();
        const int fd = ::openat(dirFd, name.c_str(),
                                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

uint64_t TFXCFile::size() const
{
    if (fixedSize)
        return sizeAtOpen;
    struct stat st = {};
    if (::fstat(fd, &st) != 0)
        return 0;
    return static_cast<uint64_t>(st.st_size);
}

size_t TFXCFile::read(void* buffer, size_t count)
{
    // pos advances only by the bytes actually read, so after a short read it sits just past them.
    const size_t n = readAt(pos, buffer, count);
    pos += n;
    return n;
}

size_t TFXCFile::readAt(uint64_t offset, void* buffer, size_t count) const
{
    return readAllAt(fd, offset, buffer, count);
}

size_t TFXCFile::readAllAt(int fd, uint64_t offset, void* buffer, size_t count)
{
    size_t done = 0;
    auto* out = static_cast<char*>(buffer);
    // EINTR is retried; end of file or any other error stops the loop and returns the bytes got so
    // far.
    while (done < count) {
        const ssize_t n = ::pread(fd, out + done, count - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<size_t>(n);
    }
    return done;
}

void TFXCFile::stage()
{
    isStaging = true;
    stagedAt = pos;
    staged.clear();
}

bool TFXCFile::commitStaged()
{
    isStaging = false;
    // Staging is turned off first so this writeAt reaches the file and not the buffer.
    const bool whole = writeAt(stagedAt, staged.data(), staged.size()) == staged.size();
    staged.clear();
    return whole;
}

void TFXCFile::dropStaged()
{
    isStaging = false;
    staged.clear();
}

size_t TFXCFile::write(const void* buffer, size_t count)
{
    const size_t n = writeAt(pos, buffer, count);
    pos += n;
    return n;
}

size_t TFXCFile::writeAt(uint64_t offset, const void* buffer, size_t count)
{
    // Only a write that starts inside the staged bytes or right at their end is staged. Example:
    // stagedAt 100 with 10 bytes staged, and 8 bytes written at 106: 4 overwrite 106 to 109 and 4
    // are appended, leaving 14.
    if (isStaging && offset >= stagedAt && offset <= stagedAt + staged.size()) {
        const auto at = static_cast<size_t>(offset - stagedAt);
        const char* in = static_cast<const char*>(buffer);
        const size_t inside = std::min(count, staged.size() - at);
        std::copy(in, in + inside, staged.begin() + static_cast<std::ptrdiff_t>(at));
        staged.append(in + inside, count - inside);
        return count;
    }
    size_t done = 0;
    const auto* in = static_cast<const char*>(buffer);
    while (done < count) {
        const ssize_t n = ::pwrite(fd, in + done, count - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A write of 0 bytes sets no errno, so EIO is recorded for it.
            writeError = n < 0 ? errno : EIO;
            break;
        }
        done += static_cast<size_t>(n);
    }
    // Start writing back what is written so far, so a later sync has less left to wait for.
    unsynced += done;
    // The count runs across calls. Three 2 MiB writes start write-back on the second, which resets
    // the count to 0.
    if (unsynced >= WritebackStep) {
        unsynced = 0;
        ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
    }
    return done;
}

bool TFXCFile::truncate(uint64_t length)
{
    if (::ftruncate(fd, static_cast<off_t>(length)) == 0)
        return true;
    writeError = errno;
    return false;
}

bool TFXCFile::flush()
{
    if (::fdatasync(fd) == 0)
        return true;
    writeError = errno;
    return false;
}

bool TFXCFile::copyFrom(const TFXCFile& source, uint64_t offset, uint64_t count)
{
    constexpr size_t chunk = 1 << 20;
    // The buffer is never larger than `count`, so a small copy allocates little; a count of 0
    // copies nothing and returns true.
    std::vector<char> buffer(static_cast<size_t>(std::min<uint64_t>(count, chunk)));
    while (count > 0) {
        const size_t n = static_cast<size_t>(std::min<uint64_t>(count, buffer.size()));
        // Any short read or write fails the whole copy, leaving pos advanced by what was written.
        if (source.readAt(offset, buffer.data(), n) != n || write(buffer.data(), n) != n)
            return false;
        offset += n;
        count -= n;
    }
    return true;
}

bool TFXCFile::copyDescriptor(int from, int to)
{
    // These wrappers borrow the descriptors. The target's own position starts at 0, so the data is
    // written at offset 0 of `to`, and source.size() asks fstat.
    TFXCFile source(from, std::string(), false);
    TFXCFile target(to, std::string(), false);
    const bool copied = target.copyFrom(source, 0, source.size());
    // Both descriptors stay with the caller.
    source.fd = target.fd = -1;
    return copied;
}

bool TFXCFile::writeAll(int fd, const char* data, size_t size)
{
    while (size > 0) {
        // Returns false at the first write that fails or moves nothing; the descriptor's own
        // offset advances with each piece.
        const ssize_t n = ::write(fd, data, size);
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}
