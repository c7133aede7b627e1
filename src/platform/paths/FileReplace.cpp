#include "platform/paths/FileReplace.h"

#include "platform/paths/FileIdentity.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStorageInfo>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <grp.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

const QString prefix = QStringLiteral(".tolvane-");
// Older builds named temporaries without an owner; they are never removed here.
const QString workFolderPrefix = QStringLiteral("tolvane-");

QString hostName()
{
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0)
        return QStringLiteral("localhost");
    QString host = QString::fromLocal8Bit(name);
    for (QChar& c : host) {
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != QLatin1Char('.') &&
            c != QLatin1Char('_'))
            c = QLatin1Char('_');
    }
    return host.isEmpty() ? QStringLiteral("localhost") : host;
}

// The umask as the kernel reports it, or -1 where it does not.
int reportedUmask()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine()) {
        if (line.startsWith("Umask:")) {
            bool ok = false;
            const int mask = line.mid(6).trimmed().toInt(&ok, 8);
            return ok ? mask : -1;
        }
    }
    return -1;
}

// The first hex digits of an id file ("/etc/machine-id", the boot id), dashes dropped.
QString idDigest(const char* path, int digits)
{
    QFile file(QString::fromLatin1(path));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QString id = QString::fromLatin1(file.read(256)).trimmed().remove(QLatin1Char('-')).toLower();
    for (const QChar c : std::as_const(id)) {
        if (!c.isDigit() && (c < QLatin1Char('a') || c > QLatin1Char('f')))
            return {};
    }
    return id.left(digits);
}

QString machineId()
{
    // Without a machine id (some containers) the boot id tells computers apart; a lock of
    // an earlier boot then counts as another computer's, which the user may take over.
    static const QString id = [] {
        for (const char* path :
             {"/etc/machine-id", "/var/lib/dbus/machine-id", "/proc/sys/kernel/random/boot_id"}) {
            const QString found = idDigest(path, 12);
            if (!found.isEmpty())
                return found;
        }
        return QString();
    }();
    return id;
}

QString bootId()
{
    static const QString id = idDigest("/proc/sys/kernel/random/boot_id", 8);
    return id;
}

// The number of this process's pid namespace ("pid:[4026531836]"); empty where it cannot be
// read. A process never leaves the namespace it started in.
QString pidNamespace()
{
    static const QString id = [] {
        char link[64] = {};
        const ssize_t n = ::readlink("/proc/self/ns/pid", link, sizeof link - 1);
        if (n <= 0)
            return QString();
        const QString text = QString::fromLatin1(link, n);
        const qsizetype open = text.indexOf(QLatin1Char('['));
        const qsizetype close = text.indexOf(QLatin1Char(']'));
        if (open < 0 || close <= open + 1)
            return QString();
        const QString number = text.mid(open + 1, close - open - 1);
        for (const QChar c : number) {
            if (!c.isDigit())
                return QString();
        }
        return number;
    }();
    return id;
}

// "+<machine>+<boot>+<pid namespace>", or nothing where the machine has no id.
QString machinePart()
{
    if (machineId().isEmpty())
        return {};
    return QLatin1Char('+') + machineId() + QLatin1Char('+') + bootId() + QLatin1Char('+') +
           pidNamespace();
}

struct OwnerParts
{
    bool valid = false;
    qint64 pid = 0;
    qint64 start = -1;
    QString host;
    QString machine;
    QString boot;
    QString pidNamespace;
};

OwnerParts parseOwner(const QString& tag)
{
    OwnerParts parts;
    const qsizetype at = tag.indexOf(QLatin1Char('@'));
    if (at <= 0)
        return parts;
    const QString process = tag.left(at);
    bool ok = false;
    parts.pid = process.section(QLatin1Char('.'), 0, 0).toLongLong(&ok);
    if (!ok || parts.pid <= 0 || parts.pid > INT32_MAX)
        return parts;
    if (process.contains(QLatin1Char('.'))) {
        parts.start = process.section(QLatin1Char('.'), 1).toLongLong(&ok);
        if (!ok)
            return parts;
    }
    const QStringList place = tag.mid(at + 1).split(QLatin1Char('+'));
    parts.host = place.value(0);
    parts.machine = place.value(1);
    parts.boot = place.value(2);
    parts.pidNamespace = place.value(3);
    parts.valid = !parts.host.isEmpty();
    return parts;
}

