#include "platform/paths/WholeFileWriter.h"

#include "platform/paths/FileReplace.h"
#include "platform/paths/WholeFileBatch.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray encoded(const QString& path)
{
    return QFile::encodeName(path);
}

// The file a chain of links ends at (Qt's QSaveFile follows them so); path itself when it
// is no link or the chain does not end.
QString linkedFile(const QString& path)
{
    QFileInfo info(path);
    if (!info.isSymLink())
        return path;
    int depth = 128;
    while (--depth && info.isSymLink())
        info.setFile(info.symLinkTarget());
    return depth > 0 ? info.filePath() : path;
}

} // namespace

WholeFileWriter::WholeFileWriter(const QString& path, WholeFileBatch* batch)
    : path(path), batch(batch)
{
}

WholeFileWriter::~WholeFileWriter()
{
    Drop();
}

bool WholeFileWriter::Write(const QByteArray& bytes)
{
    if (written || error != 0 || fd >= 0)
        return false;
    if (!Open())
        return Fail();
    // Straight to the system, so that every failure is seen here.
    errno = 0;
    const char* data = bytes.constData();
    qint64 left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return Fail();
        data += n;
        left -= n;
    }
    // The one sync of the file: taking the name later adds only the folder's.
    if (::fsync(fd) != 0)
        return Fail();
    written = true;
    return true;
}

bool WholeFileWriter::Commit()
{
    if (!written) {
        if (error == 0)
            error = EINVAL;
        errno = error;
        return false;
    }
    written = false;
    errno = 0;
    if (!TakeName())
        return Fail();
    temp.clear();
    ::close(fd);
    fd = -1;
    // The new name survives a power cut only once the folder is synced.
    if (batch)
        batch->Named(folder);
    else
        FileReplace::SyncFolder(folder);
    return true;
}

bool WholeFileWriter::Save(const QByteArray& bytes)
{
    return Write(bytes) && Commit();
}

bool WholeFileWriter::NoSpace() const
{
    return FileReplace::NoSpace(error);
}

bool WholeFileWriter::Open()
{
    struct stat st = {};
    const bool exists = ::stat(encoded(path).constData(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode)) {
        errno = EISDIR;
        return false;
    }
    // A file this user may not write is not replaced either.
    if (exists && ::access(encoded(path).constData(), W_OK) != 0)
        return false;
    target = linkedFile(path);
    folder = QFileInfo(target).absolutePath();
    // A new file gets the mode the umask leaves; a replacement is private until it gets the
    // mode of the file it replaces.
    const int mode = exists ? 0600 : 0666;
    errno = 0;
    fd = ::open(encoded(folder).constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    if (fd < 0) {
        const bool unnamedRefused =
            errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL || errno == ENOSYS;
        if (!unnamedRefused || !OpenNamed(mode))
            return false;
    }
    // As QSaveFile, a mode that cannot be given does not stop the save.
    if (exists)
        ::fchmod(fd, st.st_mode & 0777);
    return true;
}

bool WholeFileWriter::OpenNamed(int mode)
{
    // Where the file system has no unnamed files.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString name = FileReplace::TempName(folder);
        if (name.isEmpty())
            break;
        fd = ::open(encoded(name).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                    mode);
        if (fd >= 0) {
            temp = name;
            return true;
        }
        if (errno != EEXIST)
            return false;
    }
    errno = EEXIST;
    return false;
}

bool WholeFileWriter::TakeName()
{
    if (temp.isEmpty()) {
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
        // Where nothing has the name yet, the file takes it at once.
        if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, encoded(target).constData(),
                     AT_SYMLINK_FOLLOW) == 0)
            return true;
        if (errno != EEXIST)
            return false;
        // Else it gets a temporary name of its own, which then replaces the file.
        for (int attempt = 0; attempt < 100 && temp.isEmpty(); ++attempt) {
            const QString name = FileReplace::TempName(folder);
            if (name.isEmpty())
                break;
            if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, encoded(name).constData(),
                         AT_SYMLINK_FOLLOW) == 0)
                temp = name;
            else if (errno != EEXIST)
                return false;
        }
        if (temp.isEmpty()) {
            errno = EEXIST;
            return false;
        }
    }
    return std::rename(encoded(temp).constData(), encoded(target).constData()) == 0;
}

bool WholeFileWriter::Fail()
{
    error = errno != 0 ? errno : EIO;
    reason = qt_error_string(error);
    Drop();
    written = false;
    errno = error;
    return false;
}

void WholeFileWriter::Drop()
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
    if (!temp.isEmpty())
        ::unlink(encoded(temp).constData());
    temp.clear();
}
