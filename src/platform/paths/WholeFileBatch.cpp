#include "platform/paths/WholeFileBatch.h"

#include "platform/paths/FileReplace.h"

#include <cerrno>

WholeFileBatch::~WholeFileBatch()
{
    Sync();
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