mode_t defaultMode()
{
    // Setting the umask to read it would change it for a moment for every thread, so it is
    // read from the kernel where it says it.
    const int reported = reportedUmask();
    if (reported >= 0)
        return 0666 & ~mode_t(reported);
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return 0666 & ~mask;
}

QString randomPart()
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString out;
    for (int i = 0; i < 8; ++i)
        out += QLatin1Char(letters[QRandomGenerator::global()->bounded(int(sizeof letters - 1))]);
    return out;
}

// Copies the rest of `in` to `out`, inside the kernel where the file system allows it.
bool copyRest(int in, int out)
{
    std::vector<char> buffer;
    for (;;) {
        if (buffer.empty()) {
            const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, size_t(1) << 30, 0);
            if (n > 0 || (n < 0 && errno == EINTR))
                continue;
            struct stat st = {};
            if (n == 0 && ::fstat(in, &st) == 0 && ::lseek(in, 0, SEEK_CUR) >= st.st_size)
                return true;
            if (n < 0 && errno != EXDEV && errno != ENOSYS && errno != EINVAL &&
                errno != EOPNOTSUPP)
                return false;
            // Not supported here, or stopped short: the rest goes through a buffer.
            buffer.resize(size_t(1) << 20);
        }
        const ssize_t n = ::read(in, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n == 0;
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(out, buffer.data() + done, size_t(n - done));
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0)
                return false;
            done += w;
        }
    }
}

// The owner tag inside a name the program made: "<pid>[.<start>]@<host>[+<machine>+<boot>+
// <pid namespace>]".
const QString ownerPattern =
    QStringLiteral("([0-9]+(?:\\.[0-9]+)?@[A-Za-z0-9._]+(?:\\+[0-9a-f]*\\+[0-9a-f]*\\+[0-9]*)?)");

// The owner of name when it has exactly the form pattern gives it (the owner in its first
// group); empty for any other name. Letter case counts: the program writes one spelling.
QString ownerIfNamed(const QString& name, const QRegularExpression& pattern)
{
    const QRegularExpressionMatch match = pattern.match(name);
    return match.hasMatch() ? match.captured(1) : QString();
}

