#pragma once

#include <functional>
#include <pthread.h>

// A worker thread of the archive engine, joined when the object goes. Its stack is smaller
// than a default thread's, so the stacks of a whole set of workers stay in the C library's
// cache between operations instead of being mapped and unmapped for each.
class TFXCThread
{
public:
    static constexpr size_t StackSize = 2 << 20;

    // Throws std::system_error when the thread cannot be started.
    explicit TFXCThread(std::function<void()> body);
    ~TFXCThread();
    TFXCThread(const TFXCThread&) = delete;
    TFXCThread& operator=(const TFXCThread&) = delete;

private:
    static void* run(void* self);

    std::function<void()> body;
    pthread_t thread{};
};
