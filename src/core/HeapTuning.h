#pragma once

// How the process keeps memory it frees. Called once at the start of the program (and of the
// benches that measure it), before any thread is started.
class HeapTuning
{
public:
    // Freed blocks stay in the process for the next allocation instead of going back to the
    // system at once: a print job compresses every page in fresh buffers and zlib state, and
    // handing those back after each page made the job spend most of its time in page faults.
    static void keepFreedMemory();
};
