#pragma once

#include <cstdint>
#include <sys/stat.h>

// What one look at a file tells of its content: a rewrite, even at the same size, moves the
// change time, and a file put in its place is another inode. `known` is false when there was
// nothing to look at.
//
// A name added or removed elsewhere moves the change time too, without touching the content:
// a snapshot made of hard links sees it whenever a file of the folder it was taken from is
// replaced. So a change time that moved together with the link count is no change.
struct FXCFileState
{
    bool known = false;
    uint64_t device = 0;
    uint64_t inode = 0;
    uint64_t size = 0;
    uint64_t links = 0;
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
        state.links = static_cast<uint64_t>(st.st_nlink);
        state.modifiedSec = st.st_mtim.tv_sec;
        state.modifiedNsec = st.st_mtim.tv_nsec;
        state.changedSec = st.st_ctim.tv_sec;
        state.changedNsec = st.st_ctim.tv_nsec;
        return state;
    }

    // Whether other shows the same content of the same file.
    bool sameContent(const FXCFileState& other) const
    {
        return known == other.known && device == other.device && inode == other.inode &&
               size == other.size && modifiedSec == other.modifiedSec &&
               modifiedNsec == other.modifiedNsec &&
               ((changedSec == other.changedSec && changedNsec == other.changedNsec) ||
                links != other.links);
    }
};
