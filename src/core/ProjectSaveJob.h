#pragma once

#include "core/ProjectArchiveWriter.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <thread>

// Writes a project archive on a worker thread, so the window stays live while it is written.
// The worker first takes a snapshot of the work folder and writes the archive from it: the
// project table is copied under its read lock (the last committed state, never half a
// transaction), then every other file is hard-linked. Worksheet and drawing files are
// always replaced whole (written beside, then renamed) and created before their records,
// so each link holds one complete version and every record of the copied table has its
// file. A file saved while the job runs may or may not be in it; the caller writes it
// again in the next save.
class ProjectSaveJob : public QObject
{
    Q_OBJECT

public:
    ProjectSaveJob();
    // Waits for the worker.
    ~ProjectSaveJob() override;
    ProjectSaveJob(const ProjectSaveJob&) = delete;
    ProjectSaveJob& operator=(const ProjectSaveJob&) = delete;

    // Called on the worker with the snapshot's folder once its files are listed for the
    // archive, before they are read.
    static void SetListedHook(std::function<void(const QString& snapshot)> hook);

    // Starts writing the archive of content over target, unless a job runs. A worker that
    // cannot be started ends the job, failed, as a worker would.
    bool Start(const ProjectArchiveWriter::Content& content, const QString& target);
    // From Start until Finished has been emitted.
    bool IsRunning() const { return running; }
    // Blocks, serving no event, until no job runs (one started from Finished too).
    void Wait();
    // The outcome of the last job once it finished; target is unchanged after a failure.
    bool Succeeded() const { return succeeded; }
    QString ErrorText() const { return errorText; }
    // The entries of the carried file that could not be copied into the last archive.
    QStringList LeftOut() const { return leftOut; }
    // A path on the disk that the failed job found full; empty when it did not.
    QString FullAt() const { return fullAt; }

signals:
    // On the starting thread, after the worker has ended.
    void Finished();

private:
    void Run();
    // Tells the event loop (or Wait) that the job has ended.
    void SignalEnd();
    void Done();

    std::thread worker;
    bool running = false;
    // The worker could not be started: the job has ended, failed, without one.
    bool startFailed = false;
    // The worker signals its end through this event counter, which the event loop watches:
    // a plain file descriptor hand-over that every thread checker sees.
    int ended = -1;
    // Set before the worker starts; its results are read only after it was joined.
    ProjectArchiveWriter::Content content;
    QString target;
    QString snapshotBase;
    std::function<void(const QString&)> listedHook;
    bool succeeded = false;
    QString errorText;
    QStringList leftOut;
    QString fullAt;
};
