/*
 * Defines this program's own fsync and fdatasync in front of the C library's. Every call first
 * reports its fd to SyncRecord. While an error is set, the call is refused with errno set to that
 * error and the refusal is counted; with Folders, only descriptors that fstat reports as
 * directories are refused. Every other call is passed on to the next definition found by dlsym.
 */
#include "support/SyncFailure.h"

#include "support/SyncRecord.h"

#include <atomic>
#include <cerrno>
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::atomic<int> syncFailWith{0};
std::atomic<bool> syncFoldersOnly{false};
std::atomic<int> syncRefused{0};

using Sync = int (*)(int);

int syncOrFail(const char* name, int fd)
{
    SyncRecord::Synced(fd);
    const int error = syncFailWith.load();
    struct stat st = {};
    // If fstat fails, the descriptor does not count as a folder, so a folders-only object lets the
    // call through.
    if (error != 0 && (!syncFoldersOnly || (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)))) {
        syncRefused.fetch_add(1);
        errno = error;
        return -1;
    }
    const auto next = reinterpret_cast<Sync>(dlsym(RTLD_NEXT, name));
    return next(fd);
}

} // namespace

extern "C" int fsync(int fd)
{
    return syncOrFail("fsync", fd);
}

extern "C" int fdatasync(int fd)
{
    return syncOrFail("fdatasync", fd);
}

SyncFailure::SyncFailure(int error, Of of)
{
    syncRefused = 0;
    syncFoldersOnly = of == Of::Folders;
    syncFailWith = error;
}

SyncFailure::~SyncFailure()
{
    // Only the error is cleared, which ends the refusals; the refusal count stays readable until
    // the next object resets it.
    syncFailWith = 0;
}

int SyncFailure::Refused() const
{
    return syncRefused.load();
}
