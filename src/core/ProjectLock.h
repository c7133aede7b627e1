#pragma once

#include <QDateTime>
#include <QString>
#include <functional>

// The advisory lock of an open project: a small file beside the project file that names
// the user, computer and process holding it. A lock is placed whole (written under a name
// of its own, then linked into place), and one whose process has ended is taken over only
// while it is still the one that was read, so two processes never both hold it.
class ProjectLock
{
public:
    ProjectLock() = default;
    ~ProjectLock();
    ProjectLock(const ProjectLock&) = delete;
    ProjectLock& operator=(const ProjectLock&) = delete;
    // Takes over other's lock file, releasing the one held before.
    ProjectLock(ProjectLock&& other) noexcept;
    ProjectLock& operator=(ProjectLock&& other) noexcept;

    struct Holder
    {
        QString user;
        QString host;
        qint64 pid = 0;
        // When the lock was taken; invalid for locks of older builds.
        QDateTime since;
        // Held by a process of another computer: whether it still runs cannot be told here.
        bool elsewhere = false;
        // The lock file's text as read: a takeover replaces exactly this lock.
        QByteArray text;
    };

    enum class Result {
        // This object holds the lock (or the folder takes no lock files at all).
        Taken,
        // Another process that may still run holds it (holder says who).
        Busy,
        // The folder cannot be written: the project can only be read.
        FolderReadOnly,
        // The disk of the folder is full: no lock can be placed, so the project can only
        // be read (no live holder was found).
        FolderFull,
    };

    static QString LockFileName(const QString& projectFile);
    // Whether another running process holds the lock of projectFile.
    static bool HeldByOther(const QString& projectFile, Holder& holder);
    // Takes the lock of projectFile, taking over one whose process has ended.
    Result Acquire(const QString& projectFile, Holder& holder);
    // Takes over the lock holder describes (as Acquire reported it), unless it changed
    // since it was read: Busy with the new holder then.
    Result TakeOver(const QString& projectFile, Holder& holder);
    void Release();
    bool Held() const { return !lockName.isEmpty(); }
    // Whether the lock file is still the one this object placed.
    bool StillHeld() const;

    // Called between reading a lock to be taken over and replacing it; for tests of
    // processes that race for one lock.
    static void SetTakeOverHook(std::function<void()> hook);

private:
    static bool ReadHolder(const QString& lockName, Holder& holder, QString& owner);
    Result Replace(const QString& name, const QByteArray& stale, Holder& holder);
    QByteArray LockText() const;
    QString lockName;
    QByteArray placed;
};
