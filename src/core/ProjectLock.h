#pragma once

#include <QString>

// The advisory lock of an open project: a small file beside the project file that names
// the user, host and process holding it. A lock whose process has gone (on this host) is
// stale and taken over.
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
    };

    static QString LockFileName(const QString& projectFile);
    // Whether another running process holds the lock of projectFile.
    static bool HeldByOther(const QString& projectFile, Holder& holder);
    // Takes the lock of projectFile. False when another running process holds it (holder
    // says who); a folder where no lock can be made does not stop the project.
    bool Acquire(const QString& projectFile, Holder& holder);
    void Release();
    bool Held() const { return !lockName.isEmpty(); }

private:
    static bool ReadHolder(const QString& lockName, Holder& holder, QString& owner);
    QString lockName;
};
