// Times the archive container against Info-ZIP and raw zlib on a corpus shaped like a
// project: ~300 worksheet files of 20 to 500 KB and a few MB of tables.
// Usage: bench_archive [work folder] (default: a new folder under the temporary folder).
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
#include <sstream>
#include <string>
#include <vector>
#include <zlib.h>

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

double seconds(const std::function<void()>& step, int runs = 3)
{
    double best = 1e9;
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        step();
        best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
    }
    return best;
}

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
    static const char* phrases[] = {"合格",   "不合格",   "钢筋间距", "混凝土强度", "C30",
                                    "检验批", "允许偏差", "实测值",   "mm",         "符合设计要求"};
    std::string s;
    s.reserve(size + 128);
    unsigned x = seed;
    while (s.size() < size) {
        x = x * 1103515245 + 12345;
        s.append("<c r=\"");
        s.append(std::to_string((x >> 4) % 60));
        s.append(",");
        s.append(std::to_string((x >> 12) % 12));
        s.append("\">");
        s.append(phrases[(x >> 16) % 10]);
        s.append(";");
        s.append(std::to_string((x >> 8) % 1000 / 10.0));
        s.append("</c>\n");
    }
    s.resize(size);
    return s;
}

// Fixed-size records like a table file: keys, titles, padding.
std::string table(size_t size, unsigned seed)
{
    std::string s;
    s.reserve(size + 256);
    unsigned x = seed;
    for (unsigned row = 0; s.size() < size; ++row) {
        x = x * 1664525 + 1013904223;
        std::string record = std::to_string(row * 1.5) + "|" + std::to_string(x % 100000) +
                             "|检验批质量验收记录 " + std::to_string(row % 97) + "|";
        record.resize(200, '\0');
        s += record;
    }
    s.resize(size);
    return s;
}

void writeFile(const fs::path& file, const std::string& bytes)
{
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
}

uint64_t makeCorpus(const fs::path& work)
{
    uint64_t total = 0;
    unsigned x = 42;
    for (int i = 0; i < 300; ++i) {
        x = x * 1103515245 + 12345;
        const size_t size = 20 * 1024 + (x >> 8) % (480 * 1024);
        const std::string data = worksheet(size, x);
        writeFile(work / "QWERTYUI" / ("W" + std::to_string(1000 + i) + ".cll"), data);
        total += size;
    }
    for (const char* ext : {"DB", "PX", "MB"}) {
        const std::string data = table(ext[0] == 'D' ? 3 << 20 : 600 << 10, ext[1]);
        writeFile(work / (std::string("QWERTYUI.") + ext), data);
        total += data.size();
    }
    std::ostringstream props;
    props << "version=2\r\nCheckStatus=262143\r\n";
    writeFile(work / "properties", props.str());
    return total;
}

bool sameTree(const fs::path& a, const fs::path& b)
{
    for (const auto& e : fs::recursive_directory_iterator(a)) {
        if (!e.is_regular_file())
            continue;
        const fs::path other = b / fs::relative(e.path(), a);
        std::ifstream x(e.path(), std::ios::binary);
        std::ifstream y(other, std::ios::binary);
        std::stringstream sx, sy;
        sx << x.rdbuf();
        sy << y.rdbuf();
        if (sx.str() != sy.str())
            return false;
    }
    return true;
}

void line(const char* what, double ours, double theirs, const char* reference)
{
    std::printf("%-34s %9.3f s   %-16s %9.3f s   ratio %.3f\n", what, ours, reference, theirs,
                ours / theirs);
}

} // namespace

