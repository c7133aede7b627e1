#pragma once

#include "platform/paths/SyncBehind.h"

#include <QString>
#include <cstdint>
#include <memory>

// A copy of a file made from its bytes as they are read behind its writer, so the file is
// not read again once written: a new temporary file beside target (FileReplace::TempBeside),
// flushed to the disk as it grows, which the caller commits over target. The file it copies
// comes first: where the disk runs short, the copy gives its room back and fails.
class FollowingCopy
{
public:
    explicit FollowingCopy(const QString& target);
    // Removes the temporary file unless it was taken.
    ~FollowingCopy();
    FollowingCopy(const FollowingCopy&) = delete;
    FollowingCopy& operator=(const FollowingCopy&) = delete;

    // The next bytes of the file, in order, from one thread at a time; after a failure they
    // are dropped.
    void Append(const char* data, size_t size);
    // The temporary file when it holds exactly size bytes and nothing failed; else empty,
    // with the file removed. Append must be done.
    QString Take(uint64_t size);
    // Fails the copy and frees the room it takes. Append must be done.
    void GiveWay();
    // Whether the copy has written any bytes, even if it gave them back since.
    bool TookRoom() const { return length > 0; }

private:
    QString temp;
    int fd = -1;
    uint64_t length = 0;
    bool failed = false;
    std::unique_ptr<SyncBehind> sync;
};
