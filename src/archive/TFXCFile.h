#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <system_error>

// A file held open by descriptor, read and written at a position of its own. Reads and
// writes report how many bytes they moved; callers decide what a short count means.
class TFXCFile
{
public:
    // Readers share the file; a writer holds it alone.
    enum class Lock { None, Shared, Exclusive };

    ~TFXCFile();
    TFXCFile(const TFXCFile&) = delete;
    TFXCFile& operator=(const TFXCFile&) = delete;

    // Opens (or with `create` creates, cutting it to length 0) and takes the advisory lock
    // in place of the Windows share mode, without waiting. Throws std::system_error when
    // either fails; with the code std::errc::resource_unavailable_try_again when another
    // holds a lock that excludes this one (isBusy tells).
    static std::unique_ptr<TFXCFile> open(const std::string& path, bool writable, bool create,
                                          Lock lock);
    // Whether an error of open says that another holds the file's lock.
    static bool isBusy(const std::system_error& error);
    // A new, uniquely named file in `folder`, deleted when the object goes: the name prefix
    // (by default "FC") followed by six random characters.
    static std::unique_ptr<TFXCFile> createTemp(const std::string& folder);
    // A name of the form createTemp gives, not looked up.
    static std::string tempName();
    // A new file of such a name in the folder `dirFd`, open for writing and kept: its
    // descriptor, its name in `name`; -1 (errno set) when none can be made.
    static int createTempAt(int dirFd, std::string& name);
    // The prefix of the names createTemp makes from now on, for the whole process: the
    // program names its temporaries by their owner, so a later run can remove those a
    // killed one left.
    static void setTempPrefix(const std::string& prefix);

    const std::string& path() const { return filePath; }
    // The size now; for a file opened for reading only, its size when it was opened.
    uint64_t size() const;
    uint64_t position() const { return pos; }
    void seek(uint64_t offset) { pos = offset; }
    void seekEnd() { pos = size(); }

    size_t read(void* buffer, size_t count);
    size_t readAt(uint64_t offset, void* buffer, size_t count) const;
    size_t write(const void* buffer, size_t count);
    size_t writeAt(uint64_t offset, const void* buffer, size_t count);
    bool truncate(uint64_t length);
    bool flush();
    // The errno of the last write, cut or flush that failed since the last call; 0 for none.
    int takeWriteError() { return writeError.exchange(0); }
    // The file stays on disk when the object goes.
    void keep() { removeOnClose = false; }
    // From here on, writes at the end go to memory and writes within them change them
    // there, until commitStaged puts them in the file with one write or dropStaged forgets
    // them: a small entry reaches the file at once. Nothing else may use the file meanwhile.
    void stage();
    // False (with the write error kept) when the bytes did not all reach the file.
    bool commitStaged();
    void dropStaged();
    bool staging() const { return isStaging; }
    // Copies `count` bytes from `offset` of `source` to this file's position.
    bool copyFrom(const TFXCFile& source, uint64_t offset, uint64_t count);
    // Writes all of `data` at the descriptor's position; false when it comes short.
    static bool writeAll(int fd, const char* data, size_t size);
    // Reads up to `count` bytes of fd at `offset`; fewer only at the end or on an error.
    static size_t readAllAt(int fd, uint64_t offset, void* buffer, size_t count);
    // Copies the whole content of the file `from` to the position of the file `to`.
    static bool copyDescriptor(int from, int to);

private:
    TFXCFile(int fd, std::string path, bool removeOnClose);

    int fd;
    std::string filePath;
    bool removeOnClose;
    uint64_t pos = 0;
    // The size of a file opened for reading only, taken once: the entries read from it lie
    // within what it held when its directory was read.
    bool fixedSize = false;
    uint64_t sizeAtOpen = 0;
    // Bytes staged from `stagedAt` on.
    bool isStaging = false;
    uint64_t stagedAt = 0;
    std::string staged;
    // Bytes written since write-back was last started.
    static constexpr uint64_t WritebackStep = 4 << 20;
    uint64_t unsynced = 0;
    std::atomic<int> writeError{0};
};
