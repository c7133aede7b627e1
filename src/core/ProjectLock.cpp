#include "core/ProjectLock.h"

#include "platform/paths/FileReplace.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStringList>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// How often a lock is read again while another process is placing or taking it over.
constexpr int attempts = 100;

QString userName()
{
    if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_name)
        return QString::fromLocal8Bit(entry->pw_name);
    return QString::number(::getuid());
}

std::function<void()>& takeOverHook()
{
    static std::function<void()> hook;
    return hook;
}

// Creates name with text, failing when it exists.
bool createExclusive(const QString& name, const QByteArray& text)
{
    const int fd =
        ::open(QFile::encodeName(name).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, text.constData(), size_t(text.size())) == text.size();
    const int error = errno;
    ::close(fd);
    if (!ok)
        QFile::remove(name);
    errno = ok ? 0 : error;
    return ok;
}

// A complete file with text beside name, readable by everyone; empty on failure.
QString writeBeside(const QString& name, const QByteArray& text)
{
    const QString temp = FileReplace::TempBeside(name, QStringLiteral(".lock"));
    if (temp.isEmpty())
        return {};
    QFile file(temp);
    const bool ok = file.open(QIODevice::WriteOnly) && file.write(text) == text.size() &&
                    file.flush() && ::fchmod(file.handle(), 0644) == 0;
    const int error = errno;
    file.close();
    if (!ok) {
        QFile::remove(temp);
        errno = error == 0 ? EIO : error;
        return {};
    }
    return temp;
}

// Places a file with text at name only when there is none: the file appears whole or not
// at all. False with errno EEXIST when name exists.
bool placeNew(const QString& name, const QByteArray& text)
{
    const QString temp = writeBeside(name, text);
    if (temp.isEmpty())
        return false;
    bool placed =
        ::link(QFile::encodeName(temp).constData(), QFile::encodeName(name).constData()) == 0;
    int error = errno;
    if (!placed && error != EEXIST) {
        // A file system without hard links: an exclusive create, written at once.
        placed = createExclusive(name, text);
        error = errno;
    }
    QFile::remove(temp);
    errno = error;
    return placed;
}

bool isReadOnlyError(int error)
{
    return error == EACCES || error == EROFS || error == EPERM;
}

QByteArray readText(const QString& name)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.read(4096) : QByteArray();
}

} // namespace

ProjectLock::~ProjectLock()
{
    Release();
}

ProjectLock::ProjectLock(ProjectLock&& other) noexcept
    : lockName(std::move(other.lockName)), placed(std::move(other.placed))
{
    other.lockName.clear();
    other.placed.clear();
}

ProjectLock& ProjectLock::operator=(ProjectLock&& other) noexcept
{
    if (this != &other) {
        Release();
        lockName = std::move(other.lockName);
        placed = std::move(other.placed);
        other.lockName.clear();
        other.placed.clear();
    }
    return *this;
}

void ProjectLock::SetTakeOverHook(std::function<void()> hook)
{
    takeOverHook() = std::move(hook);
}

QString ProjectLock::LockFileName(const QString& projectFile)
{
    const QFileInfo info(projectFile);
    return info.absolutePath() + QStringLiteral("/.~lock.") + info.fileName() + QLatin1Char('#');
}

QByteArray ProjectLock::LockText() const
{
    const QString owner = FileReplace::OwnerTag();
    // The nonce makes every lock's text its own, so a lock read once is known again.
    return QStringLiteral("user=%1\nhost=%2\npid=%3\nowner=%4\ntime=%5\nnonce=%6\n")
        .arg(userName(), owner.section(QLatin1Char('@'), 1).section(QLatin1Char('+'), 0, 0),
             QString::number(::getpid()), owner,
             QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs),
             QString::number(QRandomGenerator::global()->generate64(), 16))
        .toUtf8();
}

bool ProjectLock::ReadHolder(const QString& name, Holder& holder, QString& owner)
{
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    holder.text = file.read(4096);
    const QStringList lines = QString::fromUtf8(holder.text).split(QLatin1Char('\n'));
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
        else if (key == QLatin1String("time"))
            holder.since = QDateTime::fromString(value, Qt::ISODateWithMs);
    }
    if (!holder.since.isValid())
        holder.since = QFileInfo(file).lastModified();
    holder.elsewhere = !owner.isEmpty() && FileReplace::OwnerElsewhere(owner);
    return true;
}

