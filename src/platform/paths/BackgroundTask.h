#pragma once

#include <future>
#include <memory>
#include <system_error>
#include <type_traits>
#include <utility>

// Work that may run beside the caller: on a thread of its own where one can be started, else
// (at the system's thread limit) on the thread that asks for its result, when it asks. A
// result never asked for then is never worked out: only work the caller can do without goes
// here unasked.
class BackgroundTask
{
public:
    template <class Work>
    static std::future<std::invoke_result_t<std::decay_t<Work>&>> Start(Work&& work)
    {
        // Kept apart from the attempt, which may take it and fail.
        auto held = std::make_shared<std::decay_t<Work>>(std::forward<Work>(work));
        const auto run = [held] { return (*held)(); };
        try {
            return std::async(std::launch::async, run);
        } catch (const std::system_error&) {
            return std::async(std::launch::deferred, run);
        }
    }
};