// The text of the plain file at path when it is at most a lock's size; empty otherwise.
QByteArray smallFileText(const QString& path)
{
    constexpr qsizetype most = 4096;
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return {};
    struct stat st = {};
    QByteArray text;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= most) {
        text.resize(most + 1);
        qsizetype done = 0;
        while (done < text.size()) {
            const ssize_t n = ::read(fd, text.data() + done, size_t(text.size() - done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            done += n;
        }
        text.truncate(done <= most ? done : 0);
    }
    ::close(fd);
    return text;
}

// The owner a claim's text names when the text is exactly a lock's as the program writes it,
// its process number and host those of the owner tag; empty for any other text.
QString claimOwner(const QByteArray& text)
{
    static const QRegularExpression lock(QRegularExpression::anchoredPattern(
        QStringLiteral("user=[^\\n]*\\nhost=([A-Za-z0-9._]+)\\npid=([0-9]+)\\nowner=") +
        ownerPattern +
        QStringLiteral("\\ntime=[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}\\.[0-9]{3}Z"
                       "\\nnonce=[0-9a-f]{1,16}\\n")));
    const QRegularExpressionMatch match = lock.match(QString::fromUtf8(text));
    if (!match.hasMatch())
        return {};
    const QString owner = match.captured(3);
    const QString process = owner.section(QLatin1Char('@'), 0, 0);
    const QString host = owner.section(QLatin1Char('@'), 1).section(QLatin1Char('+'), 0, 0);
    if (process.section(QLatin1Char('.'), 0, 0) != match.captured(2) || host != match.captured(1))
        return {};
    return owner;
}

// How long a claim's maker may take between making the claim and writing its text: a
// share or a stick may answer slowly, and a stick keeps times to two seconds.
constexpr qint64 claimWriteMs = 10 * 1000;

qint64 msOf(const struct timespec& t)
{
    return qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// How long ago the file st describes (at path) was last written, by the clock of its own
// disk: a share's server or a stick written in another time zone keeps other times than
// this computer, so a file made beside it now tells the time there. This computer's clock
// where none can be made.
qint64 msSinceWritten(const QString& path, const struct stat& st)
{
    struct timespec now = {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const QString probe = FileReplace::TempBeside(path);
    struct stat made = {};
    if (!probe.isEmpty() && ::lstat(QFile::encodeName(probe).constData(), &made) == 0)
        now = made.st_mtim;
    if (!probe.isEmpty())
        ::unlink(QFile::encodeName(probe).constData());
    return msOf(now) - msOf(st.st_mtim);
}

// The kind of the entry itself (a link is not followed); 0 when it cannot be read.
mode_t entryKind(const QString& path)
{
    struct stat st = {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    return st.st_mode & S_IFMT;
}

// Whether path is a folder (not a link) of this user that only this user may enter, as
// QTemporaryDir makes a work folder.
bool isPrivateFolder(const QString& path)
{
    struct stat st = {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode) &&
           st.st_uid == ::geteuid() && (st.st_mode & 0777) == 0700;
}

// The names in folder, hidden ones too, spelled exactly as stored.
QStringList namesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                  QDir::NoDotAndDotDot);
}

} // namespace

qint64 FileReplace::ProcessStart(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    // The name in parentheses may hold anything; the fields follow its last ")".
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    if (close < 0)
        return -1;
    const QList<QByteArray> fields = line.mid(close + 2).split(' ');
    // Field 22 of the line, the 20th after the name.
    bool ok = false;
    const qint64 start = fields.size() > 19 ? fields[19].toLongLong(&ok) : -1;
    return ok ? start : -1;
}

QString FileReplace::OwnerTag()
{
    const qint64 pid = ::getpid();
    return QStringLiteral("%1.%2@%3").arg(pid).arg(ProcessStart(pid)).arg(hostName()) +
           machinePart();
}

bool FileReplace::OwnerElsewhere(const QString& tag)
{
    const OwnerParts parts = parseOwner(tag);
    if (!parts.valid)
        return false;
    // Containers of one computer share its machine and boot ids but not its host name or
    // process numbers: a process of another host name or pid namespace is looked up
    // nowhere here.
    if (parts.host != hostName())
        return true;
    if (!parts.machine.isEmpty() && !machineId().isEmpty() && parts.machine != machineId())
        return true;
    const bool sameBoot = !parts.boot.isEmpty() && parts.boot == bootId();
    return sameBoot && !parts.pidNamespace.isEmpty() && parts.pidNamespace != pidNamespace();
}

bool FileReplace::OwnerAlive(const QString& tag)
{
    const OwnerParts parts = parseOwner(tag);
    if (!parts.valid || OwnerElsewhere(tag))
        return true;
    // The same computer since another boot: every process of that boot has ended.
    if (!parts.boot.isEmpty() && !bootId().isEmpty() && parts.boot != bootId())
        return false;
    if (::kill(pid_t(parts.pid), 0) != 0 && errno != EPERM)
        return false;
    // A number taken again by a later process names another process.
    if (parts.start < 0)
        return true;
    const qint64 start = ProcessStart(parts.pid);
    return start < 0 || start == parts.start;
}

QString FileReplace::OwnerOf(const QString& fileName)
{
    QString name = QFileInfo(fileName).fileName();
    if (name.startsWith(prefix))
        name = name.mid(prefix.size());
    else if (name.startsWith(workFolderPrefix))
        name = name.mid(workFolderPrefix.size());
    else
        return {};
    const qsizetype at = name.indexOf(QLatin1Char('@'));
    if (at <= 0)
        return {};
    for (qsizetype i = 0; i < at; ++i) {
        if (!name[i].isDigit() && name[i] != QLatin1Char('.'))
            return {};
    }
    const qsizetype dash = name.indexOf(QLatin1Char('-'), at);
    if (dash <= at + 1)
        return {};
    return name.left(dash);
}

QString FileReplace::TempName(const QString& folder, const QString& suffix)
{
    const QString base = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString name = base + prefix + OwnerTag() + QLatin1Char('-') + randomPart() + suffix;
        if (!QFileInfo::exists(name))
            return name;
    }
    return {};
}

QString FileReplace::TempBeside(const QString& target, const QString& suffix)
{
    const QString folder = QFileInfo(target).absolutePath();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString name = TempName(folder, suffix);
        if (name.isEmpty())
            return {};
        const int fd = ::open(QFile::encodeName(name).constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            return name;
        }
        if (errno != EEXIST)
            return {};
    }
    return {};
}

QString FileReplace::ClaimName(const QString& target, const QByteArray& content)
{
    const QFileInfo info(target);
    // The file's own name, not its path: processes may reach the folder by other paths.
    const QByteArray hash = QCryptographicHash::hash(
        QFile::encodeName(info.fileName()) + '\n' + content, QCryptographicHash::Sha256);
    return info.absolutePath() + QStringLiteral("/.tolvane-claim-") +
           QString::fromLatin1(hash.toHex().left(16));
}