int main(int argc, char** argv)
{
    fs::path root;
    if (argc > 1) {
        root = fs::absolute(argv[1]);
    } else {
        std::string pattern = (fs::temp_directory_path() / "tolvane-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            return 2;
        root = pattern;
    }
    const fs::path work = root / "work";
    fs::remove_all(work);
    const uint64_t corpus = makeCorpus(work);
    std::printf("corpus: 304 files, %.1f MB\n\n", corpus / 1048576.0);

    const std::string ours = (root / "ours.kpj").string();
    const std::string zip = (root / "theirs.zip").string();
    const double create = seconds([&] {
        TFlexCompress archive;
        archive.FileName = ours;
        archive.BaseDir = work.string();
        archive.OpenArchive(TFlexCompress::fmCreate);
        if (archive.AddFiles("*.*") != TFXCOutcome::Completed)
            std::exit(1);
    });
    const double zipCreate = seconds([&] {
        fs::remove(zip);
        run("cd '" + work.string() + "' && zip -1 -r -q '" + zip + "' .");
    });
    line("create", create, zipCreate, "zip -1 -r -q");
    const double oursSize = static_cast<double>(fs::file_size(ours));
    const double zipSize = static_cast<double>(fs::file_size(zip));
    std::printf("%-34s %9.0f B   %-16s %9.0f B   ratio %.3f\n", "archive size", oursSize, "zip -1",
                zipSize, oursSize / zipSize);

    const fs::path out1 = root / "out-ours";
    const fs::path out2 = root / "out-theirs";
    const double extract = seconds([&] {
        TFlexCompress archive;
        archive.FileName = ours;
        archive.BaseDir = out1.string();
        archive.OpenArchive(TFlexCompress::fmOpenRead);
        if (archive.ExtractFiles("*.*") != TFXCOutcome::Completed)
            std::exit(1);
    });
    const double unzip =
        seconds([&] { run("unzip -q -o '" + zip + "' -d '" + out2.string() + "'"); });
    line("extract all", extract, unzip, "unzip -q -o");
    if (!sameTree(work, out1)) {
        std::fprintf(stderr, "extracted files differ\n");
        return 1;
    }

    const std::string middle = "QWERTYUI/W1150.cll";
    const std::string replacement = worksheet(300 * 1024, 7);
    writeFile(work / middle, replacement);
    const double replace = seconds([&] {
        TFlexCompress archive;
        archive.FileName = ours;
        archive.OpenArchive(TFlexCompress::fmOpenReadWrite);
        std::istringstream in(replacement);
        if (archive.AddFromStream(middle, in) != TFXCOutcome::Completed)
            std::exit(1);
    });
    const double zipReplace =
        seconds([&] { run("cd '" + work.string() + "' && zip -1 -q '" + zip + "' " + middle); });
    line("replace one entry in the middle", replace, zipReplace, "zip -1 (update)");

    // The codec on the whole corpus as one stream, against zlib level 1 with CRC-32.
    std::string all;
    for (const auto& e : fs::recursive_directory_iterator(work))
        if (e.is_regular_file()) {
            std::ifstream in(e.path(), std::ios::binary);
            std::stringstream s;
            s << in.rdbuf();
            all += s.str();
        }
    auto data = std::make_shared<const std::string>(all);
    const double codec = seconds([&] {
        auto file = TFXCFile::createTemp(root.string());
        auto source = TFXCSource::fromData(data);
        TFXCCodec::InternalCompressFile(*source, *file, 1);
    });
    const double raw = seconds([&] {
        std::vector<unsigned char> out(compressBound(static_cast<uLong>(all.size())));
        uLongf length = static_cast<uLongf>(out.size());
        volatile uLong crc =
            crc32(0, reinterpret_cast<const Bytef*>(all.data()), static_cast<uInt>(all.size()));
        (void)crc;
        compress2(out.data(), &length, reinterpret_cast<const Bytef*>(all.data()),
                  static_cast<uLong>(all.size()), 1);
        auto file = TFXCFile::createTemp(root.string());
        file->write(out.data(), length);
    });
    line("codec compress (MB/s below)", codec, raw, "zlib level 1");
    std::printf("%-34s %9.1f MB/s  %-16s %9.1f MB/s\n", "  throughput",
                all.size() / 1048576.0 / codec, "", all.size() / 1048576.0 / raw);

    if (argc <= 1)
        fs::remove_all(root);
    return 0;
}
