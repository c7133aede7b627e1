// Opening an archive behind megabytes of bytes that look like local headers ("PK\3\4"
// over and over): the reader finds the first real header without reading them. Prints the
// time per prefix size beside Info-ZIP's unzip listing the same file: both timed in turn in
// each round, the median of the rounds. Goal: at most 0.5 of unzip at 16 MB.
#include "../BenchFolder.h"
#include "archive/TFXCDirManager.h"
#include "archive/TFlexCompress.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string readFile(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    const BenchFolder folder(argc, argv);
    const fs::path& root = folder.path;
    // A standard ZIP, whose local headers start with "PK\3\4" like the flood before it.
    const fs::path plain = root / "plain.zip";
    const fs::path files = root / "files";
    fs::create_directories(files);
    for (int i = 0; i < 10; ++i)
        std::ofstream(files / ("entry" + std::to_string(i)), std::ios::binary)
            << std::string(10000, char('a' + i));
    const std::string zip = "cd '" + files.string() + "' && zip -q -r '" + plain.string() + "' .";
    if (std::system(zip.c_str()) != 0) {
        std::fprintf(stderr, "zip (Info-ZIP) is needed\n");
        return 1;
    }
    const std::string body = readFile(plain);
    std::printf("%10s %12s %12s %8s\n", "prefix MB", "ours ms", "unzip ms", "ratio");
    for (int mb : {1, 4, 16}) {
        std::string prefix;
        prefix.reserve(size_t(mb) << 20);
        while (prefix.size() < (size_t(mb) << 20))
            prefix += std::string("PK\3\4", 4);
        const fs::path flooded = root / ("flooded" + std::to_string(mb) + ".zip");
        std::ofstream(flooded, std::ios::binary | std::ios::trunc) << prefix << body;
        size_t entries = 0;
        constexpr int rounds = 9;
        std::vector<double> ourTimes;
        std::vector<double> unzipTimes;
        for (int round = 0; round < rounds; ++round) {
            ourTimes.push_back(seconds(
                [&] {
                    TFlexCompress archive;
                    archive.FileName = flooded.string();
                    archive.OpenArchive(TFlexCompress::fmOpenRead);
                    entries = archive.DirManager()->CurrentDir.size();
                },
                1));
            unzipTimes.push_back(seconds(
                [&] {
                    const std::string command =
                        "unzip -l -qq '" + flooded.string() + "' > /dev/null 2>&1";
                    if (std::system(command.c_str()) < 0)
                        std::exit(1);
                },
                1));
        }
        const double ours = median(ourTimes);
        const double unzip = median(unzipTimes);
        std::printf("%10d %12.1f %12.1f %8.2f  (%zu entries)\n", mb, ours * 1000, unzip * 1000,
                    unzip > 0 ? ours / unzip : 0.0, entries);
    }
    return 0;
}
