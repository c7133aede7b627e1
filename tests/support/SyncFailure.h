#pragma once

// Makes every sync of a file's data (fsync, fdatasync) of this test program fail with error
// while the object lives, as it does on a full disk, an exceeded quota or a failing device:
// the bytes were taken into the cache, but the system could not store them. The program's
// own functions stand in front of the C library's and pass every call on otherwise. One
// object at a time.
class SyncFailure
{
public:
    // Folders: only the syncs of folders fail (a new name is taken, its folder not stored).
    enum class Of { Everything, Folders };
    explicit SyncFailure(int error, Of of = Of::Everything);
    ~SyncFailure();
    SyncFailure(const SyncFailure&) = delete;
    SyncFailure& operator=(const SyncFailure&) = delete;

    // The syncs refused since the object was made.
    int Refused() const;
};
