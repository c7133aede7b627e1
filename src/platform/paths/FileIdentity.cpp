/*
 * Builds identities from an open file (fstat for size and time, then a full read through
 * ContentHash), from stored parts, or from the "size:mtime:hash" text, and checks a path's stat
 * against one. Validity rests only on a non-empty hash. NoFile's "none" is valid but never equals
 * a hash Read produces, which is hex.
 */
#include "platform/paths/FileIdentity.h"

#include "platform/paths/ContentHash.h"

#include <QFile>
#include <QStringList>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

qint64 modifiedNs(const struct stat& st)
{
    // For example, tv_sec 2 and tv_nsec 500 give 2000000500.
    return qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

} // namespace

FileIdentity FileIdentity::Of(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    const FileIdentity id = Read(fd);
    ::close(fd);
    return id;
}

FileIdentity FileIdentity::Read(int fd,
                                const std::function<bool(const char* data, size_t size)>& sink)
{
    FileIdentity id;
    struct stat st = {};
    // A folder, pipe or device gives an empty identity.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return id;
    ContentHash hash;
    std::vector<char> buffer(1024 * 1024);
    for (;;) {
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        // A read interrupted by a signal is retried.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return id;
        if (n == 0)
            break;
        // A hash failure or a refusing sink gives an empty identity, even partway through the
        // file.
        if (!hash.Add(buffer.data(), size_t(n)) || (sink && !sink(buffer.data(), size_t(n))))
            return id;
    }
    // Size and time are the ones fstat reported before reading began.
    id.size = qint64(st.st_size);
    id.mtime = modifiedNs(st);
    id.hash = hash.Hex();
    return id;
}

FileIdentity FileIdentity::Known(qint64 size, qint64 mtimeNs, const QString& hash)
{
    FileIdentity id;
    // A negative size or an empty hash gives an empty identity.
    if (size < 0 || hash.isEmpty())
        return id;
    id.size = size;
    id.mtime = mtimeNs;
    id.hash = hash;
    return id;
}

FileIdentity FileIdentity::NoFile()
{
    FileIdentity id;
    id.hash = QStringLiteral("none");
    return id;
}

bool FileIdentity::MatchesStat(const QString& path) const
{
    struct stat st = {};
    return IsValid() && ::stat(QFile::encodeName(path).constData(), &st) == 0 &&
           S_ISREG(st.st_mode) && qint64(st.st_size) == size && modifiedNs(st) == mtime;
}

FileIdentity FileIdentity::FromText(const QString& text)
{
    FileIdentity id;
    const QStringList parts = text.split(QLatin1Char(':'));
    // For example, "12:340:" followed by 64 characters gives size 12 and mtime 340. Only the
    // hash's length is checked, and it is lowercased so uppercase text compares equal.
    if (parts.size() != 3 || parts[2].size() != 64)
        return id;
    bool sizeOk = false;
    bool timeOk = false;
    const qint64 size = parts[0].toLongLong(&sizeOk);
    const qint64 mtime = parts[1].toLongLong(&timeOk);
    if (!sizeOk || !timeOk || size < 0)
        return id;
    id.size = size;
    id.mtime = mtime;
    id.hash = parts[2].toLower();
    return id;
}

QString FileIdentity::ToText() const
{
    // NoFile is valid but has size -1, so it has no text form.
    if (!IsValid() || size < 0)
        return {};
    return QString::number(size) + QLatin1Char(':') + QString::number(mtime) + QLatin1Char(':') +
           hash;
}
