#pragma once

#include <cstdint>
#include <functional>

class TFlexCompress;

// Turns an archive's overall progress events into one rising percentage over several
// operations on it: each operation covers its share of the total weight.
class ArchiveProgress
{
public:
    using Report = std::function<void(int percent)>;

    ArchiveProgress(TFlexCompress& archive, uint64_t totalWeight, Report report);
    ~ArchiveProgress();
    ArchiveProgress(const ArchiveProgress&) = delete;
    ArchiveProgress& operator=(const ArchiveProgress&) = delete;

    // The next operation on the archive covers `weight` of the total.
    void BeginStep(uint64_t weight);
    // Sum of the uncompressed sizes of the entries that match a mask.
    static uint64_t MatchingSize(TFlexCompress& archive, const char* mask);

private:
    void reach(double weightDone);

    TFlexCompress& archive;
    double total;
    double stepStart = 0;
    double stepWeight = 0;
    int shown = -1;
    Report report;
};
