/*
 * Puts this program's rename, link and linkat in front of the C library's. Each checks the last
 * part of its target path against the armed name and fails once with the armed error; otherwise it
 * calls the next definition that dlsym(RTLD_NEXT) finds. NameFailure arms the shared state under
 * armedLock, and its destructor disarms it. Refused reports whether that one failure took place.
 */
#include "support/NameFailure.h"

#include <QFile>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <dlfcn.h>
#include <mutex>
#include <string>

namespace {

std::mutex armedLock;
std::string armedName;
int armedError = 0;
std::atomic<bool> nameRefused{false};

// Whether the call that gives path its name fails, at most once.
bool refuseName(const char* path)
{
    const std::lock_guard<std::mutex> hold(armedLock);
    if (armedError == 0 || !path)
        return false;
    // Only the part after the last slash counts, so "dir/name" and "name" both match.
    const char* slash = std::strrchr(path, '/');
    if (armedName != (slash ? slash + 1 : path))
        return false;
    errno = armedError;
    // Disarmed here, so a second call for the same name goes through.
    armedError = 0;
    nameRefused = true;
    return true;
}

template <typename Call>
Call original(const char* name)
{
    return reinterpret_cast<Call>(dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" int rename(const char* from, const char* to)
{
    if (refuseName(to))
        return -1;
    return original<int (*)(const char*, const char*)>("rename")(from, to);
}

extern "C" int link(const char* from, const char* to)
{
    if (refuseName(to))
        return -1;
    return original<int (*)(const char*, const char*)>("link")(from, to);
}

extern "C" int linkat(int fromFolder, const char* from, int toFolder, const char* to, int flags)
{
    if (refuseName(to))
        return -1;
    return original<int (*)(int, const char*, int, const char*, int)>("linkat")(
        fromFolder, from, toFolder, to, flags);
}

NameFailure::NameFailure(const QString& name, int error)
{
    const std::lock_guard<std::mutex> hold(armedLock);
    armedName = QFile::encodeName(name).toStdString();
    armedError = error;
    nameRefused = false;
}

NameFailure::~NameFailure()
{
    const std::lock_guard<std::mutex> hold(armedLock);
    armedError = 0;
}

bool NameFailure::Refused() const
{
    return nameRefused;
}
