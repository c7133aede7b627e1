#pragma once

#include "platform/paths/FileIdentity.h"
#include "platform/paths/FileMark.h"

#include <QString>
#include <future>

// Whether a file is still what it was known to be. A file whose size or time already differs
// is told at once; otherwise its content is hashed on a thread of its own, so the caller can
// go on (e.g. write the file's replacement beside it) and ask once it needs the answer.
class FileChangeCheck
{
public:
    // An invalid known identity, or a file that does not exist, counts as unchanged.
    FileChangeCheck(const QString& path, const FileIdentity& known);
    FileChangeCheck(const FileChangeCheck&) = delete;
    FileChangeCheck& operator=(const FileChangeCheck&) = delete;

    // Whether the size or time already tell that the file changed.
    bool ChangedAtOnce() const { return changedAtOnce; }
    // Whether the file is as known: the first call takes the hash started at construction,
    // every later one looks at the file again.
    bool Unchanged();
    // Whether the file is still the one looked at on construction: the same file (not one
    // put in its place), not written since (its change time, which no one can set, is the
    // same). Cheap enough to be the last step before the file is replaced.
    bool StillSame() const;

private:
    QString path;
    FileMark mark;
    FileIdentity known;
    bool changedAtOnce = false;
    // From BackgroundTask: its destructor waits for a hash under way.
    std::future<FileIdentity> pending;
};
