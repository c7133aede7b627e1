#include "ArchiveFixture.h"

#include "support/ThreadStartRefusal.h"

#include <cerrno>
#include <fcntl.h>
#include <linux/capability.h>
#include <map>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr int Many = 4;
// The worker count the hostile cases are checked with, beside the serial engine.
constexpr int Eight = 8;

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

// Bytes this process has written so far, by the kernel's count.
uint64_t bytesWritten()
{
    std::ifstream in("/proc/self/io");
    std::string key;
    uint64_t value = 0;
    while (in >> key >> value)
        if (key == "wchar:")
            return value;
    return 0;
}

// Open files of this process below `folder`, unnamed ones included.
int openFilesBelow(const std::string& folder)
{
    int count = 0;
    for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        const fs::path target = fs::read_symlink(entry.path(), ec);
        if (!ec && target.string().rfind(folder + "/", 0) == 0)
            ++count;
    }
    return count;
}

// A tree with the bytes of its larger files given by size and hash, for short messages.
Tree brief(Tree tree)
{
    for (auto& [name, data] : tree)
        if (data.size() > 16)
            data = std::to_string(data.size()) + " bytes #" +
                   std::to_string(std::hash<std::string>{}(data));
    return tree;
}

// A small file system of its own at `folder`, in a mount namespace of this process so that it
// goes with the process whatever happens; unmounted when the object goes.
class SmallDisk
{
public:
    SmallDisk(const std::string& folder, const std::string& size) : folder(folder)
    {
        fs::create_directories(folder);
        mounted = ::unshare(CLONE_NEWNS) == 0 &&
                  ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                  ::mount("tmpfs", folder.c_str(), "tmpfs", 0, ("size=" + size).c_str()) == 0;
    }
    ~SmallDisk()
    {
        if (mounted)
            ::umount2(folder.c_str(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted = false;

private:
    std::string folder;
};

// While it lives, file permissions hold for this thread and the threads it starts as for a
// user who is not root: the power to override them is put aside (and back when it goes).
class WithoutPermissionOverride
{
public:
    WithoutPermissionOverride()
    {
        if (::syscall(SYS_capget, &header, saved) != 0)
            return;
        __user_cap_data_struct reduced[2] = {saved[0], saved[1]};
        reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        changed = ::syscall(SYS_capset, &header, reduced) == 0;
    }
    ~WithoutPermissionOverride()
    {
        if (changed)
            ::syscall(SYS_capset, &header, saved);
    }
    WithoutPermissionOverride(const WithoutPermissionOverride&) = delete;
    WithoutPermissionOverride& operator=(const WithoutPermissionOverride&) = delete;

private:
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved[2] = {};
    bool changed = false;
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
            // Retry stores the file with its time then: the same time on both sides.
            answers.onRetry = [&] {
                if (restore) {
                    writeFile(path("in/W120.cll"), files["W120.cll"]);
                    fixTime(path("in/W120.cll"));
                }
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

// Workers write small entries in place only under names that are theirs alone: entries of
// one name, or a file and a folder of one name, and files already in the folder end as
// without workers, whichever worker comes first.
TEST_F(Parallel, EntriesSharingANameExtractAsWithoutWorkers)
{
    std::vector<std::pair<std::string, std::string>> entries;
    for (int i = 0; i < 40; ++i)
        entries.emplace_back("F" + std::to_string(10 + i), sample(2000 + 100 * i, i));
    // Each pair close together, within reach of the workers ahead of the caller.
    entries.insert(entries.begin() + 11, {"F20", "second of two"});
    entries.insert(entries.begin() + 5, {"d", "a file, then a folder of its name"});
    entries.insert(entries.begin() + 7, {"d/x", "below the file"});
    entries.insert(entries.begin() + 8, {"e/x", "below a folder"});
    entries.insert(entries.begin() + 10, {"e", "a file of the folder's name"});
    entries.insert(entries.begin() + 12, {"Case", "upper"});
    entries.insert(entries.begin() + 14, {"case", "lower"});
    writeFile(path("a.zip"), StoredZip(entries));
    std::map<int, std::vector<std::string>> seen;
    std::map<int, Tree> trees;
    for (const int workers : {1, Eight, Eight, Eight}) {
        const std::string to = path("out");
        // Files of an earlier extraction are replaced.
        writeFile(to + "/F20", "old");
        writeFile(to + "/F45", "old");
        answers = Answers{std::vector<TFXCAction>(10, fxaIgnore), {}, {}};
        EXPECT_EQ(extractAll(path("a.zip"), to, workers), TFXCOutcome::Incomplete);
        if (seen.count(workers)) {
            EXPECT_EQ(answers.seen, seen[workers]);
            EXPECT_EQ(treeOf(to), trees[workers]);
        }
        seen[workers] = answers.seen;
        trees[workers] = treeOf(to);
        fs::remove_all(to);
    }
    EXPECT_EQ(seen[1], (std::vector<std::string>{"x 20", "e 19"}));
    EXPECT_EQ(seen[Eight], seen[1]);
    EXPECT_EQ(trees[Eight], trees[1]);
    EXPECT_EQ(trees[1]["F20"], "second of two");
    EXPECT_EQ(trees[1]["F45"], sample(5500, 35));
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

// A cancel before an entry's file is made leaves the file of that name that was there.
TEST_F(Parallel, CancelBeforeAnEntryKeepsTheFileThatWasThere)
{
    std::vector<std::pair<std::string, std::string>> entries;
    for (int i = 0; i < 4; ++i)
        entries.emplace_back("F" + std::to_string(10 + i), sample(3000, i));
    makeArchive(path("a.kpj"), entries);
    for (const int workers : {1, Many}) {
        SCOPED_TRACE(workers);
        const std::string to = path("keep" + std::to_string(workers));
        fs::create_directories(to);
        std::ofstream(to + "/F12") << "mine";
        EXPECT_EQ(extractAll(path("a.kpj"), to, workers,
                             [](const std::string& name, double, bool& cancel) {
                                 cancel = name == "F12";
                             }),
                  TFXCOutcome::Aborted);
        EXPECT_EQ(treeOf(to)["F12"], "mine");
    }
}

// An entry that fails its check, finds the disk full or is cancelled while it is written
// leaves the file that had its name as it was, and nothing beside it; an entry that succeeds
// replaces the file of its name, read-only or not, leaving nothing beside it either.
TEST_F(Parallel, AFailedEntryLeavesTheFileThatWasThere)
{
    const std::string disk = path("disk");
    const SmallDisk small(disk, "8m");
    struct Case
    {
        const char* label;
        size_t size;
        bool damaged;
        bool cancel;
        bool fullDisk;
    };
    const Case cases[] = {
        {"damaged small entry", 40000, true, false, false},
        {"damaged large entry", 1200000, true, false, false},
        {"cancelled while written", 3 << 20, false, true, false},
        {"disk full", 3 << 20, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        if (c.fullDisk && !small.mounted) {
            ADD_FAILURE() << "no file system can be mounted here";
            continue;
        }
        const size_t others = c.fullDisk ? 3 << 20 : 30000;
        const std::vector<std::pair<std::string, std::string>> entries{{"F10", sample(others, 10)},
                                                                       {"F11", sample(others, 11)},
                                                                       {"F12", sample(c.size, 12)},
                                                                       {"F13", sample(1000, 13)}};
        makeArchive(path("a.kpj"), entries);
        if (c.damaged) {
            std::string bytes = readFile(path("a.kpj"));
            const size_t at = bytes.find("F12") + 3 + FXC::CodecHeaderSize + 4 + 200;
            bytes[at] = static_cast<char>(bytes[at] ^ 0x55);
            writeFile(path("a.kpj"), bytes);
        }
        Tree expected{{"F10", entries[0].second}, {"F11", entries[1].second}, {"F12", "mine"}};
        if (!c.cancel)
            expected["F13"] = entries[3].second;
        for (const int workers : {1, Eight}) {
            SCOPED_TRACE(workers);
            const std::string to = (c.fullDisk ? disk : path("plain")) + "/out";
            writeFile(to + "/F11", "old");
            fs::permissions(to + "/F11", fs::perms::owner_read);
            writeFile(to + "/F12", "mine");
            answers = Answers{{fxaIgnore}, {}, {}};
            int inF12 = 0;
            EXPECT_EQ(extractAll(path("a.kpj"), to, workers,
                                 [&](const std::string& name, double, bool& cancel) {
                                     // Midway through F12's data.
                                     cancel = c.cancel && name == "F12" && ++inF12 == 3;
                                 }),
                      c.cancel ? TFXCOutcome::Aborted : TFXCOutcome::Incomplete);
            EXPECT_EQ(answers.seen,
                      c.cancel ? std::vector<std::string>{}
                               : std::vector<std::string>{c.fullDisk ? "F12 19" : "F12 8"});
            EXPECT_EQ(brief(treeOf(to)), brief(expected));
            fs::remove_all(to);
        }
    }
}

// Another writer completes a file at the name of an entry while the entry is extracted; the
// entry is then cancelled or found damaged. The other writer's file stays, whether a worker
// had placed the entry's file there ahead of the caller or not.
TEST_F(Parallel, AFileCompletedThereMeanwhileStaysWhenTheEntryEnds)
{
    for (const bool damaged : {false, true}) {
        SCOPED_TRACE(damaged ? "damaged" : "cancelled");
        std::vector<std::pair<std::string, std::string>> entries;
        for (int i = 0; i < 4; ++i)
            entries.emplace_back("F" + std::to_string(10 + i), sample(40000, i));
        makeArchive(path("a.kpj"), entries);
        if (damaged) {
            std::string bytes = readFile(path("a.kpj"));
            const size_t at = bytes.find("F12") + 3 + FXC::CodecHeaderSize + 4 + 200;
            bytes[at] = static_cast<char>(bytes[at] ^ 0x55);
            writeFile(path("a.kpj"), bytes);
        }
        Tree expected{{"F10", entries[0].second}, {"F11", entries[1].second}, {"F12", "theirs"}};
        if (damaged)
            expected["F13"] = entries[3].second;
        for (const int workers : {1, Eight}) {
            SCOPED_TRACE(workers);
            const std::string to = path("out");
            answers = Answers{{fxaIgnore}, {}, {}};
            bool written = false;
            EXPECT_EQ(extractAll(path("a.kpj"), to, workers,
                                 [&](const std::string& name, double, bool& cancel) {
                                     if (name != "F12" || written)
                                         return;
                                     written = true;
                                     writeFile(to + "/theirs", "theirs");
                                     fs::rename(to + "/theirs", to + "/F12");
                                     cancel = !damaged;
                                 }),
                      damaged ? TFXCOutcome::Incomplete : TFXCOutcome::Aborted);
            EXPECT_EQ(answers.seen,
                      damaged ? std::vector<std::string>{"F12 8"} : std::vector<std::string>{});
            EXPECT_EQ(brief(treeOf(to)), brief(expected));
            fs::remove_all(to);
        }
    }
}

// A file or folder that cannot be made for lack of permission is told with the system's
// reason, as a full disk is, by both engines.
TEST_F(Parallel, TargetRefusedByPermissionsTellsTheSystemError)
{
    const std::vector<std::pair<std::string, std::string>> entries{{"F10", sample(3000, 10)},
                                                                   {"ro/F11", sample(3000, 11)},
                                                                   {"ro/d/F12", sample(3000, 12)},
                                                                   {"F13", sample(3000, 13)}};
    makeArchive(path("a.kpj"), entries);
    for (const int workers : {1, Eight}) {
        SCOPED_TRACE(workers);
        const std::string to = path("out");
        fs::create_directories(to + "/ro");
        fs::permissions(to + "/ro", fs::perms::owner_read | fs::perms::owner_exec);
        std::vector<int> systemErrors;
        answers = Answers{{fxaIgnore, fxaIgnore}, {}, {}};
        TFlexCompress archive;
        archive.FileName = path("a.kpj");
        archive.BaseDir = to;
        archive.SetWorkers(workers);
        archive.OnProcessFileFailure = [&](const TFXCFailure& failure) {
            systemErrors.push_back(failure.SystemError);
            return answers(failure);
        };
        archive.OpenArchive(TFlexCompress::fmOpenRead);
        {
            const WithoutPermissionOverride asUser;
            EXPECT_EQ(archive.ExtractFiles("*.*"), TFXCOutcome::Incomplete);
        }
        EXPECT_EQ(answers.seen, (std::vector<std::string>{"F11 19", "F12 20"}));
        EXPECT_EQ(systemErrors, (std::vector<int>{EACCES, EACCES}));
        EXPECT_EQ(treeOf(to),
                  (Tree{{"F10", entries[0].second}, {"F13", entries[3].second}, {"ro/", ""}}));
        fs::permissions(to + "/ro", fs::perms::owner_all);
        fs::remove_all(to);
    }
}

// Four entries of 3 MiB into a file system of 10 MiB: three fit. Expanding ahead must not
// fill the disk with entries not yet reached: the fourth fails as a full disk, as without
// workers, and the three are there.
TEST_F(Parallel, FullDiskFailsTheEntryThatDoesNotFitAsWithoutWorkers)
{
    const std::string disk = path("disk");
    const SmallDisk small(disk, "10m");
    if (!small.mounted)
        GTEST_SKIP() << "no file system can be mounted here";
    std::vector<std::pair<std::string, std::string>> entries;
    for (int i = 0; i < 4; ++i)
        entries.emplace_back("F" + std::to_string(10 + i), sample(3 << 20, i));
    makeArchive(path("a.kpj"), entries);
    std::map<int, Tree> trees;
    std::map<int, std::vector<std::string>> seen;
    for (const int workers : {1, Eight}) {
        SCOPED_TRACE(workers);
        std::vector<int> systemErrors;
        answers = Answers{{fxaIgnore}, {}, {}};
        TFlexCompress archive;
        archive.FileName = path("a.kpj");
        archive.BaseDir = disk + "/out";
        archive.SetWorkers(workers);
        archive.OnProcessFileFailure = [&](const TFXCFailure& failure) {
            systemErrors.push_back(failure.SystemError);
            return answers(failure);
        };
        archive.OpenArchive(TFlexCompress::fmOpenRead);
        EXPECT_EQ(archive.ExtractFiles("*.*"), TFXCOutcome::Incomplete);
        EXPECT_EQ(systemErrors, std::vector<int>{ENOSPC});
        trees[workers] = treeOf(disk + "/out");
        seen[workers] = answers.seen;
        fs::remove_all(disk + "/out");
    }
    EXPECT_EQ(seen[1], std::vector<std::string>{"F13 19"});
    EXPECT_EQ(seen[Eight], seen[1]);
    EXPECT_EQ(trees[1].size(), 3u);
    EXPECT_EQ(trees[Eight], trees[1]);
}

// Large entries are expanded ahead when the first one fails and the answer is Abort, or when
// the progress handler cancels: the workers stop at once, writing hardly anything more, and
// no file of theirs stays open or on disk.
TEST_F(Parallel, AbortAndCancelStopTheWorkersAtOnce)
{
    constexpr size_t big = 32 << 20;
    std::vector<std::pair<std::string, std::string>> entries{{"F10", sample(40000)}};
    for (int i = 1; i <= Eight; ++i)
        entries.emplace_back("F" + std::to_string(10 + i), std::string(big, '\0'));
    makeArchive(path("a.kpj"), entries);
    const std::string good = readFile(path("a.kpj"));
    std::string damaged = good;
    // The middle of F10's first block.
    const size_t at = damaged.find("F10") + 3 + FXC::CodecHeaderSize + 4 + 200;
    damaged[at] = static_cast<char>(damaged[at] ^ 0x55);
    const struct
    {
        const char* label;
        const std::string& bytes;
        bool cancel;
    } cases[] = {{"abort", damaged, false}, {"cancel", good, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        writeFile(path("a.kpj"), c.bytes);
        answers = Answers{{fxaAbort}, {}, {}};
        uint64_t atStop = 0;
        TFlexCompress archive;
        archive.FileName = path("a.kpj");
        archive.BaseDir = path("out");
        archive.SetWorkers(Eight);
        archive.OnProcessFileFailure = [&](const TFXCFailure& failure) {
            atStop = bytesWritten();
            return answers(failure);
        };
        archive.OnFileProgress = [&](const std::string& name, double percent, bool& cancel) {
            if (c.cancel && name == "F11" && percent > 0 && atStop == 0) {
                atStop = bytesWritten();
                cancel = true;
            }
        };
        archive.OpenArchive(TFlexCompress::fmOpenRead);
        EXPECT_EQ(archive.ExtractFiles("*.*"), TFXCOutcome::Aborted);
        ASSERT_NE(atStop, 0u);
        EXPECT_LT(bytesWritten() - atStop, big);
        EXPECT_EQ(openFilesBelow(path("out")), 0);
        const Tree left = treeOf(path("out"));
        EXPECT_EQ(left.count("F11"), 0u);
        EXPECT_LE(left.size(), 1u);
        fs::remove_all(path("out"));
    }
}

// A file that grows or shrinks while it is added fails with native 34 and is left out,
// whoever read it: the archive and the questions are the same with and without workers.
TEST_F(Parallel, FileChangingSizeWhileAddedFailsAsWithoutWorkers)
{
    const Tree files{
        {"a.cll", sample(5000, 1)}, {"big.DB", sample(4 << 20, 2)}, {"z.cll", sample(6000, 3)}};
    makeInput(files);
    for (const bool grows : {false, true}) {
        SCOPED_TRACE(grows ? "grows" : "shrinks");
        std::map<int, std::string> bytes;
        std::map<int, std::vector<std::string>> seen;
        for (const int workers : {1, Eight}) {
            answers = Answers{{fxaIgnore}, {}, {}};
            const std::string file = path("a" + std::to_string(workers) + ".kpj");
            TFlexCompress archive;
            archive.FileName = file;
            archive.BaseDir = path("in");
            archive.SetWorkers(workers);
            archive.OnProcessFileFailure = std::ref(answers);
            bool changed = false;
            archive.OnFileProgress = [&](const std::string& name, double, bool&) {
                if (name == "big.DB" && !changed) {
                    changed = true;
                    fs::resize_file(path("in/big.DB"), grows ? 5 << 20 : 1 << 20);
                }
            };
            archive.OpenArchive(TFlexCompress::fmCreate);
            EXPECT_EQ(archive.AddFiles("*.*"), TFXCOutcome::Incomplete);
            archive.CloseArchive();
            bytes[workers] = readFile(file);
            seen[workers] = answers.seen;
            writeFile(path("in/big.DB"), files.at("big.DB"));
            fixTime(path("in/big.DB"));
        }
        EXPECT_EQ(seen[1], std::vector<std::string>{"big.DB 34"});
        EXPECT_EQ(seen[Eight], seen[1]);
        EXPECT_EQ(bytes[Eight], bytes[1]);
        EXPECT_EQ(names(path("a1.kpj")), (std::vector<std::string>{"a.cll", "z.cll"}));
    }
}

// A file rewritten at the same size after it was listed, before or while its own data is
// read, fails with native 34 whoever read it: nothing of it is stored, old, new or a mix.
// Retry stores the file as it is then, with its time then.
TEST_F(Parallel, FileRewrittenAtTheSameSizeFailsAsWithoutWorkers)
{
    const std::string old = sample(3 * 0x80000 + 1000, 2);
    const std::string fresh = sample(old.size(), 5);
    const Tree files{{"a.cll", sample(5000, 1)}, {"big.DB", old}, {"z.cll", sample(6000, 3)}};
    makeInput(files);
    struct Case
    {
        const char* label;
        bool whileRead;
        TFXCAction answer;
        TFXCOutcome outcome;
    };
    const Case cases[] = {
        {"after listing", false, fxaIgnore, TFXCOutcome::Incomplete},
        {"while read", true, fxaIgnore, TFXCOutcome::Incomplete},
        {"while read, retried", true, fxaRetry, TFXCOutcome::Completed},
    };
    const auto rewrite = [&] { writeFile(path("in/big.DB"), fresh); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::map<int, std::string> bytes;
        for (const int workers : {1, Eight}) {
            answers = Answers{{c.answer}, {}, [&] { fixTime(path("in/big.DB")); }};
            const std::string file = path("a" + std::to_string(workers) + ".kpj");
            TFlexCompress archive;
            archive.FileName = file;
            archive.BaseDir = path("in");
            archive.SetWorkers(workers);
            archive.OnProcessFileFailure = std::ref(answers);
            bool rewritten = false;
            // After the first block: the serial engine has read it, the workers perhaps all.
            archive.OnFileProgress = [&](const std::string& name, double percent, bool&) {
                if (c.whileRead && name == "big.DB" && percent > 0 && !rewritten) {
                    rewritten = true;
                    rewrite();
                }
            };
            archive.OpenArchive(TFlexCompress::fmCreate);
            archive.BeginUpdate();
            archive.AddFiles("*.*");
            if (!c.whileRead)
                rewrite();
            EXPECT_EQ(archive.EndUpdate(), c.outcome);
            archive.CloseArchive();
            EXPECT_EQ(answers.seen, std::vector<std::string>{"big.DB 34"});
            bytes[workers] = readFile(file);
            writeFile(path("in/big.DB"), old);
            fixTime(path("in/big.DB"));
        }
        EXPECT_EQ(bytes[Eight], bytes[1]);
        if (c.outcome == TFXCOutcome::Completed) {
            EXPECT_EQ(extract(path("a1.kpj"), "big.DB"), fresh);
        } else {
            EXPECT_EQ(names(path("a1.kpj")), (std::vector<std::string>{"a.cll", "z.cll"}));
        }
    }
}

// Where threads cannot be started (the system's thread limit), eight workers write and
// extract what the serial engine does: the work goes on with the workers that started, or
// on the caller's thread alone.
TEST_F(Parallel, WorkersThatCannotStartLeaveTheWorkToTheCaller)
{
    Tree files{{"big.DB", sample(3 * 524288 + 1234, 3)}, {"T/", ""}, {"T/z.cll", sample(70000, 4)}};
    for (int i = 0; i < 20; ++i)
        files["W" + std::to_string(i) + ".cll"] = sample(500 + 37 * i, i);
    makeInput(files);
    ASSERT_EQ(create(path("one.kpj"), 1), TFXCOutcome::Completed);
    const std::string serial = readFile(path("one.kpj"));
    for (const int first : {1, 2, 5}) {
        SCOPED_TRACE(first);
        const std::string file = path("eight" + std::to_string(first) + ".kpj");
        const std::string out = path("out" + std::to_string(first));
        const ThreadStartRefusal refused(first);
        ASSERT_EQ(create(file, Eight), TFXCOutcome::Completed);
        EXPECT_TRUE(readFile(file) == serial);
        ASSERT_EQ(extractAll(file, out, Eight), TFXCOutcome::Completed);
        Tree expected = files;
        expected["properties"] = "version=2\r\n";
        expected["copied"] = sample(70000, 9);
        EXPECT_TRUE(treeOf(out) == expected);
        EXPECT_GT(refused.Refused(), 0);
    }
}

// A snapshot made of hard links: the folder it was taken from replaces a file whole (a new
// file renamed over the name), after the listing or while the file is read. The snapshot's
// file keeps its content (only its change time and link count move): it is stored as
// listed, by either engine.
TEST_F(Parallel, SnapshotFileWhoseOtherNameIsReplacedIsStored)
{
    const std::string old = sample(3 * 0x80000 + 1000, 2);
    const Tree files{{"a.cll", sample(5000, 1)}, {"big.DB", old}};
    makeInput(files);
    fs::create_directories(path("work"));
    for (const bool whileRead : {false, true}) {
        SCOPED_TRACE(whileRead ? "while read" : "after listing");
        for (const int workers : {1, Eight}) {
            ASSERT_EQ(::link(path("in/big.DB").c_str(), path("work/big.DB").c_str()), 0);
            const auto replace = [&] {
                writeFile(path("work/new"), sample(old.size(), 5));
                ASSERT_EQ(::rename(path("work/new").c_str(), path("work/big.DB").c_str()), 0);
            };
            answers = Answers{};
            const std::string file = path("s" + std::to_string(workers) + ".kpj");
            TFlexCompress archive;
            archive.FileName = file;
            archive.BaseDir = path("in");
            archive.SetWorkers(workers);
            archive.OnProcessFileFailure = std::ref(answers);
            bool replaced = false;
            archive.OnFileProgress = [&](const std::string& name, double percent, bool&) {
                if (whileRead && name == "big.DB" && percent > 0 && !replaced) {
                    replaced = true;
                    replace();
                }
            };
            archive.OpenArchive(TFlexCompress::fmCreate);
            archive.BeginUpdate();
            archive.AddFiles("*.*");
            if (!whileRead)
                replace();
            EXPECT_EQ(archive.EndUpdate(), TFXCOutcome::Completed) << workers;
            archive.CloseArchive();
            EXPECT_TRUE(answers.seen.empty()) << workers;
            EXPECT_EQ(extract(file, "big.DB"), old) << workers;
            fs::remove(path("work/big.DB"));
        }
    }
}

// The scan takes an empty file's header for a folder; a damaged file of the same name then
// cannot be made, and that is what both engines report, before its data is looked at.
TEST_F(Parallel, TargetThatCannotBeMadeFailsBeforeItsDataAsWithoutWorkers)
{
    writeFile(path("a.kpj"),
              readFile(TOLVANE_TEST_DATA + std::string("/hostile/empty-file-then-same-name.kpj")));
    for (const int workers : {1, Eight}) {
        SCOPED_TRACE(workers);
        answers = Answers{{fxaIgnore}, {}, {}};
        EXPECT_EQ(extractAll(path("a.kpj"), path("out"), workers), TFXCOutcome::Incomplete);
        EXPECT_EQ(answers.seen, std::vector<std::string>{"d 19"});
        EXPECT_EQ(treeOf(path("out")), (Tree{{"d/", ""}}));
        fs::remove_all(path("out"));
    }
}

// Every regression archive of libzip and every damaged seed opens or fails alike, and
// extracts to the same files with the same failures, with and without workers.
TEST_F(Parallel, RegressionArchivesExtractAlikeWithAnyWorkerCount)
{
    std::vector<fs::path> archives;
    for (const char* folder : {"/libzip", "/hostile"})
        for (const auto& entry : fs::directory_iterator(TOLVANE_TEST_DATA + std::string(folder)))
            if (entry.path().extension() != "" && entry.path().filename() != "LICENSE")
                archives.push_back(entry.path());
    std::sort(archives.begin(), archives.end());
    ASSERT_GT(archives.size(), 150u);
    for (const fs::path& archive : archives) {
        SCOPED_TRACE(archive.filename().string());
        // A copy of its own: a reader locks the file it reads.
        writeFile(path("a.zip"), readFile(archive.string()));
        std::map<int, std::string> results;
        for (const int workers : {1, Eight}) {
            answers = Answers{std::vector<TFXCAction>(100, fxaIgnore), {}, {}};
            const std::string to = path("out");
            std::string result;
            try {
                TFlexCompress reader;
                reader.FileName = path("a.zip");
                reader.BaseDir = to;
                reader.SetWorkers(workers);
                reader.OnProcessFileFailure = std::ref(answers);
                reader.OpenArchive(TFlexCompress::fmOpenRead);
                result = std::to_string(int(reader.ExtractFiles("*.*")));
            } catch (const std::exception& e) {
                result = e.what();
            }
            for (const std::string& failure : answers.seen)
                result += "\n" + failure;
            for (const auto& [name, data] : treeOf(to))
                result += "\n" + name + " " + std::to_string(data.size());
            results[workers] = result;
            fs::remove_all(to);
        }
        EXPECT_EQ(results[Eight], results[1]);
    }
}
