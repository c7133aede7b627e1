/*
 * Tests that changing an existing archive rewrites it in place. Replaced or deleted entries shift
 * the others, which must keep their stored bytes, and failures, cancels and dropped updates must
 * leave the file exactly as it was. SetUp builds a three-entry archive and keeps its bytes and
 * each entry's span; expectCopied compares an entry's header, name and data now with those saved
 * bytes, wherever the entry has moved. FailingBuf makes the input come up empty for a set number
 * of reads, and the OnProcessFileFailure answer then chooses abort, ignore or retry. hasTempFiles
 * checks that no file starting with FC is left behind.
 */
#include "ArchiveFixture.h"

#include <algorithm>
#include <csignal>
#include <map>
#include <sys/resource.h>

using namespace FXC;

namespace {

// A stream whose reads break off for the first `failures` passes over it.
class FailingBuf : public std::stringbuf
{
public:
    FailingBuf(const std::string& data, int failures) : std::stringbuf(data), failures(failures) {}

protected:
    // Each call while failures is positive returns 0 bytes and counts one down; after that, reads
    // go through to the string, so with failures of 2 the first two reads come back empty.
    std::streamsize xsgetn(char* s, std::streamsize n) override
    {
        if (failures > 0) {
            --failures;
            return 0;
        }
        return std::stringbuf::xsgetn(s, n);
    }

private:
    int failures;
};

// Offset is the local header's; length covers the fixed header, the name and the stored data, with
// no extra field counted.
struct Span
{
    uint64_t offset;
    uint64_t length;
};

// Where each entry's local header and data lie, from the directory.
std::map<std::string, Span> spans(const std::string& file)
{
    TFlexCompress archive;
    archive.FileName = file;
    archive.OpenArchive(TFlexCompress::fmOpenRead);
    std::map<std::string, Span> out;
    for (const TDirItem& item : archive.DirManager()->CurrentDir)
        out[item.Name] = {item.localHeaderOffset(),
                          LocalHeaderSize + item.CentralDir.NameLength + item.compressedSize()};
    return out;
}

bool hasTempFiles(const std::string& folder)
{
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename().string().rfind("FC", 0) == 0)
            return true;
    return false;
}

} // namespace

class Update : public ArchiveFixture
{
protected:
    void SetUp() override
    {
        ArchiveFixture::SetUp();
        // The 700,000-byte second entry sits between two others, so replacing or deleting it moves
        // third.
        makeArchive(path("a.kpj"), {{"first", sample(90000, 1)},
                                    {"second", sample(700000, 2)},
                                    {"third", sample(50000, 3)}});
        // Kept before any test changes the file, for byte-for-byte comparison afterwards.
        before = readFile(path("a.kpj"));
        oldSpans = spans(path("a.kpj"));
    }

    std::string bytesOf(const std::string& file, const Span& span)
    {
        return readFile(file).substr(span.offset, span.length);
    }

    // Passes when the entry's bytes now equal its old bytes, even at a new offset.
    void expectCopied(const std::string& name)
    {
        const Span now = spans(path("a.kpj"))[name];
        EXPECT_EQ(bytesOf(path("a.kpj"), now),
                  before.substr(oldSpans[name].offset, oldSpans[name].length))
            << name;
    }

    // Adds under the name Second, which matches the existing second entry regardless of case and
    // so replaces it. Each failure report must carry native error 34; asked, when given, counts
    // the reports, and every report gets the same answer.
    TFXCOutcome replaceSecond(std::istream& in, TFXCAction answer, int* asked = nullptr)
    {
        TFlexCompress archive;
        archive.FileName = path("a.kpj");
        archive.OpenArchive(TFlexCompress::fmOpenReadWrite);
        archive.OnProcessFileFailure = [&](const TFXCFailure& f) {
            EXPECT_EQ(f.NativeError, 34);
            if (asked)
                ++*asked;
            return answer;
        };
        return archive.AddFromStream("Second", in);
    }

    std::string before;
    std::map<std::string, Span> oldSpans;
};

TEST_F(Update, ReplaceKeepsPlaceAndCopiesTheRest)
{
    std::istringstream in("new second");
    // The stream never fails, so the abort answer goes unused.
    ASSERT_EQ(replaceSecond(in, fxaAbort), TFXCOutcome::Completed);
    EXPECT_EQ(names(path("a.kpj")), (std::vector<std::string>{"first", "Second", "third"}));
    // Everything before second's old offset, the whole first entry, is untouched.
    EXPECT_EQ(readFile(path("a.kpj")).substr(0, oldSpans["second"].offset),
              before.substr(0, oldSpans["second"].offset));
    expectCopied("third");
    EXPECT_EQ(extract(path("a.kpj"), "second"), "new second");
    EXPECT_EQ(extract(path("a.kpj"), "third"), sample(50000, 3));
    EXPECT_FALSE(hasTempFiles(dir));
}

