#include "archive/FXCSafeFolder.h"

#include "archive/EFXCException.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Opens relativeFolder below baseFd one segment at a time, never through a link; with create,
// each missing segment is made first. -1 where a segment cannot be made or opened.
int descendFolders(int baseFd, const std::string& relativeFolder, bool create)
{
    int fd = ::dup(baseFd);
    size_t start = 0;
    while (fd >= 0 && start < relativeFolder.size()) {
        size_t end = relativeFolder.find('/', start);
        if (end == std::string::npos)
            end = relativeFolder.size();
        const std::string segment = relativeFolder.substr(start, end - start);
        start = end + 1;
        if (segment.empty())
            continue;
        if (create && ::mkdirat(fd, segment.c_str(), 0777) != 0 && errno != EEXIST) {
            const int cause = errno;
            ::close(fd);
            errno = cause;
            return -1;
        }
        const int next =
            ::openat(fd, segment.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        const int cause = errno;
        ::close(fd);
        errno = cause;
        fd = next;
    }
    return fd;
}

} // namespace

FXCSafeFolder::FXCSafeFolder(const std::string& base) : basePath(base)
{
    std::error_code ec;
    std::filesystem::create_directories(base, ec);
    baseFd = ::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (baseFd < 0) {
        // Why the folder could not be made, rather than that it is missing.
        EFXCException failure(20, {base});
        failure.SetSystemError(ec ? ec.value() : errno);
        throw failure;
    }
}

FXCSafeFolder::~FXCSafeFolder()
{
    if (baseFd >= 0)
        ::close(baseFd);
}

int FXCSafeFolder::createFolders(const std::string& relativeFolder) const
{
    return descendFolders(baseFd, relativeFolder, true);
}

int FXCSafeFolder::openFolders(int baseFd, const std::string& relativeFolder)
{
    return descendFolders(baseFd, relativeFolder, false);
}

void FXCSafeFolder::removeFile(int dirFd, const std::string& name)
{
    ::unlinkat(dirFd, name.c_str(), 0);
}
