/*
 * Gives an entry's bytes from one of three origins, chosen by the factory that built the object: a
 * shared string in memory, a caller's stream measured by seeking to its end, or a regular file
 * opened read-only. The size is fixed at creation. read advances a private offset, while readAt
 * works from a given position and leaves that offset alone.
 */
#include "archive/TFXCSource.h"

#include "archive/EFXCException.h"
#include "archive/TFXCFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

TFXCSource::~TFXCSource()
{
    // Clearing the error flags first lets the seek succeed after a read reached end of file, so
    // the caller's stream goes back to where fromStream found it.
    if (stream) {
        stream->clear();
        stream->seekg(savedPosition);
    }
    if (fd >= 0)
        ::close(fd);
}

std::unique_ptr<TFXCSource> TFXCSource::fromStream(std::istream& in, const std::string& name)
{
    std::unique_ptr<TFXCSource> source(new TFXCSource);
    // Flags are cleared before tellg, which fails on a stream left in a failed state; the stream
    // is then rewound so reads start at byte 0.
    in.clear();
    source->savedPosition = in.tellg();
    in.seekg(0, std::ios::end);
    const auto end = in.tellg();
    in.seekg(0, std::ios::beg);
    if (source->savedPosition == std::istream::pos_type(-1) || end == std::istream::pos_type(-1) ||
        !in)
        throw EFXCException(33, {name});
    source->stream = &in;
    source->length = static_cast<uint64_t>(static_cast<std::streamoff>(end));
    return source;
}

std::unique_ptr<TFXCSource> TFXCSource::fromData(std::shared_ptr<const std::string> data)
{
    std::unique_ptr<TFXCSource> source(new TFXCSource);
    source->length = data->size();
    source->data = std::move(data);
    return source;
}

std::unique_ptr<TFXCSource> TFXCSource::fromFile(const std::string& path)
{
    std::unique_ptr<TFXCSource> source(new TFXCSource);
    source->fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st = {};
    if (source->fd < 0 || ::fstat(source->fd, &st) != 0 || !S_ISREG(st.st_mode))
        throw EFXCException(33, {path});
    source->length = static_cast<uint64_t>(st.st_size);
    source->opened = FXCFileState::of(st);
    return source;
}

FXCFileState TFXCSource::currentState() const
{
    struct stat st = {};
    if (fd < 0 || ::fstat(fd, &st) != 0)
        return {};
    return FXCFileState::of(st);
}

size_t TFXCSource::read(char* buffer, size_t count)
{
    size_t done = 0;
    if (data) {
        // The copy is clamped to what remains after the offset, so it returns 0 once the offset
        // reaches the end.
        done = static_cast<size_t>(std::min<uint64_t>(count, length - offset));
        std::memcpy(buffer, data->data() + offset, done);
    } else if (stream) {
        stream->read(buffer, static_cast<std::streamsize>(count));
        done = static_cast<size_t>(stream->gcount());
    } else {
        // Loops because ::read may return fewer bytes than asked; an interrupted call is retried,
        // and end of file or an error stops with what was gathered.
        while (done < count) {
            const ssize_t n = ::read(fd, buffer + done, count - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            done += static_cast<size_t>(n);
        }
    }
    offset += done;
    return done;
}

size_t TFXCSource::readAt(uint64_t at, char* buffer, size_t count) const
{
    if (at >= length)
        return 0;
    if (data) {
        const size_t done = static_cast<size_t>(std::min<uint64_t>(count, length - at));
        std::memcpy(buffer, data->data() + at, done);
        return done;
    }
    return TFXCFile::readAllAt(fd, at, buffer, count);
}
