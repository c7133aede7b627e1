/*
 * Reads the worker count from TOLVANE_ARCHIVE_WORKERS when it is wholly a decimal number of at
 * least 1, capped at 256; otherwise it uses the core count, at least 1.
 */
#include "archive/TFXCPipeline.h"

#include <cstdlib>
#include <string>

int TFXCWorkerCount()
{
    if (const char* value = std::getenv("TOLVANE_ARCHIVE_WORKERS")) {
        char* end = nullptr;
        const long n = std::strtol(value, &end, 10);
        if (end != value && *end == '\0' && n >= 1)
            return static_cast<int>(std::min<long>(n, 256));
    }
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}
