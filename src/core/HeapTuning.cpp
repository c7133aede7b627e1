#include "core/HeapTuning.h"

#include <malloc.h>

namespace {

// Free memory at the top of the heap beyond this goes back to the system.
constexpr int trimThreshold = 64 << 20;
// Blocks from this size up get pages of their own, returned as soon as they are freed; below
// it they come from the heap and are reused.
constexpr int mmapThreshold = 32 << 20;

} // namespace

void HeapTuning::keepFreedMemory()
{
#if defined(__GLIBC__)
    mallopt(M_TRIM_THRESHOLD, trimThreshold);
    mallopt(M_MMAP_THRESHOLD, mmapThreshold);
#endif
}