bool FileReplace::ClaimStale(const QString& path, const QByteArray& text)
{
    if (!text.isEmpty()) {
        const QString owner = claimOwner(text);
        return !owner.isEmpty() && !OwnerAlive(owner);
    }
    // Empty: it names no one, and its maker has either written it by now or ended.
    struct stat st = {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode) &&
           st.st_size == 0 && msSinceWritten(path, st) >= claimWriteMs;
}

bool FileReplace::RemoveIfSame(const QString& path, const QByteArray& text)
{
    const QString aside = TempName(QFileInfo(path).absolutePath());
    if (aside.isEmpty() ||
        std::rename(QFile::encodeName(path).constData(), QFile::encodeName(aside).constData()) != 0)
        return false;
    QFile moved(aside);
    const bool same = moved.open(QIODevice::ReadOnly) && moved.read(text.size() + 1) == text;
    moved.close();
    if (!same)
        ::link(QFile::encodeName(aside).constData(), QFile::encodeName(path).constData());
    QFile::remove(aside);
    return same;
}

int FileReplace::RemoveDeadTemporaries(const QString& folder)
{
    static const QRegularExpression temporary(QRegularExpression::anchoredPattern(
        QStringLiteral("\\.tolvane-") + ownerPattern +
        QStringLiteral("-(?:FC[A-Za-z0-9]{6}|[A-Za-z0-9]{8}\\.(?:tmp|lock)|"
                       "[A-Za-z0-9]{6}\\.(?:kpj|xlsx))")));
    static const QRegularExpression claim(QRegularExpression::anchoredPattern(
        QStringLiteral("\\.tolvane-claim-[0-9a-f]{16}|\\.~lock\\..+#\\.[0-9a-f]{16}")));
    int removed = 0;
    const QDir dir(folder);
    for (const QString& name : namesIn(folder)) {
        const QString path = dir.absoluteFilePath(name);
        if (claim.match(name).hasMatch()) {
            // A claim's name is every claimer's: its text tells whose it is.
            if (entryKind(path) != S_IFREG)
                continue;
            const QByteArray text = smallFileText(path);
            if (ClaimStale(path, text) && RemoveIfSame(path, text))
                ++removed;
            continue;
        }
        const QString owner = ownerIfNamed(name, temporary);
        if (owner.isEmpty() || entryKind(path) != S_IFREG || OwnerAlive(owner))
            continue;
        // unlink removes the name itself, whatever took its place meanwhile, never a
        // folder's contents or a link's target.
        if (::unlink(QFile::encodeName(path).constData()) == 0)
            ++removed;
    }
    return removed;
}

int FileReplace::RemoveDeadWorkFolders(const QString& folder, const QStringList& keep)
{
    static const QRegularExpression workFolder(QRegularExpression::anchoredPattern(
        QStringLiteral("tolvane-") + ownerPattern + QStringLiteral("-[A-Za-z0-9]{6}")));
    int removed = 0;
    const QDir dir(folder);
    for (const QString& name : namesIn(folder)) {
        const QString owner = ownerIfNamed(name, workFolder);
        const QString path = dir.absoluteFilePath(name);
        if (owner.isEmpty() || !isPrivateFolder(path) || OwnerAlive(owner))
            continue;
        if (std::any_of(keep.begin(), keep.end(), [&](const QString& kept) {
                return kept == path || kept.startsWith(path + QLatin1Char('/'));
            }))
            continue;
        if (QDir(path).removeRecursively())
            ++removed;
    }
    return removed;
}

bool FileReplace::IsReadOnly(const QString& path)
{
    struct stat st = {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    return (st.st_mode & 0222) == 0;
}

bool FileReplace::MayKeepGroup(const QString& path)
{
    struct stat st = {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || ::geteuid() == 0 ||
        st.st_gid == ::getegid())
        return true;
    const int count = ::getgroups(0, nullptr);
    std::vector<gid_t> groups(size_t(std::max(count, 0)));
    if (count > 0 && ::getgroups(count, groups.data()) == count)
        return std::find(groups.begin(), groups.end(), st.st_gid) != groups.end();
    return false;
}

QString FileReplace::GroupName(const QString& path)
{
    struct stat st = {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    if (const group* entry = ::getgrgid(st.st_gid); entry && entry->gr_name)
        return QString::fromLocal8Bit(entry->gr_name);
    return QString::number(st.st_gid);
}

bool FileReplace::AdoptMode(const QString& temp, const QString& target)
{
    const QByteArray tempName = QFile::encodeName(temp);
    struct stat st = {};
    mode_t mode = defaultMode();
    if (::stat(QFile::encodeName(target).constData(), &st) == 0) {
        mode = st.st_mode & 07777;
        // A shared file keeps its group, or its group's members lose it. The group first:
        // changing it clears the set-group bit the mode may bring back.
        struct stat own = {};
        if (::stat(tempName.constData(), &own) != 0 ||
            (own.st_gid != st.st_gid && ::chown(tempName.constData(), uid_t(-1), st.st_gid) != 0))
            return false;
    }
    return ::chmod(tempName.constData(), mode) == 0;
}

namespace {

// Opens `path` read-only with `flags` added and flushes it to the disk; errno tells why not.
bool syncPath(const QString& path, int flags)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | flags);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    const int error = errno;
    ::close(fd);
    errno = error;
    return ok;
}

} // namespace

