#include "platform/paths/WholeFileWriter.h"

#include "platform/paths/FileReplace.h"

#include <QFileInfo>
#include <QSaveFile>
#include <cerrno>
#include <unistd.h>

WholeFileWriter::WholeFileWriter(const QString& path) : file(std::make_unique<QSaveFile>(path)) {}

WholeFileWriter::~WholeFileWriter() = default;

bool WholeFileWriter::Write(const QByteArray& bytes)
{
    if (written || error != 0)
        return false;
    errno = 0;
    if (!file->open(QIODevice::WriteOnly))
        return Fail(file->errorString());
    // Past Qt's buffer, so that every failure of the system is seen here and not lost in a
    // later flush.
    const int fd = file->handle();
    const char* data = bytes.constData();
    qint64 left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return Fail(QString());
        data += n;
        left -= n;
    }
    if (::fsync(fd) != 0)
        return Fail(QString());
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
    if (!file->commit())
        return Fail(file->errorString());
    // The new name survives a power cut only once the folder is synced.
    FileReplace::SyncFolder(QFileInfo(file->fileName()).absolutePath());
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

bool WholeFileWriter::Fail(const QString& fallback)
{
    error = errno != 0 ? errno : EIO;
    reason = errno != 0 || fallback.isEmpty() ? qt_error_string(error) : fallback;
    file->cancelWriting();
    written = false;
    errno = error;
    return false;
}
