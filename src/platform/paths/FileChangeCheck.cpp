#include "platform/paths/FileChangeCheck.h"

#include "platform/paths/BackgroundTask.h"

#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>

FileChangeCheck::Mark FileChangeCheck::MarkOf(const QString& path)
{
    struct stat st = {};
    Mark out;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return out;
    out.exists = true;
    out.device = st.st_dev;
    out.inode = st.st_ino;
    out.size = st.st_size;
    out.modified = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    out.changed = qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    return out;
}

bool FileChangeCheck::StillSame() const
{
    return MarkOf(path) == mark;
}

FileChangeCheck::FileChangeCheck(const QString& path, const FileIdentity& known)
    : path(path), mark(MarkOf(path)), known(known)
{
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
    if (pending.valid())
        return pending.get() == known;
    return FileIdentity::Of(path) == known;
}
