#include "platform/paths/FileChangeCheck.h"

#include <QFileInfo>

FileChangeCheck::FileChangeCheck(const QString& path, const FileIdentity& known)
    : path(path), known(known)
{
    if (!known.IsValid() || !QFileInfo::exists(path))
        return;
    changedAtOnce = !known.MatchesStat(path);
    if (!changedAtOnce)
        pending = std::async(std::launch::async, [path] { return FileIdentity::Of(path); });
}

bool FileChangeCheck::Unchanged()
{
    if (!known.IsValid() || !QFileInfo::exists(path))
        return true;
    if (pending.valid())
        return pending.get() == known;
    return FileIdentity::Of(path) == known;
}
