/*
 * Runs an indexed job across threads that share one atomic counter, so each index is taken exactly
 * once, and keeps the exception of the lowest failing index to rethrow after every worker has
 * joined.
 */
#include "navigator/ParallelScan.h"

#include <QtGlobal>

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

int ParallelScan::DefaultWorkers()
{
    bool ok = false;
    // The variable counts only when it parses as a whole number of at least 1.
    const int forced = qEnvironmentVariableIntValue("TOLVANE_SEARCH_WORKERS", &ok);
    if (ok && forced >= 1)
        return forced;
    // hardware_concurrency may return 0 when unknown; at least one worker is used then.
    return std::max(1u, std::thread::hardware_concurrency());
}

void ParallelScan::Run(std::size_t count, int workers, const std::function<void(std::size_t)>& job)
{
    // Never more threads than jobs: 8 workers and 3 jobs give 3 threads; 0 jobs give 0 and the
    // loop below runs nothing.
    const std::size_t threads = std::min<std::size_t>(std::max(1, workers), count);
    if (threads <= 1) {
        for (std::size_t i = 0; i < count; ++i)
            job(i);
        return;
    }
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    std::mutex mutex;
    std::size_t failedIndex = count;
    std::exception_ptr failure;
    const auto work = [&] {
        // The flag only stops new indices being handed out; jobs already running finish.
        while (!failed.load(std::memory_order_relaxed)) {
            const std::size_t i = next.fetch_add(1, std::memory_order_relaxed);
            if (i >= count)
                return;
            try {
                job(i);
            } catch (...) {
                const std::lock_guard lock(mutex);
                // A later index that fails first gives way to a lower one, so the exception
                // rethrown does not depend on timing.
                if (i < failedIndex) {
                    failedIndex = i;
                    failure = std::current_exception();
                }
                failed.store(true, std::memory_order_relaxed);
            }
        }
    };
    // The calling thread is one of the workers; when no thread can be started it does
    // the work alone.
    std::vector<std::thread> pool;
    pool.reserve(threads - 1);
    // A failed thread start ends the pool early; the workers already started and the calling
    // thread finish all the jobs.
    try {
        for (std::size_t t = 1; t < threads; ++t)
            pool.emplace_back(work);
    } catch (const std::system_error&) {
    }
    work();
    for (std::thread& thread : pool)
        thread.join();
    if (failure)
        std::rethrow_exception(failure);
}
