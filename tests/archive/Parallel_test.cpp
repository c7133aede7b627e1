#include "ArchiveFixture.h"

#include <fcntl.h>
#include <map>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

constexpr int Many = 4;

using Tree = std::map<std::string, std::string>;

// A fixed time, so that two archives of the same files can be compared.
void fixTime(const fs::path& file)
{
    const struct timespec times[2] = {{1600000000, 0}, {1600000000, 0}};
    ::utimensat(AT_FDCWD, file.c_str(), times, 0);
}

// Answers to the failure box and the outcome they give.
struct AnswerCase
{
    const char* label;
    std::vector<TFXCAction> actions;
    TFXCOutcome outcome;
};

struct Answers
{
    std::vector<TFXCAction> actions;
    std::vector<std::string> seen;
    std::function<void()> onRetry;

    TFXCAction operator()(const TFXCFailure& failure)
    {
        seen.push_back(fs::path(failure.FileName).filename().string() + " " +
                       std::to_string(failure.NativeError));
        const TFXCAction action = actions.empty() ? fxaAbort : actions.front();
        if (!actions.empty())
            actions.erase(actions.begin());
        if (action == fxaRetry && onRetry)
            onRetry();
        return action;
    }
};

} // namespace

class Parallel : public ArchiveFixture
{
protected:
    // Every file below `root` with its bytes; folders as "name/".
    static Tree treeOf(const std::string& root)
    {
        Tree out;
        if (!fs::exists(root))
            return out;
        for (const auto& entry : fs::recursive_directory_iterator(root)) {
            const std::string name = fs::relative(entry.path(), root).string();
            if (entry.is_directory())
                out[name + "/"] = "";
            else
                out[name] = readFile(entry.path().string());
        }
        return out;
    }

    // Files below the folder "in"; their times are fixed so two archives can be compared.
    void makeInput(const Tree& files)
    {
        for (const auto& [name, data] : files) {
            if (name.back() == '/')
                fs::create_directories(path("in/" + name));
            else
                writeFile(path("in/" + name), data);
        }
        for (const auto& entry : fs::recursive_directory_iterator(path("in")))
            fixTime(entry.path());
    }

    TFXCOutcome create(const std::string& file, int workers, int mode = 1,
                       const std::function<void()>& beforeWrite = {})
    {
        TFlexCompress archive;
        archive.FileName = file;
        archive.BaseDir = path("in");
        archive.SetWorkers(workers);
        archive.SetCompressionMode(mode);
        archive.OnProcessFileFailure = std::ref(answers);
        archive.OpenArchive(TFlexCompress::fmCreate);
        archive.BeginUpdate();
        std::istringstream props("version=2\r\n");
        archive.AddFromStream("properties", props, 0, 0, TFlexCompress::faArchive, 1000000000);
        std::istringstream copied(sample(70000, 9));
        archive.AddFromStream("copied", copied, 0, 70000, TFlexCompress::faArchive, 1000000000);
        archive.AddFiles("*.*");
        if (beforeWrite)
            beforeWrite();
        return archive.EndUpdate();
    }

    TFXCOutcome extractAll(const std::string& file, const std::string& to, int workers,
                           std::function<void(const std::string&, double, bool&)> progress = {})
    {
        TFlexCompress archive;
        archive.FileName = file;
        archive.BaseDir = to;
        archive.SetWorkers(workers);
        archive.OnProcessFileFailure = std::ref(answers);
        archive.OnFileProgress = std::move(progress);
        archive.OpenArchive(TFlexCompress::fmOpenRead);
        return archive.ExtractFiles("*.*");
    }

    void damagedEntry(size_t damagedSize);

    Answers answers;
};

