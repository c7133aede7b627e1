#pragma once

#include <QString>
#include <QtGlobal>

// Which file stands at a path and whether it was written since: its device and inode, size,
// modification time and change time (which no one can set). Two marks are equal only while
// the same file stands at the path, untouched.
class FileMark
{
public:
    // The mark of path now; one that says no file when path cannot be looked at.
    static FileMark Of(const QString& path);

    bool operator==(const FileMark&) const = default;

private:
    bool exists = false;
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 modified = 0;
    qint64 changed = 0;
};
