#pragma once

#include <QStringList>

// Records, while the object lives, the files this test program asks the system to make
// clones into (ioctl FICLONE), as /proc names them then: every copy of a file here asks that
// first, so these are the files the copies are written to. A file without a name yet shows
// as "/folder/#<inode> (deleted)". The program's own ioctl stands in front of the C
// library's and passes every call on. One object at a time.
class CloneTargets
{
public:
    CloneTargets();
    ~CloneTargets();
    CloneTargets(const CloneTargets&) = delete;
    CloneTargets& operator=(const CloneTargets&) = delete;

    QStringList Names() const;
};
