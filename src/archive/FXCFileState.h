#pragma once

#include <cstdint>
#include <sys/stat.h>

// What one look at a file tells of its content: a rewrite, even at the same size, moves the
// change time, and a file put in its place is another inode. `known` is false when there was
// nothing to look at.
struct FXCFileState
{
    bool known = false;
    uint64_t device = 0;
    uint64_t inode = 0;
    uint64_t size = 0;
    int64_t modifiedSec = 0;
    int64_t modifiedNsec = 0;
    int64_t changedSec = 0;
    int64_t changedNsec = 0;

    static FXCFileState of(const struct stat& st)
    {
        FXCFileState state;
        state.known = true;
        state.device = static_cast<uint64_t>(st.st_dev);
        state.inode = static_cast<uint64_t>(st.st_ino);
        state.size = static_cast<uint64_t>(st.st_size);
        state.modifiedSec = st.st_mtim.tv_sec;
        state.modifiedNsec = st.st_mtim.tv_nsec;
        state.changedSec = st.st_ctim.tv_sec;
        state.changedNsec = st.st_ctim.tv_nsec;
        return state;
    }

    bool operator==(const FXCFileState&) const = default;
};
