/*
 * Standard zip archives made by other tools are checked with TFlexCompress, using the fixture's
 * path, readFile, writeFile, extract and names helpers. One test copies stored, deflated and
 * prefixed fixtures, then adds an entry, replaces the first one, and checks that the other
 * entries, the comment and the end record survive. Another builds an archive with the zip command
 * when it is installed. A third edits an archive whose directory lists the entries in a different
 * order from the data.
 */
#include "ArchiveFixture.h"

#include <cstdio>
#include <cstring>

using namespace FXC;

class ZipInterop : public ArchiveFixture
{
protected:
    // Both entries that every fixture shares must read back: a.txt holds the per-fixture greeting,
    // and sub/b.txt matches the data file byte for byte.
    void checkContents(const std::string& file, const std::string& greeting)
    {
        EXPECT_EQ(extract(file, "a.txt"), greeting);
        EXPECT_EQ(extract(file, "sub/b.txt"), readFile(TOLVANE_TEST_DATA "/b.txt"));
    }

    static std::string endSignatureOf(const std::string& bytes, const std::string& comment)
    {
        // The end record sits just before the trailing comment, so its four-byte signature starts
        // comment.size() + EndRecordSize bytes from the end. With the 15-byte "archive comment",
        // that is EndRecordSize + 15 bytes from the end.
        return bytes.substr(bytes.size() - comment.size() - EndRecordSize, 4);
    }
};

// Standard archives of other tools are read, extended with codec entries under the standard
// signatures, and read again; the comment and the unchanged entries survive.
TEST_F(ZipInterop, ReadExtendAndReadAgain)
{
    struct Case
    {
        const char* fixture;
        const char* greeting;
        const char* comment;
    };
    const Case cases[] = {
        {"zip_stored.zip", "hello from info-zip\n", ""},
        {"zip_deflated.zip", "hello from info-zip\n", "archive comment"},
        {"zip_prefixed.zip", "hello from info-zip\n", ""},
        {"py_stored.zip", "hello from python\n", ""},
        {"py_deflated.zip", "hello from python\n", "python comment"},
        {"py_prefixed.zip", "hello from python\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        const std::string file = path(c.fixture);
        // The fixture is copied into the test folder first, so the writes below never touch the
        // data file.
        writeFile(file, readFile(std::string(TOLVANE_TEST_DATA "/") + c.fixture));
        checkContents(file, c.greeting);
        {
            // The archive lives only in this block, so the file is read again below only after it
            // has been destroyed.
            TFlexCompress archive;
            archive.FileName = file;
            archive.OpenArchive(TFlexCompress::fmOpenReadWrite);
            EXPECT_EQ(archive.DirManager()->Comment, c.comment);
            std::istringstream added("added by tolvane");
            ASSERT_EQ(archive.AddFromStream("added.txt", added), TFXCOutcome::Completed);
        }
        checkContents(file, c.greeting);
        EXPECT_EQ(extract(file, "added.txt"), "added by tolvane");
        {
            // Replacing the first entry copies the later ones back from their local headers,
            // whose extra fields may be longer than the central ones.
            TFlexCompress archive;
            archive.FileName = file;
            archive.OpenArchive(TFlexCompress::fmOpenReadWrite);
            std::istringstream replaced("replaced");
            // The name differs from "a.txt" only in case, yet it replaces that entry in place: the
            // name list below shows "A.TXT" first.
            ASSERT_EQ(archive.AddFromStream("A.TXT", replaced), TFXCOutcome::Completed);
        }
        EXPECT_EQ(extract(file, "a.txt"), "replaced");
        EXPECT_EQ(extract(file, "sub/b.txt"), readFile(TOLVANE_TEST_DATA "/b.txt"));
        EXPECT_EQ(extract(file, "added.txt"), "added by tolvane");
        EXPECT_EQ(names(file), (std::vector<std::string>{"A.TXT", "sub/b.txt", "added.txt"}));
        const std::string bytes = readFile(file);
        // The end record is still found right before the comment, so the rewritten archive keeps
        // its comment length correct.
        EXPECT_EQ(endSignatureOf(bytes, c.comment), std::string("PK\x05\x06", 4));
        EXPECT_EQ(bytes.substr(bytes.size() - std::strlen(c.comment)), c.comment);
    }
}

// Made at run time with the tools on the machine, when they are there.
TEST_F(ZipInterop, InfoZipArchiveMadeNow)
{
    // The command exits nonzero when there is no zip on the path.
    if (std::system("command -v zip >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "zip is not installed";
    writeFile(path("src/x.txt"), sample(200000));
    writeFile(path("src/d/y.txt"), "y");
    const std::string command = "cd '" + path("src") + "' && zip -q -r ../now.zip x.txt d";
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(extract(path("now.zip"), "x.txt"), sample(200000));
    TFlexCompress archive;
    archive.FileName = path("now.zip");
    archive.BaseDir = path("out");
    archive.OpenArchive(TFlexCompress::fmOpenRead);
    // Extracting "*.*" must recreate the d subfolder under BaseDir.
    EXPECT_EQ(archive.ExtractFiles("*.*"), TFXCOutcome::Completed);
    EXPECT_EQ(readFile(path("out/d/y.txt")), "y");
}

// A directory listed in another order than the entries lie in the file.
TEST_F(ZipInterop, DirectoryOrderDiffersFromFileOrder)
{
    // The true argument gives a directory listed in reverse of the file order, as the name check
    // below shows.
    writeFile(
        path("r.zip"),
        StoredZip({{"one", sample(3000, 1)}, {"two", sample(4000, 2)}, {"three", "3"}}, true));
    EXPECT_EQ(names(path("r.zip")), (std::vector<std::string>{"three", "two", "one"}));
    // The replacements follow neither the file order nor the directory order, so each one moves
    // entries that lie both before and after it.
    for (const char* replaced : {"two", "three", "one"}) {
        TFlexCompress archive;
        archive.FileName = path("r.zip");
        archive.OpenArchive(TFlexCompress::fmOpenReadWrite);
        std::istringstream in(std::string("new ") + replaced);
        ASSERT_EQ(archive.AddFromStream(replaced, in), TFXCOutcome::Completed);
    }
    EXPECT_EQ(extract(path("r.zip"), "one"), "new one");
    EXPECT_EQ(extract(path("r.zip"), "two"), "new two");
    EXPECT_EQ(extract(path("r.zip"), "three"), "new three");
    TFlexCompress archive;
    archive.FileName = path("r.zip");
    archive.OpenArchive(TFlexCompress::fmOpenReadWrite);
    std::istringstream in("four");
    ASSERT_EQ(archive.AddFromStream("four", in), TFXCOutcome::Completed);
    // The add and the delete share one open archive, and CloseArchive writes both before the
    // entries are read.
    ASSERT_EQ(archive.DeleteFiles("two"), TFXCOutcome::Completed);
    archive.CloseArchive();
    EXPECT_EQ(extract(path("r.zip"), "one"), "new one");
    EXPECT_EQ(extract(path("r.zip"), "three"), "new three");
    EXPECT_EQ(extract(path("r.zip"), "four"), "four");
}
