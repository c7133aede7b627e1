#include "core/ProjectLock.h"

#include "platform/paths/FileReplace.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <cerrno>
#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

namespace {

QString userName()
{
    if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_name)
        return QString::fromLocal8Bit(entry->pw_name);
    return QString::number(::getuid());
}

// Creates name with text, failing when it exists.
bool createExclusive(const QString& name, const QByteArray& text)
{
    const int fd =
        ::open(QFile::encodeName(name).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, text.constData(), size_t(text.size())) == text.size();
    ::close(fd);
    if (!ok)
        QFile::remove(name);
    return ok;
}

} // namespace

ProjectLock::~ProjectLock()
{
    Release();
}

ProjectLock::ProjectLock(ProjectLock&& other) noexcept : lockName(std::move(other.lockName))
{
    other.lockName.clear();
}

ProjectLock& ProjectLock::operator=(ProjectLock&& other) noexcept
{
    if (this != &other) {
        Release();
        lockName = std::move(other.lockName);
        other.lockName.clear();
    }
    return *this;
}

QString ProjectLock::LockFileName(const QString& projectFile)
{
    const QFileInfo info(projectFile);
    return info.absolutePath() + QStringLiteral("/.~lock.") + info.fileName() + QLatin1Char('#');
}

bool ProjectLock::ReadHolder(const QString& name, Holder& holder, QString& owner)
{
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QStringList lines = QString::fromUtf8(file.read(4096)).split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        const QString key = line.section(QLatin1Char('='), 0, 0);
        const QString value = line.section(QLatin1Char('='), 1);
        if (key == QLatin1String("user"))
            holder.user = value;
        else if (key == QLatin1String("host"))
            holder.host = value;
        else if (key == QLatin1String("pid"))
            holder.pid = value.toLongLong();
        else if (key == QLatin1String("owner"))
            owner = value;
    }
    return true;
}

bool ProjectLock::HeldByOther(const QString& projectFile, Holder& holder)
{
    QString owner;
    holder = Holder();
    return ReadHolder(LockFileName(projectFile), holder, owner) && !owner.isEmpty() &&
           owner != FileReplace::OwnerTag() && FileReplace::OwnerAlive(owner);
}

bool ProjectLock::Acquire(const QString& projectFile, Holder& holder)
{
    Release();
    const QString name = LockFileName(projectFile);
    const QString owner = FileReplace::OwnerTag();
    const QByteArray text =
        QStringLiteral("user=%1\nhost=%2\npid=%3\nowner=%4\n")
            .arg(userName(), owner.section(QLatin1Char('@'), 1), QString::number(::getpid()), owner)
            .toUtf8();
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (createExclusive(name, text)) {
            lockName = name;
            return true;
        }
        if (errno != EEXIST)
            return true;
        QString heldBy;
        holder = Holder();
        if (!ReadHolder(name, holder, heldBy))
            return true;
        // This process holds it already: the same project opened twice.
        if (heldBy == owner)
            return true;
        if (!heldBy.isEmpty() && FileReplace::OwnerAlive(heldBy))
            return false;
        // Stale: its process has gone.
        QFile::remove(name);
    }
    return false;
}

void ProjectLock::Release()
{
    if (!lockName.isEmpty())
        QFile::remove(lockName);
    lockName.clear();
}
