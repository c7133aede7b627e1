#pragma once

#include <string>
#include <sys/types.h>

// The file an entry is extracted to, in a folder held by descriptor. With no file of its name
// there it is made at that name; otherwise it is written under a temporary name beside it,
// which takes the name only on Commit, so the file there stays as it was until the new one is
// complete. Whatever this made is removed when it goes without Commit.
class FXCTargetFile
{
public:
    // A new, empty file for `name` in the folder `dirFd`; fd() is -1 (errno set) when it cannot
    // be made, also when a folder has the name.
    FXCTargetFile(int dirFd, std::string name);
    // Takes over the complete unnamed file `unnamedFd` (made with O_TMPFILE in that folder) as
    // the file for `name`; fd() is -1 (the descriptor left with the caller) when it cannot be
    // linked there.
    FXCTargetFile(int dirFd, std::string name, int& unnamedFd);
    ~FXCTargetFile();
    FXCTargetFile(const FXCTargetFile&) = delete;
    FXCTargetFile& operator=(const FXCTargetFile&) = delete;

    int fd() const { return file; }
    // Gives the written file its name, in place of the file that had it; false (errno set)
    // when it cannot, and then the written file is gone.
    bool Commit();

private:
    // Whether the folder holds something under `name` other than a folder; false with errno
    // EISDIR for a folder.
    bool mayReplace() const;
    // Removes what this made, by the name it has, as long as that is still it.
    void discard();

    int folder;
    std::string name;
    // Empty while the file is made at `name` itself.
    std::string temporary;
    int file = -1;
    bool committed = false;
};
