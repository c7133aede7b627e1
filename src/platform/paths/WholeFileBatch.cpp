#include "platform/paths/WholeFileBatch.h"

#include "platform/paths/FileReplace.h"

#include <cerrno>

WholeFileBatch::~WholeFileBatch()
{
    // Ends after a failure as often as not: errno still tells that failure.
    const int error = errno;
    Sync();
    // Taken first: a step may change the steps of the batch while it runs.
    const auto ending = std::exchange(steps, {});
    for (const auto& [owner, step] : ending)
        step();
    errno = error;
}

bool WholeFileBatch::Sync()
{
    bool ok = true;
    int error = 0;
    for (const QString& folder : std::as_const(folders)) {
        if (!FileReplace::SyncFolder(folder)) {
            ok = false;
            error = errno;
        }
    }
    folders.clear();
    errno = error;
    return ok;
}

void WholeFileBatch::Named(const QString& folder)
{
    if (!folders.contains(folder))
        folders << folder;
}

void WholeFileBatch::AtEnd(const void* owner, std::function<void()> step)
{
    Forget(owner);
    steps.emplace_back(owner, std::move(step));
}

void WholeFileBatch::Forget(const void* owner)
{
    std::erase_if(steps, [owner](const auto& pending) { return pending.first == owner; });
}
