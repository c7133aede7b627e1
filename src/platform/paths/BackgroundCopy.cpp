#include "platform/paths/BackgroundCopy.h"

#include "platform/paths/FileReplace.h"

#include <cerrno>

BackgroundCopy::BackgroundCopy(const QString& source, const QString& target)
    : worker([this, source, target] {
          copied = FileReplace::CopyOver(source, target, &identity);
          error = copied ? 0 : errno;
      })
{
}

BackgroundCopy::~BackgroundCopy()
{
    if (worker.joinable())
        worker.join();
}

bool BackgroundCopy::Wait()
{
    if (worker.joinable())
        worker.join();
    if (!copied)
        errno = error;
    return copied;
}
