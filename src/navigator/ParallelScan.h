#pragma once

#include <cstddef>
#include <functional>

// Runs job(0) ... job(count - 1) on a few worker threads, each index once. Workers take
// the next index as they finish one, so at most `workers` jobs are in flight. The calling
// thread is one of them; with one worker the jobs run in order on it alone.
class ParallelScan
{
public:
    // TOLVANE_SEARCH_WORKERS when set to a number from 1, else one per hardware thread.
    static int DefaultWorkers();

    // When a job throws, no further index is handed out and, once every worker has
    // stopped, the exception of the lowest failing index is rethrown here.
    static void Run(std::size_t count, int workers, const std::function<void(std::size_t)>& job);
};
