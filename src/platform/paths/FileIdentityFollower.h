#pragma once

#include "platform/paths/FileIdentity.h"

#include <QString>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

// Takes the identity of a file while another writes it: the writer tells how far the file's
// bytes are final, and a thread of its own reads and hashes them in order, right behind the
// writer, so the identity of the finished file is ready soon after its last byte.
class FileIdentityFollower
{
public:
    // Receives the file's bytes in order as they are hashed, on the following thread.
    using Reader = std::function<void(const char* data, size_t size)>;
    explicit FileIdentityFollower(const QString& path, Reader alsoTo = {});
    ~FileIdentityFollower();
    FileIdentityFollower(const FileIdentityFollower&) = delete;
    FileIdentityFollower& operator=(const FileIdentityFollower&) = delete;

    // The bytes before offset will not change any more.
    void Settled(uint64_t offset);
    // The file is written: its identity once every byte is hashed; empty when it could not
    // be read or no thread could be started to read it. Nothing may write the file
    // afterwards.
    FileIdentity Finish();

private:
    void Run();

    int fd = -1;
    Reader alsoTo;
    std::mutex mutex;
    std::condition_variable changed;
    // Guarded by mutex.
    uint64_t settled = 0;
    bool finishing = false;
    bool stopping = false;
    // Written by the thread, read after it was joined.
    uint64_t hashedBytes = 0;
    QString hash;
    std::thread worker;
};
