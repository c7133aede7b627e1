#pragma once

#include "platform/paths/BackgroundCopy.h"

#include <QObject>
#include <QString>
#include <memory>

// Makes the working copy of a project just opened on a thread of its own, so the project is
// in use while its file is copied and hashed. The copy waits, complete and synced, beside
// its final name until Commit puts it there: the caller first records what the copy was
// made from, so a crash never leaves a copy whose origin is unknown.
class WorkingCopyJob : public QObject
{
    Q_OBJECT

public:
    WorkingCopyJob(const QString& projectFile, const QString& workingCopy);
    // Stops a copy under way and removes what it wrote.
    ~WorkingCopyJob() override;
    WorkingCopyJob(const WorkingCopyJob&) = delete;
    WorkingCopyJob& operator=(const WorkingCopyJob&) = delete;

    // Blocks until the copy is made; false when it failed (errno tells why).
    bool Wait() { return copy.Wait(); }
    // The project file as the copy read it; empty when the copy failed.
    const FileIdentity& SourceIdentity() const { return copy.SourceIdentity(); }
    // Puts the copy in place of the working copy; false (errno) when it could not.
    bool Commit() { return copy.Commit(); }

signals:
    // On the starting thread, once the copying thread is done.
    void Ended();

private:
    // The copying thread tells its end through this event counter, which the event loop
    // watches.
    int ended = -1;
    BackgroundCopy copy;
};
