#pragma once

#include "archive/FXCFileState.h"

#include <cstdint>
#include <istream>
#include <memory>
#include <string>

// The data of a new entry: the caller's stream (read from its beginning, its position given
// back afterwards), a copy in memory, or a disk file.
class TFXCSource
{
public:
    ~TFXCSource();
    TFXCSource(const TFXCSource&) = delete;
    TFXCSource& operator=(const TFXCSource&) = delete;

    // Native 33 with `name` when the stream cannot be measured or the file not opened.
    static std::unique_ptr<TFXCSource> fromStream(std::istream& stream, const std::string& name);
    static std::unique_ptr<TFXCSource> fromData(std::shared_ptr<const std::string> data);
    static std::unique_ptr<TFXCSource> fromFile(const std::string& path);

    // The size when the source was opened.
    uint64_t size() const { return length; }
    // A file source's state when it was opened, and now; not known for the other sources.
    const FXCFileState& openedState() const { return opened; }
    FXCFileState currentState() const;
    // Fills up to `count` bytes; fewer only at the end or on a read error.
    size_t read(char* buffer, size_t count);
    // As read, from `at`, leaving the position alone: data and file sources only, and safe
    // on several threads at once.
    size_t readAt(uint64_t at, char* buffer, size_t count) const;

private:
    TFXCSource() = default;

    std::istream* stream = nullptr;
    std::istream::pos_type savedPosition;
    std::shared_ptr<const std::string> data;
    int fd = -1;
    uint64_t length = 0;
    uint64_t offset = 0;
    FXCFileState opened;
};
