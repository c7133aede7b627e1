#pragma once

#include <string>
#include <vector>

// Records, while the object lives, what this test program syncs (fsync, fdatasync): the
// file or folder as /proc names it at the sync, so a temporary file shows by the name it has
// before it is renamed. The program's own fsync and fdatasync (support/SyncFailure.cpp) tell
// it of every call. One object at a time.
class SyncRecord
{
public:
    SyncRecord();
    ~SyncRecord();
    SyncRecord(const SyncRecord&) = delete;
    SyncRecord& operator=(const SyncRecord&) = delete;

    // One name per sync, in the order they came.
    std::vector<std::string> Names() const;
    // A sync of fd is about to run.
    static void Synced(int fd);
};