TEST_F(Update, DeleteFirstMovesTheOthers)
{
    TFlexCompress archive;
    archive.FileName = path("a.kpj");
    archive.OpenArchive(TFlexCompress::fmOpenReadWrite);
    // FIRST matches first regardless of case.
    ASSERT_EQ(archive.DeleteFiles("FIRST"), TFXCOutcome::Completed);
    archive.CloseArchive();
    EXPECT_EQ(names(path("a.kpj")), (std::vector<std::string>{"second", "third"}));
    // With first gone, second moves to the start and third follows it.
    EXPECT_EQ(spans(path("a.kpj"))["second"].offset, 0u);
    expectCopied("second");
    expectCopied("third");
    EXPECT_EQ(extract(path("a.kpj"), "second"), sample(700000, 2));
}

TEST_F(Update, AppendLeavesTheEntriesInPlace)
{
    TFlexCompress archive;
    archive.FileName = path("a.kpj");
    archive.OpenArchive(TFlexCompress::fmOpenReadWrite);
    std::istringstream in("fourth");
    ASSERT_EQ(archive.AddFromStream("fourth", in), TFXCOutcome::Completed);
    archive.CloseArchive();
    // Third is the last entry, so its end is where the new entry must begin, over the old
    // directory.
    const uint64_t entriesEnd = oldSpans["third"].offset + oldSpans["third"].length;
    EXPECT_EQ(readFile(path("a.kpj")).substr(0, entriesEnd), before.substr(0, entriesEnd));
    EXPECT_EQ(spans(path("a.kpj"))["fourth"].offset, entriesEnd);
}

TEST_F(Update, ChangesThatMatchNothingLeaveTheFileAsItWas)
{
    TFlexCompress archive;
    archive.FileName = path("a.kpj");
    archive.BaseDir = path("empty");
    std::filesystem::create_directories(path("empty"));
    archive.OpenArchive(TFlexCompress::fmOpenReadWrite);
    // Neither pattern matches anything, so nothing is rewritten and the file stays byte-identical.
    EXPECT_EQ(archive.AddFiles("*.cll"), TFXCOutcome::Completed);
    EXPECT_EQ(archive.DeleteFiles("*.none"), TFXCOutcome::Completed);
    archive.CloseArchive();
    EXPECT_EQ(readFile(path("a.kpj")), before);
}

// Names match without regard to case: a file named like an entry replaces it, and of two
// new files differing only in case the later in the listing is the one kept.
TEST_F(Update, AddedFilesReplaceEntriesOfTheSameNameInAnyCase)
{
    std::filesystem::create_directories(path("in"));
    writeFile(path("in/FIRST"), "new first");
    writeFile(path("in/Fourth"), "upper fourth");
    writeFile(path("in/fourth"), "lower fourth");
    TFlexCompress archive;
    archive.FileName = path("a.kpj");
    archive.BaseDir = path("in");
    archive.OpenArchive(TFlexCompress::fmOpenReadWrite);
    ASSERT_EQ(archive.AddFiles("*"), TFXCOutcome::Completed);
    archive.CloseArchive();
    // The replaced entry takes the new file's case, while fourth comes from the later, lowercase
    // file.
    EXPECT_EQ(names(path("a.kpj")),
              (std::vector<std::string>{"FIRST", "second", "third", "fourth"}));
    EXPECT_EQ(extract(path("a.kpj"), "first"), "new first");
    EXPECT_EQ(extract(path("a.kpj"), "fourth"), "lower fourth");
    expectCopied("second");
}

TEST_F(Update, DeletingEverythingLeavesTheBareEndRecord)
{
    TFlexCompress archive;
    archive.FileName = path("a.kpj");
    archive.OpenArchive(TFlexCompress::fmOpenReadWrite);
    ASSERT_EQ(archive.DeleteFiles("*.*"), TFXCOutcome::Completed);
    archive.CloseArchive();
    // With no entries left, only the end record remains.
    EXPECT_EQ(readFile(path("a.kpj")).size(), EndRecordSize);
}

