#include "app/mainwindow/SingleInstance.h"

#include "core/MessageBox.h"
#include "core/TolvaneApplication.h"
#include "platform/settings/RegistryStore.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>

namespace {

constexpr int answerTimeoutMs = 1000;

} // namespace

SingleInstance::SingleInstance(const QString& folder) : m_folder(QDir(folder).absolutePath())
{
    // One server name per lock folder, so users and test runs do not meet.
    const QByteArray hash =
        QCryptographicHash::hash(m_folder.toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
    m_serverName = QStringLiteral("TolvaneHook-") + QString::fromLatin1(hash);
}

SingleInstance::~SingleInstance()
{
    m_server.reset();
    if (m_lock)
        m_lock->unlock();
}

QString SingleInstance::defaultFolder()
{
    return QFileInfo(RegistryStore::defaultFileName()).path();
}

bool SingleInstance::tryStart()
{
    if (m_server)
        return true;
    QDir().mkpath(m_folder);
    auto lock = std::make_unique<QLockFile>(m_folder + QStringLiteral("/TolvaneHook.lock"));
    // Never stale by age: only a lock whose process is gone is taken over.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0)) {
        // The holder lives (QLockFile checked its process); it may still be starting, so
        // a silent server does not make it a stale lock.
        return false;
    }
    // A running instance whose lock file was removed by hand still answers.
    if (otherInstanceAnswers())
        return false;
    auto server = std::make_unique<QLocalServer>();
    server->setSocketOptions(QLocalServer::UserAccessOption);
    // A socket left by a crashed instance would keep listen from working.
    QLocalServer::removeServer(m_serverName);
    server->listen(m_serverName);
    m_lock = std::move(lock);
    m_server = std::move(server);
    return true;
}

bool SingleInstance::otherInstanceAnswers() const
{
    QLocalSocket socket;
    socket.connectToServer(m_serverName);
    return socket.waitForConnected(answerTimeoutMs);
}

int SingleInstance::refuse()
{
    ShowSystemMessageBox(QStringLiteral("程序已经运行！"), TolvaneApplication::title(),
                         QMessageBox::Critical);
    return -1;
}
