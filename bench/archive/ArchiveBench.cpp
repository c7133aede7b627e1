// Times the archive container against Info-ZIP and raw zlib on a corpus shaped like a
// project: ~300 worksheet files of 20 to 500 KB and a few MB of tables.
// Each is timed with 1 worker and with all cores, beside the reference tool.
// Usage: bench_archive [work folder] (default: a new folder under the temporary folder).
#include "../BenchFolder.h"
#include "archive/TFXCCodec.h"
#include "archive/TFXCFile.h"
#include "archive/TFXCSource.h"
#include "archive/TFlexCompress.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <vector>
#include <zlib.h>

namespace fs = std::filesystem;

namespace {

// Processor time of this whole process, user plus system, from getrusage. busy() divides it by
// elapsed wall time to get the average number of cores kept busy: 12 s of processor time over 3 s
// of wall time reads 4.0.
double cpuSeconds()
{
    struct rusage usage = {};
    getrusage(RUSAGE_SELF, &usage);
    const auto sum = [](const timeval& t) { return double(t.tv_sec) + t.tv_usec / 1e6; };
    return sum(usage.ru_utime) + sum(usage.ru_stime);
}

// Seconds on the steady clock since its epoch. The epoch is unspecified, so only the difference of
// two calls means anything.
double wallSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Any non-zero status ends the bench with exit code 1, so a missing zip or unzip stops the run
// instead of timing a failure.
void run(const std::string& command)
{
    if (std::system(command.c_str()) != 0) {
        std::fprintf(stderr, "failed: %s\n", command.c_str());
        std::exit(1);
    }
}

// Text like a worksheet: labelled cells, measured values, repeated phrases.
std::string worksheet(size_t size, unsigned seed)
{
    // Ten phrases, picked by (x >> 16) % 10, so the text repeats the way a real worksheet does.
    static const char* phrases[] = {"合格",   "不合格",   "钢筋间距", "混凝土强度", "C30",
                                    "检验批", "允许偏差", "实测值",   "mm",         "符合设计要求"};
    std::string s;
    s.reserve(size + 128);
    // A linear congruential generator wrapping modulo 2^32: the same seed always gives the same
    // text, so every run compresses identical bytes.
    unsigned x = seed;
    while (s.size() < size) {
        x = x * 1103515245 + 12345;
        s.append("<c r=\"");
        // Column 0 to 59 and row 0 to 11. The value (x >> 8) % 1000 / 10.0 lies in 0.0 to 99.9 and
        // is printed by std::to_string with six decimals.
        s.append(std::to_string((x >> 4) % 60));
        s.append(",");
        s.append(std::to_string((x >> 12) % 12));
        s.append("\">");
        s.append(phrases[(x >> 16) % 10]);
        s.append(";");
        s.append(std::to_string((x >> 8) % 1000 / 10.0));
        s.append("</c>\n");
    }
    // The loop overshoots by at most one cell, which the extra 128 reserved bytes cover. The cut
    // to exactly size may fall inside a phrase or a tag.
    s.resize(size);
    return s;
}

// Fixed-size records like a table file: keys, titles, padding.
std::string table(size_t size, unsigned seed)
{
    std::string s;
    s.reserve(size + 256);
    unsigned x = seed;
    // Each record is padded with NUL bytes to exactly 200 bytes, or cut to 200 if longer, giving
    // fixed-size rows.
    for (unsigned row = 0; s.size() < size; ++row) {
        x = x * 1664525 + 1013904223;
        std::string record = std::to_string(row * 1.5) + "|" + std::to_string(x % 100000) +
                             "|检验批质量验收记录 " + std::to_string(row % 97) + "|";
        record.resize(200, '\0');
        s += record;
    }
    // The last record may be cut short so the result is exactly size bytes.
    s.resize(size);
    return s;
}

// Creates the parent folders first. The temporary ofstream writes and closes at the end of the
// statement.
void writeFile(const fs::path& file, const std::string& bytes)
{
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
}

// Returns the total bytes written to the worksheets and tables. The properties file is not
// counted, but it is one of the 304 files main reports.
uint64_t makeCorpus(const fs::path& work)
{
    uint64_t total = 0;
    unsigned x = 42;
    for (int i = 0; i < 300; ++i) {
        x = x * 1103515245 + 12345;
        // Gives 20480 up to 20480 + 491519 = 511999 bytes, chosen by the same generator seeded
        // with 42.
        const size_t size = 20 * 1024 + (x >> 8) % (480 * 1024);
        const std::string data = worksheet(size, x);
        // W1000 to W1299 under QWERTYUI. main later replaces W1150, the 151st.
        writeFile(work / "QWERTYUI" / ("W" + std::to_string(1000 + i) + ".cll"), data);
        total += size;
    }
    for (const char* ext : {"DB", "PX", "MB"}) {
        // "DB" gets 3 << 20 = 3145728 bytes; "PX" and "MB" get 600 << 10 = 614400. The seed is the
        // character value of the extension's second letter.
        const std::string data = table(ext[0] == 'D' ? 3 << 20 : 600 << 10, ext[1]);
        writeFile(work / (std::string("QWERTYUI.") + ext), data);
        total += data.size();
    }
    std::ostringstream props;
    props << "version=2\r\nCheckStatus=262143\r\n";
    writeFile(work / "properties", props.str());
    return total;
}

// Reads the whole file as binary; a file that cannot be opened yields an empty string.
std::string readFile(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Walks only tree a: each regular file there must have identical bytes at the same relative path
// under b. Files present only under b do not affect the result.
bool sameTree(const fs::path& a, const fs::path& b)
{
    for (const auto& e : fs::recursive_directory_iterator(a)) {
        if (!e.is_regular_file())
            continue;
        const fs::path other = b / fs::relative(e.path(), a);
        if (readFile(e.path()) != readFile(other))
            return false;
    }
    return true;
}

// The last two columns are one/theirs and all/theirs, so a value below 1 means faster than the
// reference tool.
void line(const char* what, double one, double all, double theirs, const char* reference)
{
    std::printf("%-16s %10.3f s %10.3f s %-16s%.3f s %9.3f %9.3f\n", what, one, all, reference,
                theirs, one / theirs, all / theirs);
}

// Stopping an extraction of twelve entries of 256 MiB: Abort answered to the first entry's
// failure, and a cancel from the first progress call. Timed from the start to that answer
// and from the answer to the return; workers should stop as soon as the serial engine does.
void stopping(const fs::path& root, int cores)
{
    const std::string good = (root / "large.kpj").string();
    const std::string damaged = (root / "large-damaged.kpj").string();
    {
        // This scope destroys the archive before readFile reads it back.
        TFlexCompress archive;
        archive.FileName = good;
        archive.OpenArchive(TFlexCompress::fmCreate);
        archive.BeginUpdate();
        // 256 << 20 = 268435456 zero bytes. Each istringstream below keeps its own copy of this
        // string.
        const std::string zeros(256 << 20, '\0');
        // Each stream stays alive in this vector until EndUpdate returns, whatever the archive
        // reads from it in between.
        std::vector<std::unique_ptr<std::istringstream>> streams;
        for (int i = 0; i < 12; ++i) {
            streams.push_back(std::make_unique<std::istringstream>(zeros));
            archive.AddFromStream("L" + std::to_string(10 + i), *streams.back());
        }
        // Only Completed continues; the damaged copy is made from this archive.
        if (archive.EndUpdate() != TFXCOutcome::Completed)
            std::exit(1);
    }
    std::string bytes = readFile(good);
    // The first block of the first entry: local header, name, codec header, length prefix.
    bytes[30 + 3 + 50 + 4 + 100] ^= 0x55;
    writeFile(damaged, bytes);
    // Returns milliseconds from the start to the answer, and from the answer to the return of
    // ExtractFiles.
    const auto timed = [&](int workers, bool cancel) {
        TFlexCompress archive;
        // Cancel runs on the intact archive, so no failure arrives; abort runs on the damaged
        // copy, whose first entry fails.
        archive.FileName = cancel ? good : damaged;
        archive.BaseDir = (root / "stopped").string();
        archive.SetWorkers(workers);
        double answered = 0;
        archive.OnProcessFileFailure = [&](const TFXCFailure&) {
            answered = wallSeconds();
            return fxaAbort;
        };
        if (cancel)
            archive.OnFileProgress = [&](const std::string&, double, bool& stop) {
                // The guard makes only the first progress call record the time and request the
                // stop; later calls leave both alone.
                if (answered == 0) {
                    answered = wallSeconds();
                    stop = true;
                }
            };
        const double start = wallSeconds();
        archive.OpenArchive(TFlexCompress::fmOpenRead);
        // Both cases must end Aborted; any other outcome ends the bench with 1.
        if (archive.ExtractFiles("*.*") != TFXCOutcome::Aborted)
            std::exit(1);
        const double end = wallSeconds();
        // Removes the partial output, so the next timing starts from an empty folder.
        fs::remove_all(root / "stopped");
        return std::make_pair((answered - start) * 1000, (end - answered) * 1000);
    };
    std::printf("\n%-16s %12s %12s   (ms; 12 entries of 256 MiB)\n", "", "1 worker", "all cores");
    // Each mode is timed with one worker, then with all cores.
    for (const bool cancel : {false, true}) {
        const auto [until1, after1] = timed(1, cancel);
        const auto [untilN, afterN] = timed(cores, cancel);
        const char* what = cancel ? "cancel" : "abort";
        std::printf("%-16s %12.1f %12.1f\n", (std::string(what) + ": answer").c_str(), until1,
                    untilN);
        std::printf("%-16s %12.1f %12.1f\n", (std::string(what) + ": stop").c_str(), after1,
                    afterN);
    }
}

} // namespace

int main(int argc, char** argv)
{
    // Without an argument, the folder is created and removed at exit by BenchFolder.
    const BenchFolder root(argc, argv);
    const fs::path work = root.path / "work";
    // A kept folder from an earlier run gets a fresh corpus.
    fs::remove_all(work);
    const uint64_t corpus = makeCorpus(work);
    // hardware_concurrency may return 0; std::max keeps at least one worker.
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    std::printf("cores: %d\ncorpus: 304 files, %.1f MB\n\n", cores, corpus / 1048576.0);
    std::printf("%-16s %12s %12s %20s %9s %9s\n", "", "1 worker", "all cores", "reference",
                "ratio 1", "ratio all");

    const std::string zip = (root.path / "theirs.zip").string();
    const auto ours = [&](int workers) {
        return (root.path / ("ours" + std::to_string(workers) + ".kpj")).string();
    };
    // Best of three creations into a fresh archive each time, named by the worker count.
    const auto create = [&](int workers) {
        return seconds([&] {
            TFlexCompress archive;
            archive.FileName = ours(workers);
            archive.BaseDir = work.string();
            archive.SetWorkers(workers);
            archive.OpenArchive(TFlexCompress::fmCreate);
            if (archive.AddFiles("*.*") != TFXCOutcome::Completed)
                std::exit(1);
        });
    };
    const double create1 = create(1);
    double cpu = cpuSeconds();
    double wall = wallSeconds();
    // busyFrom takes a snapshot. busy returns processor time over wall time since that snapshot,
    // covering all three runs inside seconds().
    const auto busyFrom = [&] {
        cpu = cpuSeconds();
        wall = wallSeconds();
    };
    const auto busy = [&] { return (cpuSeconds() - cpu) / (wallSeconds() - wall); };
    busyFrom();
    const double createN = create(cores);
    const double createBusy = busy();
    // The old zip is removed each run, so zip builds a new archive rather than updating one.
    const double zipCreate = seconds([&] {
        fs::remove(zip);
        run("cd '" + work.string() + "' && zip -1 -r -q '" + zip + "' .");
    });
    line("create", create1, createN, zipCreate, "zip -1 -r");
    std::printf("%-16s %12s %12.1f   (cores busy at all cores)\n", "", "", createBusy);
    // Byte comparison: one worker and all cores must write identical archives, or the bench fails
    // with 1.
    if (readFile(ours(1)) != readFile(ours(cores))) {
        std::fprintf(stderr, "archives written with 1 and %d workers differ\n", cores);
        return 1;
    }
    const double oursSize = static_cast<double>(fs::file_size(ours(1)));
    const double zipSize = static_cast<double>(fs::file_size(zip));
    // The size is printed under both columns because the two archives were just shown to be equal.
    std::printf("%-16s %12.0f %12.0f %20.0f %9.3f %9.3f   (bytes)\n", "archive size", oursSize,
                oursSize, zipSize, oursSize / zipSize, oursSize / zipSize);

    // Always extracts ours(1). The tree check runs after seconds() returns, so it is not part of
    // the timing.
    const auto extract = [&](int workers) {
        const fs::path out = root.path / ("out" + std::to_string(workers));
        const double time = seconds([&] {
            TFlexCompress archive;
            archive.FileName = ours(1);
            archive.BaseDir = out.string();
            archive.SetWorkers(workers);
            archive.OpenArchive(TFlexCompress::fmOpenRead);
            if (archive.ExtractFiles("*.*") != TFXCOutcome::Completed)
                std::exit(1);
        });
        if (!sameTree(work, out)) {
            std::fprintf(stderr, "files extracted with %d workers differ\n", workers);
            std::exit(1);
        }
        return time;
    };
    const double extract1 = extract(1);
    busyFrom();
    const double extractN = extract(cores);
    const double extractBusy = busy();
    const fs::path out2 = root.path / "out-theirs";
    // -o lets the repeated runs overwrite without asking.
    const double unzip =
        seconds([&] { run("unzip -q -o '" + zip + "' -d '" + out2.string() + "'"); });
    line("extract all", extract1, extractN, unzip, "unzip -o");
    std::printf("%-16s %12s %12.1f   (cores busy at all cores, with the check)\n", "", "",
                extractBusy);

    const std::string middle = "QWERTYUI/W1150.cll";
    const std::string replacement = worksheet(300 * 1024, 7);
    // The new contents are also written into work, because the zip update reads the file from
    // there.
    writeFile(work / middle, replacement);
    // Adds the entry under its existing name to each archive opened read-write. Each of the three
    // runs replaces it again with the same bytes.
    const auto replace = [&](int workers) {
        return seconds([&] {
            TFlexCompress archive;
            archive.FileName = ours(workers);
            archive.SetWorkers(workers);
            archive.OpenArchive(TFlexCompress::fmOpenReadWrite);
            std::istringstream in(replacement);
            if (archive.AddFromStream(middle, in) != TFXCOutcome::Completed)
                std::exit(1);
        });
    };
    const double replace1 = replace(1);
    const double replaceN = replace(cores);
    const double zipReplace =
        seconds([&] { run("cd '" + work.string() + "' && zip -1 -q '" + zip + "' " + middle); });
    line("replace middle", replace1, replaceN, zipReplace, "zip -1 (update)");

    // The codec on the whole corpus as one stream, against zlib level 1 with CRC-32.
    std::string all;
    // Concatenated in directory iteration order, including the replaced W1150.
    for (const auto& e : fs::recursive_directory_iterator(work))
        if (e.is_regular_file())
            all += readFile(e.path());
    auto data = std::make_shared<const std::string>(all);
    const double codec = seconds([&] {
        auto file = TFXCFile::createTemp(root.path.string());
        auto source = TFXCSource::fromData(data);
        TFXCCodec::InternalCompressFile(*source, *file, 1);
    });
    const double raw = seconds([&] {
        // compressBound is the worst-case output size, so compress2 cannot run out of room.
        std::vector<unsigned char> out(compressBound(static_cast<uLong>(all.size())));
        uLongf length = static_cast<uLongf>(out.size());
        // volatile keeps the optimiser from dropping the CRC, so its cost stays in the raw figure
        // as the comment above requires.
        volatile uLong crc =
            crc32(0, reinterpret_cast<const Bytef*>(all.data()), static_cast<uInt>(all.size()));
        (void)crc;
        // length goes in as the buffer size and comes back as the compressed size.
        compress2(out.data(), &length, reinterpret_cast<const Bytef*>(all.data()),
                  static_cast<uLong>(all.size()), 1);
        auto file = TFXCFile::createTemp(root.path.string());
        // Only the compressed bytes are written, to a new temporary file as in the codec run.
        file->write(out.data(), length);
    });
    std::printf("%-16s %12.3f %12s %16.3f %9.3f   (s, one stream, zlib level 1)\n", "codec", codec,
                "", raw, codec / raw);
    std::printf("%-16s %12.1f %12s %16.1f   (MB/s)\n", "  throughput",
                all.size() / 1048576.0 / codec, "", all.size() / 1048576.0 / raw);
    // Last, because it writes and damages large archives of its own under the same folder.
    stopping(root.path, cores);
    return 0;
}