TEST_F(Update, FailingEntryAnsweredAbortRestoresEveryByte)
{
    // One failed read, answered abort: the callback is asked once and the update rolls back.
    FailingBuf buf(sample(300000), 1);
    std::istream in(&buf);
    int asked = 0;
    EXPECT_EQ(replaceSecond(in, fxaAbort, &asked), TFXCOutcome::Aborted);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(readFile(path("a.kpj")), before);
    EXPECT_FALSE(hasTempFiles(dir));
}

TEST_F(Update, FailingEntryAnsweredIgnoreKeepsTheOldData)
{
    // 100 failures outlast every pass, so ignoring keeps the old second entry and reports
    // Incomplete.
    FailingBuf buf(sample(300000), 100);
    std::istream in(&buf);
    EXPECT_EQ(replaceSecond(in, fxaIgnore), TFXCOutcome::Incomplete);
    EXPECT_EQ(names(path("a.kpj")), (std::vector<std::string>{"first", "second", "third"}));
    EXPECT_EQ(extract(path("a.kpj"), "second"), sample(700000, 2));
    expectCopied("third");

    // A new entry that fails and is ignored is left out.
    FailingBuf again("new", 100);
    std::istream added(&again);
    TFlexCompress archive;
    archive.FileName = path("a.kpj");
    archive.OpenArchive(TFlexCompress::fmOpenReadWrite);
    archive.OnProcessFileFailure = [](const TFXCFailure&) { return fxaIgnore; };
    EXPECT_EQ(archive.AddFromStream("fourth", added), TFXCOutcome::Incomplete);
    // The ignored new entry never reaches the directory.
    EXPECT_EQ(archive.DirManager()->CurrentDir.size(), 3u);
    EXPECT_FALSE(hasTempFiles(dir));
}

TEST_F(Update, FailingEntryAnsweredRetryIsWrittenOnTheNextPass)
{
    // Two failed reads are each answered retry, so the third pass writes the 300,000 bytes and the
    // callback is asked twice.
    FailingBuf buf(sample(300000), 2);
    std::istream in(&buf);
    int asked = 0;
    EXPECT_EQ(replaceSecond(in, fxaRetry, &asked), TFXCOutcome::Completed);
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(extract(path("a.kpj"), "second"), sample(300000));
    expectCopied("third");
    // The failed passes left nothing behind: the archive is exactly as long as its parts.
    const auto now = spans(path("a.kpj"));
    // Third starts right where Second ends, with no bytes from the failed passes between them.
    EXPECT_EQ(now.at("third").offset, now.at("Second").offset + now.at("Second").length);
}

TEST_F(Update, DiskFullWhileWriting)
{
    // The file-size limit stands in for a full disk: writes beyond it fail with EFBIG.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit limited = old;
    // The limit leaves only 1,000 bytes above the original size, too little for 400,000 random
    // bytes.
    limited.rlim_cur = before.size() + 1000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    const std::string big = randomBytes(400000);
    {
        std::istringstream in(big);
        // Answering abort after the write failure restores the original bytes.
        EXPECT_EQ(replaceSecond(in, fxaAbort), TFXCOutcome::Aborted);
        EXPECT_EQ(readFile(path("a.kpj")), before);
    }
    {
        std::istringstream in(big);
        TFlexCompress archive;
        archive.FileName = path("a.kpj");
        archive.OpenArchive(TFlexCompress::fmOpenReadWrite);
        // The callback lifts the limit and asks for a retry, so the next attempt can finish.
        archive.OnProcessFileFailure = [&](const TFXCFailure&) {
            // The user makes room and tries again.
            setrlimit(RLIMIT_FSIZE, &old);
            return fxaRetry;
        };
        EXPECT_EQ(archive.AddFromStream("second", in), TFXCOutcome::Completed);
    }
    // Restored again in case the callback was never called, so later tests run without the limit.
    setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_EQ(extract(path("a.kpj"), "second"), big);
    EXPECT_FALSE(hasTempFiles(dir));
}

TEST_F(Update, CancelUpdateRestoresTheDirectory)
{
    TFlexCompress archive;
    archive.FileName = path("a.kpj");
    archive.OpenArchive(TFlexCompress::fmOpenReadWrite);
    // Between BeginUpdate and the update's end, changes alter only the directory in memory: the
    // count rises to 4, and CancelUpdate takes it back to 3 without touching the file.
    archive.BeginUpdate();
    std::istringstream in("pending");
    EXPECT_EQ(archive.AddFromStream("pending", in), TFXCOutcome::Completed);
    EXPECT_EQ(archive.DirManager()->CurrentDir.size(), 4u);
    archive.CancelUpdate();
    EXPECT_FALSE(archive.InUpdate());
    EXPECT_EQ(archive.DirManager()->CurrentDir.size(), 3u);
    archive.CloseArchive();
    EXPECT_EQ(readFile(path("a.kpj")), before);
}