TEST_F(Parallel, ArchivesAreByteIdenticalWithAnyWorkerCount)
{
    Tree manySmall;
    for (int i = 0; i < 150; ++i)
        manySmall["W" + std::to_string(1000 + i) + ".cll"] = sample(500 + 37 * i, i);
    const struct
    {
        const char* label;
        Tree files;
        int mode;
    } cases[] = {
        {"empty files", {{"a.cll", ""}, {"b.cll", ""}, {"T/c.DB", ""}}, 1},
        {"one file of several blocks",
         {{"big.DB", sample(3 * 524288 + 1234, 3)}, {"noise.bin", randomBytes(600000)}},
         1},
        {"many small files", manySmall, 1},
        {"folder tree",
         {{"T.DB", sample(3000, 1)},
          {"T/", ""},
          {"T/x/y/deep.cll", sample(70000, 2)},
          {"T/x/empty/", ""},
          {"T/z.cll", sample(600000, 4)}},
         1},
        {"stored", {{"big.DB", sample(1100000, 5)}, {"small", "abc"}}, 0},
        {"level 9", {{"big.DB", sample(1600000, 6)}, {"small", "abc"}}, 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        fs::remove_all(path("in"));
        makeInput(c.files);
        ASSERT_EQ(create(path("one.kpj"), 1, c.mode), TFXCOutcome::Completed);
        ASSERT_EQ(create(path("many.kpj"), Many, c.mode), TFXCOutcome::Completed);
        const std::string serial = readFile(path("one.kpj"));
        EXPECT_EQ(readFile(path("many.kpj")), serial);

        // Replacing an entry in the middle rewrites the rest: still the same bytes.
        for (const int workers : {1, Many}) {
            const std::string file = path("update" + std::to_string(workers) + ".kpj");
            writeFile(file, serial);
            TFlexCompress archive;
            archive.FileName = file;
            archive.SetWorkers(workers);
            archive.SetCompressionMode(c.mode);
            archive.OpenArchive(TFlexCompress::fmOpenReadWrite);
            std::istringstream in(sample(60000, 11));
            ASSERT_EQ(archive.AddFromStream("properties", in, 0, 60000, TFlexCompress::faArchive,
                                            1000000000),
                      TFXCOutcome::Completed);
        }
        EXPECT_EQ(readFile(path("update" + std::to_string(Many) + ".kpj")),
                  readFile(path("update1.kpj")));

        // Extraction with workers gives the files the serial one gives, with their times.
        ASSERT_EQ(extractAll(path("one.kpj"), path("out1"), 1), TFXCOutcome::Completed);
        ASSERT_EQ(extractAll(path("one.kpj"), path("outN"), Many), TFXCOutcome::Completed);
        const Tree expected = treeOf(path("out1"));
        EXPECT_EQ(treeOf(path("outN")), expected);
        for (const auto& [name, data] : c.files)
            EXPECT_EQ(expected.at(name), data) << name;
        for (const auto& [name, data] : expected) {
            if (name.back() != '/') {
                EXPECT_EQ(fs::last_write_time(path("outN/" + name)),
                          fs::last_write_time(path("out1/" + name)))
                    << name;
            }
        }
        fs::remove_all(path("out1"));
        fs::remove_all(path("outN"));
    }
}

// A file that is gone when its entry is written fails in a worker; every answer ends as
// without workers: same archive bytes, same questions, no temporary file left.
TEST_F(Parallel, SourceFailureEndsAsWithoutWorkers)
{
    Tree files;
    for (int i = 0; i < 40; ++i)
        files["W" + std::to_string(100 + i) + ".cll"] = sample(20000 + 1000 * i, i);
    files["W120.cll"] = sample(1100000, 99);
    const AnswerCase cases[] = {
        {"abort", {fxaAbort}, TFXCOutcome::Aborted},
        {"ignore", {fxaIgnore}, TFXCOutcome::Incomplete},
        {"retry, then the file is back", {fxaRetry}, TFXCOutcome::Completed},
        {"retry twice, then ignore", {fxaRetry, fxaRetry, fxaIgnore}, TFXCOutcome::Incomplete},
    };
    makeInput(files);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        std::map<int, std::string> bytes;
        std::map<int, std::vector<std::string>> seen;
        for (const int workers : {1, Many}) {
            answers = Answers{c.actions, {}, {}};
            const bool restore = c.outcome == TFXCOutcome::Completed;
            answers.onRetry = [&] {
                if (restore)
                    writeFile(path("in/W120.cll"), files["W120.cll"]);
            };
            const std::string file = path("a" + std::to_string(workers) + ".kpj");
            const TFXCOutcome outcome =
                create(file, workers, 1, [&] { fs::remove(path("in/W120.cll")); });
            EXPECT_EQ(outcome, c.outcome);
            bytes[workers] = readFile(file);
            seen[workers] = answers.seen;
            writeFile(path("in/W120.cll"), files["W120.cll"]);
            fixTime(path("in/W120.cll"));
        }
        EXPECT_EQ(bytes[Many], bytes[1]);
        EXPECT_EQ(seen[Many], seen[1]);
        EXPECT_FALSE(seen[1].empty());
        for (const auto& entry : fs::directory_iterator(path("")))
            EXPECT_NE(entry.path().filename().string().rfind("FC", 0), 0u) << entry.path();
    }
}

