#pragma once

#include "archive/TDirItem.h"

#include <cstdint>
#include <string>
#include <vector>

class TFXCFile;

// Where the entries of a directory lie in their file, as their local headers say: for
// copying entries as they are stored. An entry can be copied when its local header is
// there and its header, name, extra field and data end before `limit` (where the directory
// begins) without sharing a byte with another entry's.
class TFXCEntrySpans
{
public:
    struct Span
    {
        bool copyable = false;
        uint64_t start = 0;
        uint64_t dataStart = 0;
        uint64_t end = 0;
        // The local extra field's whole blocks, without ZIP64 values.
        std::string localExtra;
    };

    TFXCEntrySpans(const TFXCFile& file, const std::vector<TDirItem>& entries, uint64_t limit);

    const Span& operator[](size_t index) const { return spans[index]; }

private:
    void markOverlaps();

    std::vector<Span> spans;
};
