/*
 * Takes one stat of the path, following links, and fills the fields that FileMark's defaulted ==
 * compares, with times as seconds times 1e9 plus nanoseconds. A failed stat leaves every field at
 * its default, so marks of two missing paths are equal.
 */
#include "platform/paths/FileMark.h"

#include <QFile>
#include <sys/stat.h>

FileMark FileMark::Of(const QString& path)
{
    struct stat st = {};
    FileMark out;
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
