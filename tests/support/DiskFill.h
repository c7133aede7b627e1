#pragma once

#include <QFile>
#include <QString>
#include <algorithm>
#include <fcntl.h>
#include <unistd.h>

// Fills the file system that holds the file filler, through that file, until only left bytes
// are free (or none, when fewer were); false when the file cannot be made.
inline bool FillDisk(const QString& filler, qint64 left)
{
    const int fd = ::open(QFile::encodeName(filler).constData(), O_WRONLY | O_CREAT, 0600);
    if (fd < 0)
        return false;
    const QByteArray block(64 * 1024, 'f');
    off_t size = 0;
    for (;;) {
        const ssize_t n = ::write(fd, block.constData(), size_t(block.size()));
        if (n <= 0)
            break;
        size += n;
    }
    const bool cut = ::ftruncate(fd, std::max<off_t>(0, size - left)) == 0;
    ::close(fd);
    return cut;
}
