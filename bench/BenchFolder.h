#pragma once

// Shared by the archive benches: the work folder and the timer.

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

// The folder given as the first argument (kept), or a new one under the temporary folder
// (removed at the end).
struct BenchFolder
{
    BenchFolder(int argc, char** argv)
    {
        if (argc > 1) {
            path = std::filesystem::absolute(argv[1]);
            std::filesystem::create_directories(path);
            return;
        }
        std::string pattern =
            (std::filesystem::temp_directory_path() / "tolvane-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            std::exit(2);
        path = pattern;
        owned = true;
    }
    ~BenchFolder()
    {
        if (owned) {
            std::error_code ec;
            std::filesystem::remove_all(path, ec);
        }
    }
    BenchFolder(const BenchFolder&) = delete;
    BenchFolder& operator=(const BenchFolder&) = delete;

    std::filesystem::path path;
    bool owned = false;
};

// The best of `runs` timings of `step`, in seconds.
inline double seconds(const std::function<void()>& step, int runs = 3)
{
    double best = 1e9;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        step();
        best = std::min(
            best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}
