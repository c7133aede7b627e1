#pragma once

#include "platform/paths/FileIdentity.h"

#include <QString>
#include <atomic>
#include <functional>
#include <thread>

// Copies a file over another (as FileReplace::CopyOver does) on a thread of its own while the
// caller goes on, and takes the source's identity from the bytes it copies. A staged copy
// stops short of replacing the target: its complete, synced bytes wait beside it until the
// caller commits them, so the caller decides what must be recorded before the copy appears.
class BackgroundCopy
{
public:
    enum class Mode { Replace, Staged };
    // ended, when given, is called on the copying thread once it is done. Where no thread can
    // be started, the copy is made here, on the caller's thread, and ended is called before
    // the constructor returns.
    BackgroundCopy(const QString& source, const QString& target, Mode mode = Mode::Replace,
                   std::function<void()> ended = {});
    // Stops a copy under way; a staged copy not committed is removed.
    ~BackgroundCopy();
    BackgroundCopy(const BackgroundCopy&) = delete;
    BackgroundCopy& operator=(const BackgroundCopy&) = delete;

    // Waits for the copy; false when it failed, with errno set to why.
    bool Wait();
    // Whether the copying thread is done (Wait then returns at once).
    bool Done() const { return finished.load(); }
    // Staged: puts the waiting copy in place of the target (waiting for it first); false,
    // with errno set, when it failed.
    bool Commit();
    // Stops the copy where it stands and removes what it wrote; the target stays as it was.
    void Cancel();
    // The source as the copy read it; empty when the copy failed.
    const FileIdentity& SourceIdentity() const { return identity; }

private:
    void Run(const QString& source, const QString& target, Mode mode);

    const QString target;
    std::atomic<bool> stop{false};
    std::atomic<bool> finished{false};
    std::function<void()> ended;
    // Set by the thread, read only after it was joined.
    bool copied = false;
    int error = 0;
    FileIdentity identity;
    QString staged;
    std::thread worker;
};
