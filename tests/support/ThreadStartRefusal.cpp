/*
 * Defines this program's own pthread_create in front of the C library's. While an object lives,
 * each start is counted from 1, and a start whose number reaches firstRefused is answered with
 * EAGAIN without creating a thread. With OnlyThat, only the start whose number equals firstRefused
 * is refused.
 */
#include "support/ThreadStartRefusal.h"

#include <atomic>
#include <cerrno>
#include <dlfcn.h>
#include <pthread.h>

namespace {

std::atomic<bool> active{false};
std::atomic<int> asked{0};
std::atomic<int> refused{0};
std::atomic<int> firstRefused{0};
std::atomic<bool> onlyThat{false};

using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);

} // namespace

extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attributes,
                              void* (*body)(void*), void* argument)
{
    // The next definition is looked up once and kept for every later call.
    static const Create next = reinterpret_cast<Create>(dlsym(RTLD_NEXT, "pthread_create"));
    if (active.load()) {
        const int n = asked.fetch_add(1) + 1;
        const int first = firstRefused.load();
        // With first 3 and FromThere, starts 1 and 2 pass and 3, 4 and later are refused; with
        // OnlyThat, only start 3 is refused; with first 0, none are refused.
        if (first > 0 && n >= first && (!onlyThat.load() || n == first)) {
            refused.fetch_add(1);
            return EAGAIN;
        }
    }
    return next(thread, attributes, body, argument);
}

ThreadStartRefusal::ThreadStartRefusal(int first, Which which)
{
    asked = 0;
    refused = 0;
    firstRefused = first;
    onlyThat = which == Which::OnlyThat;
    // active is set last, so the counters and settings are already reset when counting begins.
    active = true;
}

ThreadStartRefusal::~ThreadStartRefusal()
{
    active = false;
}

int ThreadStartRefusal::Asked() const
{
    return asked.load();
}

int ThreadStartRefusal::Refused() const
{
    return refused.load();
}