TEST_F(Update, ReadOnlyArchiveRefusesChanges)
{
    TFlexCompress archive;
    archive.FileName = path("a.kpj");
    archive.OpenArchive(TFlexCompress::fmOpenRead);
    std::istringstream in("x");
    // Both changes must fail with this exact text and leave the file untouched.
    const std::string readOnly = "File is open in read-only mode - Native error: 00032";
    EXPECT_EQ(errorOf([&] { (void)archive.AddFromStream("x", in); }), readOnly);
    EXPECT_EQ(errorOf([&] { (void)archive.DeleteFiles("*.*"); }), readOnly);
    archive.CloseArchive();
    EXPECT_EQ(readFile(path("a.kpj")), before);
}

TEST_F(Update, ProgressRisesAndCancelRollsBack)
{
    const std::string data = sample(1500000, 4);
    std::vector<double> overall;
    std::vector<std::string> files;
    {
        TFlexCompress archive;
        archive.FileName = path("a.kpj");
        archive.OpenArchive(TFlexCompress::fmOpenReadWrite);
        archive.OnFileProgress = [&](const std::string& name, double, bool&) {
            files.push_back(name);
        };
        archive.OnOverallProgress = [&](double percent, TFXCProcessOperation op, bool&) {
            EXPECT_EQ(op, poAdd);
            overall.push_back(percent);
        };
        std::istringstream in(data);
        ASSERT_EQ(archive.AddFromStream("sub/big", in), TFXCOutcome::Completed);
    }
    ASSERT_GE(overall.size(), 3u);
    EXPECT_TRUE(std::is_sorted(overall.begin(), overall.end()));
    EXPECT_EQ(overall.back(), 100.0);
    // Progress reports the entry name with a backslash separator, though it was added as sub/big.
    EXPECT_EQ(files.front(), "sub\\big");
    EXPECT_EQ(extract(path("a.kpj"), "sub/big"), data);

    const std::string written = readFile(path("a.kpj"));
    TFlexCompress archive;
    archive.FileName = path("a.kpj");
    archive.OpenArchive(TFlexCompress::fmOpenReadWrite);
    archive.OnOverallProgress = [](double percent, TFXCProcessOperation, bool& cancel) {
        // Cancelling once progress passes 30 percent aborts the add and restores the file to how
        // it was after the first add.
        cancel = percent > 30;
    };
    std::istringstream in(sample(1500000, 5));
    EXPECT_EQ(archive.AddFromStream("first", in), TFXCOutcome::Aborted);
    archive.CloseArchive();
    EXPECT_EQ(readFile(path("a.kpj")), written);

    // Extraction reports too; a cancel leaves no partial file.
    archive.BaseDir = path("out");
    archive.OpenArchive(TFlexCompress::fmOpenRead);
    overall.clear();
    archive.OnOverallProgress = [&](double percent, TFXCProcessOperation op, bool& cancel) {
        EXPECT_EQ(op, poExtract);
        overall.push_back(percent);
        // Cancelling past 90 percent stops extraction before sub/big, the last entry, is done; it
        // must not be left partly written, while first, extracted earlier, stays.
        cancel = percent > 90;
    };
    EXPECT_EQ(archive.ExtractFiles("*.*"), TFXCOutcome::Aborted);
    EXPECT_TRUE(std::is_sorted(overall.begin(), overall.end()));
    EXPECT_FALSE(std::filesystem::exists(path("out/sub/big")));
    EXPECT_TRUE(std::filesystem::exists(path("out/first")));
}

TEST_F(Update, DeleteItemNeedsAnUpdateAndAnEntry)
{
    TFlexCompress archive;
    archive.FileName = path("a.kpj");
    archive.OpenArchive(TFlexCompress::fmOpenReadWrite);
    // DeleteItem needs BeginUpdate first, and with three entries index 3 is past the end; deleting
    // index 1 removes second once EndUpdate writes the change.
    EXPECT_EQ(errorOf([&] { archive.DeleteItem(0); }),
              "Internal error. Update is not started - Native error: 00022");
    archive.BeginUpdate();
    EXPECT_EQ(errorOf([&] { archive.DeleteItem(3); }), "Index out of bounds - Native error: 00021");
    archive.DeleteItem(1);
    EXPECT_EQ(archive.EndUpdate(), TFXCOutcome::Completed);
    archive.CloseArchive();
    EXPECT_EQ(names(path("a.kpj")), (std::vector<std::string>{"first", "third"}));
    expectCopied("first");
}
