/*
 * Checks that extraction keeps every entry inside its base folder. Names that climb out, absolute
 * or drive names, control characters, "." or empty segments, and empty names are each refused with
 * native error 19, and the other entries are still written. Symbolic links already in the base are
 * neither followed into nor written through. The last test checks that the short way to a stored
 * name either agrees with StoredName or declines.
 */
#include "ArchiveFixture.h"
#include "archive/FXCNames.h"

#include <unistd.h>

class HostileNames : public ArchiveFixture
{
protected:
    // Relative paths of everything below the folder, sorted so they compare in a fixed order;
    // empty when the folder does not exist.
    std::vector<std::string> listing(const std::string& folder)
    {
        std::vector<std::string> out;
        if (!std::filesystem::exists(folder))
            return out;
        for (const auto& e : std::filesystem::recursive_directory_iterator(folder))
            out.push_back(std::filesystem::relative(e.path(), folder).string());
        std::sort(out.begin(), out.end());
        return out;
    }
};

// Names that would land outside the base folder are refused with "Cannot create file" and
// nothing is written outside it.
TEST_F(HostileNames, RefusedAndNothingLeavesTheBaseFolder)
{
    // Every one of these is refused, even those that only hold a "." segment or a doubled slash,
    // so "good.txt" is the only file extracted.
    const std::vector<std::string> hostile = {"../evil.txt",
                                              "/tmp/abs.txt",
                                              "C:drive.txt",
                                              "a/../../up.txt",
                                              "ok/./x.txt",
                                              "ctl\x01.txt",
                                              "",
                                              "sub\\..\\..\\bs.txt",
                                              "a//b.txt",
                                              "..",
                                              "x/../../../y"};
    std::vector<std::pair<std::string, std::string>> entries;
    for (const std::string& name : hostile)
        entries.emplace_back(name, "bad");
    entries.emplace_back("good.txt", "good");
    writeFile(path("h.zip"), StoredZip(entries));

    TFlexCompress archive;
    openIgnoringFailures(archive, path("h.zip"), path("base/work"));
    // With a failure handler set, each refusal is reported and skipped, so the run ends as
    // Incomplete with one failure per hostile name.
    EXPECT_EQ(archive.ExtractFiles("*.*"), TFXCOutcome::Incomplete);
    ASSERT_EQ(failures.size(), hostile.size());
    for (const TFXCFailure& f : failures) {
        EXPECT_EQ(f.NativeError, 19) << f.FileName;
        EXPECT_NE(f.Message.find("Cannot create file \""), std::string::npos);
    }
    // The whole test folder holds only the archive and the one good file, so nothing landed
    // outside "base/work".
    EXPECT_EQ(listing(dir),
              (std::vector<std::string>{"base", "base/work", "base/work/good.txt", "h.zip"}));
    EXPECT_EQ(readFile(path("base/work/good.txt")), "good");

    // Without a box the first refusal aborts and the caller learns it.
    archive.OnProcessFileFailure = nullptr;
    EXPECT_EQ(archive.ExtractFiles("*.*"), TFXCOutcome::Aborted);
}

TEST_F(HostileNames, SymbolicLinksAreNotFollowed)
{
    std::filesystem::create_directories(path("outside"));
    writeFile(path("outside/target.txt"), "precious");
    std::filesystem::create_directories(path("base"));
    // Both links sit inside the base and point outside it, one to a folder and one to a file.
    ASSERT_EQ(symlink(path("outside").c_str(), path("base/linkdir").c_str()), 0);
    ASSERT_EQ(symlink(path("outside/target.txt").c_str(), path("base/linkfile").c_str()), 0);
    writeFile(path("h.zip"), StoredZip({{"linkdir/x.txt", "bad"}, {"linkfile", "replaced"}}));

    TFlexCompress archive;
    openIgnoringFailures(archive, path("h.zip"), path("base"));
    EXPECT_EQ(archive.ExtractFiles("*.*"), TFXCOutcome::Incomplete);
    // Writing into the linked folder fails with native 20. The linked file is swapped for a
    // regular file instead of written through, so its target keeps "precious".
    EXPECT_EQ(failureNatives(), std::vector<int>{20});
    EXPECT_FALSE(std::filesystem::exists(path("outside/x.txt")));
    EXPECT_EQ(readFile(path("outside/target.txt")), "precious");
    EXPECT_FALSE(std::filesystem::is_symlink(path("base/linkfile")));
    EXPECT_EQ(readFile(path("base/linkfile")), "replaced");
}

// An entry without a name is refused like the names above, whatever the worker count: from
// a directory (libzip's filename_empty.zip) and from the local-header scan of a file that
// is one bare header.
TEST_F(HostileNames, EntriesWithoutNameAreRefusedWithAnyWorkerCount)
{
    std::string bare;
    {
        using namespace FXC;
        TFXCZipFileHeader header;
        header.Signature = OwnLocalSignature;
        header.UncompressedSize = 1;
        header.encode(bare);
    }
    // A bare local header of 30 bytes with a size of 1 and no name; the scan turns it into one
    // nameless entry.
    ASSERT_EQ(bare.size(), 30u);
    const struct
    {
        const char* label;
        std::string bytes;
    } cases[] = {
        {"directory", readFile(TOLVANE_TEST_DATA "/libzip/filename_empty.zip")},
        {"header scan", bare},
    };
    for (const auto& c : cases) {
        // Each source is tried with one worker and with eight, and the failure and the empty base
        // must be the same for both.
        for (const int workers : {1, 8}) {
            SCOPED_TRACE(std::string(c.label) + ", workers " + std::to_string(workers));
            writeFile(path("e.zip"), c.bytes);
            TFlexCompress archive;
            archive.SetWorkers(workers);
            openIgnoringFailures(archive, path("e.zip"), path("base"));
            ASSERT_EQ(archive.DirManager()->CurrentDir.size(), 1u);
            EXPECT_EQ(archive.ExtractFiles("*.*"), TFXCOutcome::Incomplete);
            EXPECT_EQ(failureNatives(), std::vector<int>{19});
            EXPECT_EQ(listing(path("base")), std::vector<std::string>{});
        }
    }
}

// The short way to a stored name, taken for files found below the base folder, gives what the
// long way gives, or leaves the name to it.
TEST_F(HostileNames, PlainNamesBelowTheBaseAreStoredAsTheLongWayStoresThem)
{
    const std::string base = "/work/base";
    // An empty result from PlainNameBelow means it declines. It must decline for a trailing dot or
    // slash, for ".", "..", doubled or back slashes, for a sibling folder that shares the prefix
    // ("based"), for the base itself, and for a path outside the base.
    const struct
    {
        std::string path;
        bool plain;
    } cases[] = {
        {"/work/base/W1.cll", true},  {"/work/base/T/T.DB", true}, {"/work/base/表1.cll", true},
        {"/work/base/a.", false},     {"/work/base/a/", false},    {"/work/base/./a", false},
        {"/work/base/x/../a", false}, {"/work/base//a", false},    {"/work/base/a\\b", false},
        {"/work/based/a", false},     {"/work/base", false},       {"/work/other/a", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // Each case is tried with the base written with and without a trailing slash, and both
        // spellings must give the same answer.
        for (const std::string& folder : {base, base + "/"}) {
            const std::string plain = FXCNames::PlainNameBelow(c.path, folder);
            EXPECT_EQ(!plain.empty(), c.plain);
            if (!plain.empty()) {
                EXPECT_EQ(plain, FXCNames::StoredName(c.path, folder, false));
            }
        }
    }
}
