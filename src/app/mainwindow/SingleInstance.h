#pragma once

#include <QString>
#include <memory>

class QLocalServer;
class QLockFile;

// One running program per user. A lock file marks the running instance (a lock left by a
// crashed process is taken over, because its process is gone) and a local server answers
// for it while it runs.
class SingleInstance
{
public:
    // folder: where the lock lies; the user's settings folder by default.
    explicit SingleInstance(const QString& folder = defaultFolder());
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    static QString defaultFolder();

    // True when no other instance runs; this one is then the running instance until it
    // is destroyed.
    bool tryStart();
    bool isRunningInstance() const { return m_server != nullptr; }
    QString serverName() const { return m_serverName; }

    // Tells the user that the program runs already and gives the exit code of the refused
    // start.
    static int refuse();

private:
    bool otherInstanceAnswers() const;

    QString m_folder;
    QString m_serverName;
    std::unique_ptr<QLockFile> m_lock;
    std::unique_ptr<QLocalServer> m_server;
};
