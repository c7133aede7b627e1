/*
 * Lowers the process's soft file-size limit while the object lives and restores the saved limits
 * when it is destroyed. SIGXFSZ is ignored, so an overlong write fails with EFBIG instead of
 * ending the process.
 */
#pragma once

#include <csignal>
#include <sys/resource.h>

// Writes beyond the limit fail with EFBIG while it lives.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &saved);
        rlimit limit = saved;
        // Only the soft limit changes. The hard limit stays, so restoring the saved one needs no
        // privilege.
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &saved); }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit saved{};
};