bool ProjectLock::HeldByOther(const QString& projectFile, Holder& holder)
{
    QString owner;
    holder = Holder();
    return ReadHolder(LockFileName(projectFile), holder, owner) && !owner.isEmpty() &&
           owner != FileReplace::OwnerTag() && FileReplace::OwnerAlive(owner);
}

ProjectLock::Result ProjectLock::Acquire(const QString& projectFile, Holder& holder)
{
    Release();
    const QString name = LockFileName(projectFile);
    // A folder no one may write is not written, not even by root.
    if (FileReplace::IsReadOnly(QFileInfo(name).absolutePath()))
        return Result::FolderReadOnly;
    const QByteArray text = LockText();
    for (int attempt = 0; attempt < attempts; ++attempt) {
        if (placeNew(name, text)) {
            lockName = name;
            placed = text;
            return Result::Taken;
        }
        const int error = errno;
        // A full disk takes no new lock, but a lock placed before still tells who holds it.
        const bool full = FileReplace::NoSpace(error);
        if (error != EEXIST && !full)
            // Other folders that take no lock file do not stop the project.
            return isReadOnlyError(error) ? Result::FolderReadOnly : Result::Taken;
        QString heldBy;
        holder = Holder();
        if (!ReadHolder(name, holder, heldBy)) {
            if (full)
                return Result::FolderFull;
            continue;
        }
        // This process holds it already: the same project opened twice.
        if (heldBy == FileReplace::OwnerTag())
            return Result::Taken;
        if (!heldBy.isEmpty() && FileReplace::OwnerAlive(heldBy))
            return Result::Busy;
        if (full)
            return Result::FolderFull;
        // Stale: its process has ended.
        const Result result = Replace(name, holder.text, holder);
        if (result != Result::Busy || !holder.text.isEmpty())
            return result;
        ::usleep(1000);
    }
    return Result::Busy;
}

ProjectLock::Result ProjectLock::TakeOver(const QString& projectFile, Holder& holder)
{
    Release();
    const QString name = LockFileName(projectFile);
    const QByteArray stale = holder.text;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        Holder now = holder;
        const Result result = Replace(name, stale, now);
        if (result != Result::Busy || !now.text.isEmpty()) {
            if (result == Result::Busy)
                holder = now;
            return result;
        }
        // Gone meanwhile: taken like any free lock.
        if (!QFileInfo::exists(name))
            return Acquire(projectFile, holder);
        ::usleep(1000);
    }
    return Result::Busy;
}

// Replaces the lock file name while it holds stale. Only the process that made the claim
// named after that lock may replace it, and it looks at the lock again under the claim, so
// of two processes that read one stale lock only one takes it. The claim holds the new
// lock and itself takes the lock's name. Busy with holder as read now when another lock
// took its place; Busy with an empty holder text when the caller should read the lock
// again.
ProjectLock::Result ProjectLock::Replace(const QString& name, const QByteArray& stale,
                                         Holder& holder)
{
    if (const std::function<void()>& hook = takeOverHook())
        hook();
    const QString claim = FileReplace::ClaimName(name, stale);
    const QByteArray text = LockText();
    if (!placeNew(claim, text)) {
        // No claim can be made here: the lock stays as it is.
        if (FileReplace::NoSpace(errno))
            return Result::FolderFull;
        if (errno != EEXIST)
            return Result::Busy;
        // Another process takes it over right now, or one died doing so.
        const QByteArray claimText = readText(claim);
        if (FileReplace::ClaimStale(claim, claimText))
            FileReplace::RemoveIfSame(claim, claimText);
        holder = Holder();
        return Result::Busy;
    }
    Holder now;
    QString owner;
    Result result = Result::Busy;
    if (!ReadHolder(name, now, owner)) {
        holder = Holder();
    } else if (now.text != stale) {
        holder = now;
    } else if (std::rename(QFile::encodeName(claim).constData(),
                           QFile::encodeName(name).constData()) == 0) {
        // The lock is this process's the moment its claim is gone: no kill leaves a claim
        // beside a lock of ours.
        lockName = name;
        placed = text;
        return Result::Taken;
    } else {
        holder = now;
        if (FileReplace::NoSpace(errno))
            result = Result::FolderFull;
    }
    QFile::remove(claim);
    return result;
}

bool ProjectLock::StillHeld() const
{
    return !lockName.isEmpty() && readText(lockName) == placed;
}

void ProjectLock::Release()
{
    // A lock someone took over meanwhile is theirs now.
    if (!lockName.isEmpty() && StillHeld())
        QFile::remove(lockName);
    lockName.clear();
    placed.clear();
}
