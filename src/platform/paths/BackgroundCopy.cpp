/*
 * Runs FileReplace::CopyBeside on a worker thread. In Replace mode the copy is then committed over
 * the target; in Staged mode it is synced and its temporary path is kept for a later Commit. Run
 * writes its results into plain fields that the caller reads only after Wait has joined the
 * thread. The atomic stop flag is polled by the copy's keepGoing callback, so Cancel and the
 * destructor stop the copy and join before they touch staged.
 */
#include "platform/paths/BackgroundCopy.h"

#include "platform/paths/FileReplace.h"

#include <QFile>
#include <cerrno>
#include <system_error>

BackgroundCopy::BackgroundCopy(const QString& source, const QString& target, Mode mode,
                               std::function<void()> ended)
    : target(target), ended(std::move(ended))
{
    try {
        // The lambda holds copies of source and target, but it also uses this; the destructor's
        // Cancel joins before the object goes away.
        worker = std::thread([this, source, target, mode] { Run(source, target, mode); });
    } catch (const std::system_error&) {
        // No thread to be had: the caller makes the copy itself.
        Run(source, target, mode);
    }
}

BackgroundCopy::~BackgroundCopy()
{
    Cancel();
}

void BackgroundCopy::Run(const QString& source, const QString& target, Mode mode)
{
    const QString temp =
        FileReplace::CopyBeside(source, target, &identity, [this] { return !stop; });
    if (mode == Mode::Staged) {
        copied = !temp.isEmpty() && FileReplace::SyncFile(temp);
        // errno is per thread, so it is saved here for Wait to restore on the caller's thread.
        error = copied ? 0 : errno;
        if (copied)
            staged = temp;
        else if (!temp.isEmpty())
            QFile::remove(temp);
    } else {
        copied = !temp.isEmpty() && FileReplace::Commit(temp, target);
        error = copied ? 0 : errno;
    }
    // Keeps SourceIdentity empty whenever the copy did not succeed.
    if (!copied)
        identity = {};
    // Set before ended runs, so a callback that calls Done sees true.
    finished = true;
    if (ended)
        ended();
}

bool BackgroundCopy::Wait()
{
    if (worker.joinable())
        worker.join();
    if (!copied)
        errno = error;
    return copied;
}

bool BackgroundCopy::Commit()
{
    if (!Wait())
        return false;
    if (staged.isEmpty())
        return true;
    // staged is cleared before committing, so a later Cancel never removes a path that has already
    // been renamed or removed.
    const QString temp = staged;
    staged.clear();
    // Commit removes the temporary when it fails.
    if (FileReplace::Commit(temp, target))
        return true;
    error = errno;
    copied = false;
    identity = {};
    return false;
}

void BackgroundCopy::Cancel()
{
    // Makes keepGoing return false, so the copy ends after the piece it is writing.
    stop = true;
    if (worker.joinable())
        worker.join();
    // Only a staged copy still waiting has a file left to remove. A later Wait or Commit then
    // fails with ECANCELED.
    if (!staged.isEmpty()) {
        QFile::remove(staged);
        staged.clear();
        copied = false;
        identity = {};
        error = ECANCELED;
    }
}
