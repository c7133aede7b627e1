#include "archive/TFXCEntrySpans.h"

#include "archive/FXCRecords.h"
#include "archive/TFXCFile.h"

#include <algorithm>

using namespace FXC;

namespace {

// The blocks of a local extra field other than ZIP64 (a copy writes its own); a block that
// runs past the field's end is dropped.
std::string extraWithoutZip64(const std::string& extra)
{
    std::string kept;
    size_t at = 0;
    while (extra.size() - at >= 4) {
        const auto* p = reinterpret_cast<const unsigned char*>(extra.data() + at);
        const size_t length = 4 + size_t(get16(p + 2));
        if (length > extra.size() - at)
            break;
        if (get16(p) != 1)
            kept.append(extra, at, length);
        at += length;
    }
    return kept;
}

} // namespace

TFXCEntrySpans::TFXCEntrySpans(const TFXCFile& file, const std::vector<TDirItem>& entries,
                               uint64_t limit)
    : spans(entries.size())
{
    for (size_t i = 0; i < entries.size(); ++i) {
        Span& span = spans[i];
        span.start = entries[i].localHeaderOffset();
        unsigned char raw[LocalHeaderSize];
        if (span.start >= limit || file.readAt(span.start, raw, sizeof raw) != sizeof raw)
            continue;
        const TFXCZipFileHeader local = TFXCZipFileHeader::decode(raw);
        if (local.Signature != OwnLocalSignature && local.Signature != ZipLocalSignature)
            continue;
        span.dataStart = span.start + LocalHeaderSize + local.NameLength + local.ExtraLength;
        const uint64_t size = entries[i].compressedSize();
        if (span.dataStart > limit || size > limit - span.dataStart)
            continue;
        span.end = span.dataStart + size;
        std::string extra(local.ExtraLength, '\0');
        if (file.readAt(span.start + LocalHeaderSize + local.NameLength, extra.data(),
                        extra.size()) != extra.size())
            continue;
        span.localExtra = extraWithoutZip64(extra);
        span.copyable = true;
    }
    markOverlaps();
}

void TFXCEntrySpans::markOverlaps()
{
    // Entries whose extent is unknown take no part: they are not copied.
    std::vector<size_t> order;
    for (size_t i = 0; i < spans.size(); ++i)
        if (spans[i].copyable)
            order.push_back(i);
    std::sort(order.begin(), order.end(),
              [this](size_t a, size_t b) { return spans[a].start < spans[b].start; });
    std::vector<bool> shared(order.size(), false);
    uint64_t reached = 0;
    for (size_t k = 0; k < order.size(); ++k) {
        const Span& span = spans[order[k]];
        // One that begins before an earlier one ends, or that ends after the next begins.
        if (k > 0 && span.start < reached)
            shared[k] = true;
        if (k + 1 < order.size() && spans[order[k + 1]].start < span.end)
            shared[k] = true;
        reached = std::max(reached, span.end);
    }
    for (size_t k = 0; k < order.size(); ++k)
        if (shared[k])
            spans[order[k]].copyable = false;
}