bool FileReplace::SyncFile(const QString& path)
{
    return syncPath(path, 0);
}

bool FileReplace::SyncFolder(const QString& folder)
{
    return syncPath(folder, O_DIRECTORY);
}

void FileReplace::ForgetCached(const QString& path)
{
    // Whatever another program put at path, opening it must not wait.
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return;
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
}

bool FileReplace::Commit(const QString& temp, const QString& target,
                         const std::function<bool()>& ready)
{
    if (!SyncFile(temp)) {
        const int error = errno;
        QFile::remove(temp);
        errno = error;
        return false;
    }
    return CommitSynced(temp, target, ready);
}

bool FileReplace::CommitSynced(const QString& temp, const QString& target,
                               const std::function<bool()>& ready)
{
    bool ok = AdoptMode(temp, target);
    if (ok && ready && !ready()) {
        ok = false;
        errno = ESTALE;
    }
    ok = ok && std::rename(QFile::encodeName(temp).constData(),
                           QFile::encodeName(target).constData()) == 0;
    if (!ok) {
        const int error = errno;
        QFile::remove(temp);
        errno = error;
        return false;
    }
    // A reported save survives a power cut only once the folder holds the new name.
    return SyncFolder(QFileInfo(target).absolutePath());
}

QString FileReplace::CopyBeside(const QString& source, const QString& target,
                                FileIdentity* sourceIdentity,
                                const std::function<bool()>& keepGoing)
{
    if (sourceIdentity)
        *sourceIdentity = {};
    const QString temp = TempBeside(target);
    if (temp.isEmpty())
        return {};
    const int in = ::open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC);
    QFile out(temp);
    bool ok = in >= 0 && out.open(QIODevice::WriteOnly | QIODevice::Truncate);
    int error = errno;
    if (ok && sourceIdentity) {
        // The source is hashed as its bytes pass: its identity costs no second read.
        errno = 0;
        const FileIdentity read = FileIdentity::Read(in, [&](const char* data, size_t size) {
            if (keepGoing && !keepGoing()) {
                errno = ECANCELED;
                return false;
            }
            return out.write(data, qint64(size)) == qint64(size);
        });
        ok = read.IsValid() && out.flush();
        error = errno;
        if (ok)
            *sourceIdentity = read;
    } else if (ok) {
        errno = 0;
        // A copy that shares the source's blocks where the file system can (copy on write).
        ok = ::ioctl(out.handle(), FICLONE, in) == 0 || copyRest(in, out.handle());
        error = errno;
    }
    if (in >= 0)
        ::close(in);
    out.close();
    if (!ok) {
        QFile::remove(temp);
        if (sourceIdentity)
            *sourceIdentity = {};
        errno = error == 0 ? EIO : error;
        return {};
    }
    return temp;
}

bool FileReplace::CopyOver(const QString& source, const QString& target,
                           FileIdentity* sourceIdentity)
{
    const QString temp = CopyBeside(source, target, sourceIdentity);
    if (temp.isEmpty())
        return false;
    if (Commit(temp, target))
        return true;
    if (sourceIdentity)
        *sourceIdentity = {};
    return false;
}

bool FileReplace::NoSpace(int error)
{
    return error == ENOSPC || error == EDQUOT;
}

qint64 FileReplace::FreeBytes(const QString& path)
{
    QFileInfo info(path);
    while (!info.exists() && info.absolutePath() != info.absoluteFilePath())
        info = QFileInfo(info.absolutePath());
    QStorageInfo storage(info.absoluteFilePath());
    return storage.isValid() ? storage.bytesAvailable() : -1;
}
