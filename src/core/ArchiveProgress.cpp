/*
 * Maps the archive's overall progress events into one rising percentage over several operations.
 * The constructor hooks OnOverallProgress, each BeginStep moves a window of weight forward, and
 * reach reports only whole percentages above the last one shown. The destructor clears the handler
 * because it captures this.
 */
#include "core/ArchiveProgress.h"

#include "archive/TFlexCompress.h"

#include <algorithm>

ArchiveProgress::ArchiveProgress(TFlexCompress& archive, uint64_t totalWeight, Report report)
    : archive(archive), total(double(std::max<uint64_t>(totalWeight, 1))), report(std::move(report))
{
    archive.OnOverallProgress = [this](double percent, TFXCProcessOperation, bool&) {
        // With stepStart 40, stepWeight 20 and total 100, an event at 50% reaches weight 50, shown
        // as 50.
        reach(stepStart + stepWeight * std::clamp(percent, 0.0, 100.0) / 100.0);
    };
}

ArchiveProgress::~ArchiveProgress()
{
    archive.OnOverallProgress = nullptr;
}

void ArchiveProgress::BeginStep(uint64_t weight)
{
    stepStart += stepWeight;
    stepWeight = double(weight);
    reach(stepStart);
}

uint64_t ArchiveProgress::MatchingSize(TFlexCompress& archive, const char* mask)
{
    uint64_t size = 0;
    TFXCArchiveItem item;
    for (bool found = archive.FindFirst(mask, item); found; found = archive.FindNext(item))
        size += item.UncompressedSize;
    return size;
}

void ArchiveProgress::reach(double weightDone)
{
    // Only whole steps forward are shown; the value never goes back.
    const int percent = std::clamp(int(weightDone * 100.0 / total), 0, 100);
    if (percent <= shown)
        return;
    shown = percent;
    if (report)
        report(percent);
}
