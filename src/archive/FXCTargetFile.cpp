/*
 * Makes the file an extracted entry is written to, either at its name or at a temporary name
 * beside it. Commit renames the temporary file over the name. The destructor removes whatever this
 * made if Commit did not succeed.
 */
#include "archive/FXCTargetFile.h"

#include "archive/TFXCFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool linkUnnamed(int unnamedFd, int dirFd, const std::string& name)
{
    // The /proc path of a descriptor lets linkat give an O_TMPFILE file a name. Like any link, it
    // fails with EEXIST rather than replace what is there.
    const std::string self = "/proc/self/fd/" + std::to_string(unnamedFd);
    return ::linkat(AT_FDCWD, self.c_str(), dirFd, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

} // namespace

FXCTargetFile::FXCTargetFile(int dirFd, std::string fileName)
    : folder(dirFd), name(std::move(fileName))
{
    // The usual case, a fresh folder, costs one call.
    file =
        ::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    // Stops on success, on any error other than EEXIST, and when the existing name is a folder or
    // cannot be examined.
    if (file >= 0 || errno != EEXIST || !mayReplace())
        return;
    file = TFXCFile::createTempAt(folder, temporary);
    if (file < 0)
        temporary.clear();
}

FXCTargetFile::FXCTargetFile(int dirFd, std::string fileName, int& unnamedFd)
    : folder(dirFd), name(std::move(fileName))
{
    if (unnamedFd < 0)
        return;
    bool linked = linkUnnamed(unnamedFd, folder, name);
    if (!linked && errno == EEXIST && mayReplace()) {
        // Tries again with a new temporary name while the names collide, up to 100 times.
        for (int attempt = 0; attempt < 100; ++attempt) {
            temporary = TFXCFile::tempName();
            linked = linkUnnamed(unnamedFd, folder, temporary);
            if (linked || errno != EEXIST)
                break;
        }
    }
    if (!linked) {
        temporary.clear();
        return;
    }
    file = unnamedFd;
    // The descriptor now belongs to this object, and the caller must not close it.
    unnamedFd = -1;
}

FXCTargetFile::~FXCTargetFile()
{
    if (!committed)
        discard();
}

bool FXCTargetFile::mayReplace() const
{
    struct stat st = {};
    // Because of AT_SYMLINK_NOFOLLOW, a link at the name counts as replaceable, and Commit's
    // rename replaces the link itself, not its target.
    if (::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    if (S_ISDIR(st.st_mode)) {
        errno = EISDIR;
        return false;
    }
    return true;
}

bool FXCTargetFile::Commit()
{
    if (file < 0)
        return false;
    // renameat swaps the file in one step, so the name leads to either the old file or the
    // complete new one.
    if (!temporary.empty() && ::renameat(folder, temporary.c_str(), folder, name.c_str()) != 0) {
        const int cause = errno;
        discard();
        errno = cause;
        return false;
    }
    committed = true;
    ::close(file);
    file = -1;
    return true;
}

void FXCTargetFile::discard()
{
    if (file < 0)
        return;
    const std::string& made = temporary.empty() ? name : temporary;
    // Only the file this made: another may have taken its name meanwhile.
    struct stat mine = {};
    struct stat there = {};
    // A matching device and inode show that the name still leads to this descriptor's file.
    if (::fstat(file, &mine) == 0 &&
        ::fstatat(folder, made.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0 &&
        mine.st_dev == there.st_dev && mine.st_ino == there.st_ino)
        ::unlinkat(folder, made.c_str(), 0);
    ::close(file);
    file = -1;
}
