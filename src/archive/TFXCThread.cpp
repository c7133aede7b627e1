/*
 * Runs the stored function on a pthread with a set stack size, and joins it on destruction so the
 * function has finished before the object's members go.
 */
#include "archive/TFXCThread.h"

#include <system_error>

TFXCThread::TFXCThread(std::function<void()> function) : body(std::move(function))
{
    pthread_attr_t attributes;
    int result = pthread_attr_init(&attributes);
    if (result == 0) {
        pthread_attr_setstacksize(&attributes, StackSize);
        result = pthread_create(&thread, &attributes, &TFXCThread::run, this);
        pthread_attr_destroy(&attributes);
    }
    if (result != 0)
        throw std::system_error(result, std::generic_category(), "archive worker");
}

TFXCThread::~TFXCThread()
{
    pthread_join(thread, nullptr);
}

void* TFXCThread::run(void* self)
{
    static_cast<TFXCThread*>(self)->body();
    return nullptr;
}