// A damaged block fails its entry in a worker; the answers leave the same files as the
// serial extraction, and nothing of the entries after an abort appears on disk. A small
// entry is expanded into memory, a large one into an unnamed file: both end alike.
TEST_F(Parallel, DamagedEntryOnExtractionEndsAsWithoutWorkers)
{
    for (const size_t damagedSize : {size_t(40000), size_t(1200000)}) {
        SCOPED_TRACE(damagedSize);
        damagedEntry(damagedSize);
    }
}

void Parallel::damagedEntry(size_t damagedSize)
{
    std::vector<std::pair<std::string, std::string>> entries;
    for (int i = 0; i < 30; ++i)
        entries.emplace_back("F" + std::to_string(10 + i), sample(30000 + 500 * i, i));
    entries[10].second = sample(damagedSize, 10);
    makeArchive(path("a.kpj"), entries);
    std::string bytes = readFile(path("a.kpj"));
    // The middle of F20's first block.
    const size_t at = bytes.find("F20") + 3 + FXC::CodecHeaderSize + 4 + 200;
    bytes[at] = static_cast<char>(bytes[at] ^ 0x55);
    writeFile(path("a.kpj"), bytes);

    const AnswerCase cases[] = {
        {"abort", {fxaAbort}, TFXCOutcome::Aborted},
        {"ignore", {fxaIgnore}, TFXCOutcome::Incomplete},
        {"retry, then ignore", {fxaRetry, fxaIgnore}, TFXCOutcome::Incomplete},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        std::map<int, Tree> trees;
        std::map<int, std::vector<std::string>> seen;
        for (const int workers : {1, Many}) {
            answers = Answers{c.actions, {}, {}};
            const std::string to = path("out" + std::to_string(workers));
            EXPECT_EQ(extractAll(path("a.kpj"), to, workers), c.outcome);
            trees[workers] = treeOf(to);
            seen[workers] = answers.seen;
            fs::remove_all(to);
        }
        EXPECT_EQ(trees[Many], trees[1]);
        EXPECT_EQ(seen[Many], seen[1]);
        EXPECT_EQ(trees[1].count("F20"), 0u);
        EXPECT_EQ(trees[1].count("F21"), c.outcome == TFXCOutcome::Aborted ? 0u : 1u);
    }
}

// A progress handler that cancels halfway leaves what the serial extraction leaves.
TEST_F(Parallel, CancelledExtractionLeavesNothingAhead)
{
    std::vector<std::pair<std::string, std::string>> entries;
    for (int i = 0; i < 20; ++i)
        entries.emplace_back("F" + std::to_string(10 + i), sample(300000, i));
    makeArchive(path("a.kpj"), entries);
    std::map<int, Tree> trees;
    std::map<int, int> calls;
    for (const int workers : {1, Many}) {
        const std::string to = path("out" + std::to_string(workers));
        int count = 0;
        int inF15 = 0;
        EXPECT_EQ(extractAll(path("a.kpj"), to, workers,
                             [&](const std::string& name, double, bool& cancel) {
                                 ++count;
                                 // Midway through F15's data.
                                 cancel = name == "F15" && ++inF15 == 2;
                             }),
                  TFXCOutcome::Aborted);
        trees[workers] = treeOf(to);
        calls[workers] = count;
    }
    EXPECT_EQ(trees[Many], trees[1]);
    EXPECT_EQ(calls[Many], calls[1]);
    EXPECT_EQ(trees[1].size(), 5u);
}
