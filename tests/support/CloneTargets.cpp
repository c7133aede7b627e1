/*
 * Defines a global ioctl that the dynamic linker picks ahead of the C library's, and passes every
 * call on to the next one found. While a CloneTargets object lives, it records the /proc name of
 * each descriptor a FICLONE request targets. The recorded names are shared between ioctl calls and
 * Names(), which a mutex guards.
 */
#include "support/CloneTargets.h"

#include <QFile>
#include <QMutex>
#include <atomic>
#include <cstdarg>
#include <dlfcn.h>
#include <linux/fs.h>
#include <unistd.h>

namespace {

// Read on every ioctl without taking the lock, so calls that are not clones pay only an atomic
// load.
std::atomic<bool> cloneWatching{false};
QMutex cloneMutex;
QStringList cloneNames;

using Ioctl = int (*)(int, unsigned long, ...);

QString nameOf(int fd)
{
    char link[PATH_MAX] = {};
    const QByteArray proc = "/proc/self/fd/" + QByteArray::number(fd);
    // readlink does not add a terminator. The buffer leaves one byte spare, and exactly n bytes
    // are copied; a failed read gives an empty name.
    const ssize_t n = ::readlink(proc.constData(), link, sizeof link - 1);
    return n > 0 ? QFile::decodeName(QByteArray(link, int(n))) : QString();
}

} // namespace

extern "C" int ioctl(int fd, unsigned long request, ...) __THROW
{
    // Looked up once, on the first call, through the next definition after this one.
    static const Ioctl next = reinterpret_cast<Ioctl>(dlsym(RTLD_NEXT, "ioctl"));
    va_list arguments;
    va_start(arguments, request);
    // One variadic argument is taken as a pointer and handed on unchanged.
    void* argument = va_arg(arguments, void*);
    va_end(arguments);
    // The name is recorded before the call is forwarded, so a target is listed even when the clone
    // itself fails.
    if (request == FICLONE && cloneWatching.load()) {
        const QMutexLocker lock(&cloneMutex);
        cloneNames << nameOf(fd);
    }
    return next(fd, request, argument);
}

CloneTargets::CloneTargets()
{
    const QMutexLocker lock(&cloneMutex);
    cloneNames.clear();
    // Names from an earlier object are cleared before watching starts again.
    cloneWatching = true;
}

CloneTargets::~CloneTargets()
{
    // Recording stops, but the names stay in the list.
    cloneWatching = false;
}

QStringList CloneTargets::Names() const
{
    const QMutexLocker lock(&cloneMutex);
    return cloneNames;
}
