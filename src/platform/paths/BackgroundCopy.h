#pragma once

#include "platform/paths/FileIdentity.h"

#include <QString>
#include <thread>

// Copies a file over another (as FileReplace::CopyOver does) on a thread of its own while the
// caller goes on, and takes the source's identity from the bytes it copies.
class BackgroundCopy
{
public:
    BackgroundCopy(const QString& source, const QString& target);
    // Waits for the copy.
    ~BackgroundCopy();
    BackgroundCopy(const BackgroundCopy&) = delete;
    BackgroundCopy& operator=(const BackgroundCopy&) = delete;

    // Waits for the copy; false when it failed, with errno set to why.
    bool Wait();
    // The source as the copy read it; empty when the copy failed.
    const FileIdentity& SourceIdentity() const { return identity; }

private:
    // Set by the thread, read only after it was joined.
    bool copied = false;
    int error = 0;
    FileIdentity identity;
    std::thread worker;
};
