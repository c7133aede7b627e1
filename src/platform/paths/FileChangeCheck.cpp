/*
 * Captures a FileMark at construction and, when the known identity's size and time still match the
 * file, starts hashing it in the background so Unchanged can later compare full identities.
 */
#include "platform/paths/FileChangeCheck.h"

#include "platform/paths/BackgroundTask.h"

#include <QFileInfo>

bool FileChangeCheck::StillSame() const
{
    return FileMark::Of(path) == mark;
}

FileChangeCheck::FileChangeCheck(const QString& path, const FileIdentity& known)
    : path(path), mark(FileMark::Of(path)), known(known)
{
    // Nothing to compare: pending stays invalid and Unchanged returns true.
    if (!known.IsValid() || !QFileInfo::exists(path))
        return;
    changedAtOnce = !known.MatchesStat(path);
    if (!changedAtOnce)
        pending = BackgroundTask::Start([path] { return FileIdentity::Of(path); });
}

bool FileChangeCheck::Unchanged()
{
    if (!known.IsValid() || !QFileInfo::exists(path))
        return true;
    // get can be called once; afterwards pending is invalid, so later calls hash the file again on
    // the caller's thread.
    if (pending.valid())
        return pending.get() == known;
    return FileIdentity::Of(path) == known;
}
